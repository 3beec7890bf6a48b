/*
 * Turns a page's content into text by replaying its operators. pageText joins the content streams
 * and hands them to run, which gathers operands in a Show and passes operators to operate; a drawn
 * form comes back into run one level deeper. Output grows in one shared buffer, and bytes without
 * a usable font wait beside it until decoded text, a break or the page's end flushes them.
 * Indirect fonts and the record of forms read outlast a page, while fonts written directly in the
 * resources are dropped when the next one starts.
 */
#include "PdfContentText_p.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <cmath>

namespace {

// A TJ adjustment this far to the right (thousandths of an em) is a gap
// between words rather than kerning.
constexpr double kWordGap = 250;
// Saved graphics states beyond this depth keep no font of their own.
constexpr size_t kMaxSavedStates = 256;
// The count in run starts at 1, so the first time check comes at token 4096 and short contents
// finish without one.
constexpr unsigned kTokensBetweenTimeChecks = 4096;

} // namespace

// What the operands read since the last operator would show, kept until the
// operator says whether they are shown.
struct PdfContentText::Show {
    // Text pieces fill `text`, Raw pieces fill `bytes`, and a Gap carries neither. Their order is
    // the order of the operands.
    struct Piece {
        enum class Kind { Text, Raw, Gap } kind;
        std::string bytes;
        QString text;
    };
    std::vector<Piece> pieces;
    // Null when no font is set or the font has no usable mapping; strings then stay raw. The
    // object is owned by the font caches, not by this pointer.
    const FontText* font = nullptr;
    std::vector<const FontText*> savedFonts;
    // The latest operands, oldest first. Six is what Tm takes, and its vertical position comes
    // last.
    double numbers[6] = {};
    int numberCount = 0;
    std::string name;
    int arrays = 0;
    int dictionaries = 0;
    // lineY means something to movesToLine only once hasLine is set; until then the next Tm counts
    // as a new line.
    bool hasLine = false;
    double lineY = 0;

    // When six are held, the oldest is shifted out: after 1 to 6, adding 7 leaves 2 to 7. The
    // index stops at 5 so the write stays inside the array.
    void addNumber(double value)
    {
        if (numberCount == 6)
            std::copy(numbers + 1, numbers + 6, numbers);
        numbers[std::min(numberCount, 5)] = value;
        numberCount = std::min(numberCount + 1, 6);
    }
    double last() const { return numberCount > 0 ? numbers[numberCount - 1] : 0; }
    void addString(const std::string& bytes)
    {
        if (font) {
            Piece piece { Piece::Kind::Text, {}, {} };
            font->append(bytes, piece.text);
            pieces.push_back(std::move(piece));
        } else {
            pieces.push_back({ Piece::Kind::Raw, bytes, {} });
        }
    }
    // Drops the operands only. The font, the saved fonts and the line position are state that
    // later operators build on.
    void operatorDone()
    {
        pieces.clear();
        numberCount = 0;
        name.clear();
    }
    // A new line unless the text stays on the line it was on.
    bool movesToLine(double y)
    {
        // The tolerance absorbs rounding: from 700, a move to 700.005 stays on the line and one to
        // 686 leaves it.
        const bool moved = !hasLine || std::abs(y - lineY) > 0.01;
        hasLine = true;
        lineY = y;
        return moved;
    }
};

// Both arguments are kept as references, so they must outlive this object.
PdfContentText::PdfContentText(PdfTextBudget& budget, const PdfTextReader::RawDecoder& raw)
    : budget(budget), rawDecoder(raw)
{
}

QString PdfContentText::pageText(QPDFObjectHandle page, QPDFObjectHandle resources)
{
    text.clear();
    raw.clear();
    // These fonts have no object number to find them by later. No Show from the page before is
    // left to point at them.
    directFonts.clear();
    // The streams of a page's content array are one content, split at tokens.
    std::string content;
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isArray()) {
        for (QPDFObjectHandle part : contents.aitems()) {
            // The newline added after each part keeps its last token from fusing with the first of
            // the next, as "Tj" and "ET" would into "TjET".
            budget.readStream(part, content);
            content += '\n';
        }
    } else {
        budget.readStream(contents, content);
    }
    run(content, resources, nullptr, 0);
    // Bytes shown last have nothing after them to trigger the decoding.
    flushRaw();
    return text;
}

void PdfContentText::run(const std::string& content, QPDFObjectHandle resources, const FontText* font, int depth)
{
    // Bounds how deeply forms may be nested inside forms.
    budget.checkDepth(depth);
    auto input = std::make_shared<BufferInputSource>("content", content);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    Show show;
    show.font = font;
    for (unsigned count = 1;; ++count) {
        if (count % kTokensBetweenTimeChecks == 0)
            budget.checkTime();
        // The last argument lets malformed tokens come back as bad tokens, which the default case
        // skips, rather than as exceptions.
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        switch (token.getType()) {
        case QPDFTokenizer::tt_eof:
            return;
        case QPDFTokenizer::tt_string:
            // Strings inside a dictionary, such as a marked-content property list, are not shown
            // text. One array level is allowed for TJ.
            if (show.dictionaries == 0 && show.arrays <= 1)
                show.addString(token.getValue());
            break;
        case QPDFTokenizer::tt_integer:
        case QPDFTokenizer::tt_real:
            if (show.dictionaries == 0) {
                const double value = std::atof(token.getValue().c_str());
                // TJ subtracts its numbers, so a negative one moves right: in [(Hello) -300
                // (World)] the -300 becomes a gap, while -120 is dropped as kerning.
                if (show.arrays == 1 && value <= -kWordGap)
                    show.pieces.push_back({ Show::Piece::Kind::Gap, {}, {} });
                else if (show.arrays == 0)
                    show.addNumber(value);
            }
            break;
        case QPDFTokenizer::tt_name:
            if (show.dictionaries == 0 && show.arrays == 0)
                show.name = token.getValue();
            break;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open:
            (token.getType() == QPDFTokenizer::tt_array_open ? show.arrays : show.dictionaries) += 1;
            budget.checkDepth(show.arrays + show.dictionaries);
            break;
        case QPDFTokenizer::tt_array_close:
            // A stray closing bracket must not push the depth below zero, or the next real array
            // would be counted wrongly.
            show.arrays = std::max(show.arrays - 1, 0);
            break;
        case QPDFTokenizer::tt_dict_close:
            show.dictionaries = std::max(show.dictionaries - 1, 0);
            break;
        case QPDFTokenizer::tt_word:
            if (token.getValue() == "ID") {
                // Inline image data, up to its EI: one blank, then bytes.
                char blank = 0;
                // Image bytes can look like strings or operators, so they are taken as one token
                // and thrown away.
                input->read(&blank, 1);
                tokenizer.expectInlineImage(input);
                tokenizer.readToken(input, "content", true);
            } else {
                operate(token.getValue(), show, resources, depth);
            }
            show.operatorDone();
            // Without this reset, a bracket left open would hide the strings and numbers of later
            // operators.
            show.arrays = show.dictionaries = 0;
            break;
        default:
            break;
        }
    }
}

void PdfContentText::operate(const std::string& op, Show& show, QPDFObjectHandle resources, int depth)
{
    if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
        // The one-character operators, ' and ", move to the next line before they show their
        // string.
        if (op.size() == 1)
            addBreak(QLatin1Char('\n'));
        for (Show::Piece& piece : show.pieces) {
            if (piece.kind == Show::Piece::Kind::Text)
                addText(piece.text);
            else if (piece.kind == Show::Piece::Kind::Raw)
                addRaw(piece.bytes);
            else
                addBreak(QLatin1Char(' '));
        }
    } else if (op == "Tf") {
        show.font = font(resources, show.name);
    } else if (op == "Td" || op == "TD") {
        // The last operand is the vertical move: "0 -14 Td" breaks the line, "50 0 Td" does not.
        // Adding it to lineY lets a later Tm to that same height count as the same line.
        if (show.numberCount >= 2 && show.last() != 0) {
            show.lineY += show.last();
            addBreak(QLatin1Char('\n'));
        }
    } else if (op == "T*") {
        // T* moves by the leading, which is not tracked, so the height is unknown until the next
        // Tm.
        show.hasLine = false;
        addBreak(QLatin1Char('\n'));
    } else if (op == "Tm") {
        if (show.numberCount == 6 && show.movesToLine(show.last()))
            addBreak(QLatin1Char('\n'));
    } else if (op == "q") {
        if (show.savedFonts.size() < kMaxSavedStates)
            show.savedFonts.push_back(show.font);
    } else if (op == "Q") {
        if (!show.savedFonts.empty()) {
            show.font = show.savedFonts.back();
            show.savedFonts.pop_back();
        }
    } else if (op == "Do") {
        drawForm(resources, show.name, show.font, depth);
    }
}

void PdfContentText::drawForm(QPDFObjectHandle resources, const std::string& name, const FontText* font, int depth)
{
    if (name.empty() || !resources.isDictionary())
        return;
    QPDFObjectHandle form = resources.getKey("/XObject").isDictionary() ? resources.getKey("/XObject").getKey(name)
                                                                          : QPDFObjectHandle::newNull();
    if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        return;
    // Each form once: a form drawn again adds no new text, and forms that
    // draw each other many times over would multiply the work.
    if (form.isIndirect() && !formsRead.insert(form.getObjGen()).second)
        return;
    // An indirect form is already in formsRead by now, so one that draws itself is turned away at
    // the second meeting.
    std::string content;
    if (!budget.readStream(form, content))
        return;
    QPDFObjectHandle own = form.getDict().getKey("/Resources");
    addBreak(QLatin1Char('\n'));
    // A form without resources of its own looks up its names in those of the content that draws
    // it.
    run(content, own.isDictionary() ? own : resources, font, depth + 1);
    addBreak(QLatin1Char('\n'));
}

const FontText* PdfContentText::font(QPDFObjectHandle resources, const std::string& name)
{
    if (name.empty() || !resources.isDictionary() || !resources.getKey("/Font").isDictionary())
        return nullptr;
    QPDFObjectHandle dictionary = resources.getKey("/Font").getKey(name);
    if (!dictionary.isDictionary())
        return nullptr;
    // A direct font is built anew at each Tf and stored only to keep it alive while a Show points
    // at it.
    if (!dictionary.isIndirect())
        return (directFonts.emplace_back(FontText::forFont(dictionary, budget))).get();
    // The entry is made before the font is read, and a null result stays in it, so a font without
    // a mapping is not parsed again.
    auto [at, added] = fonts.try_emplace(dictionary.getObjGen());
    if (added)
        at->second = FontText::forFont(dictionary, budget);
    return at->second.get();
}

void PdfContentText::addText(const QString& shown)
{
    flushRaw();
    text += shown;
}

void PdfContentText::addRaw(std::string_view bytes)
{
    raw.append(bytes.data(), qsizetype(bytes.size()));
}

// Breaks never pile up or open the text. A newline after "Hello " replaces the space and gives
// "Hello\n"; a space after a newline is ignored.
void PdfContentText::addBreak(QChar separator)
{
    flushRaw();
    if (text.isEmpty() || text.back() == QLatin1Char('\n'))
        return;
    if (text.back() == QLatin1Char(' '))
        text.back() = separator;
    else
        text += separator;
}

void PdfContentText::flushRaw()
{
    if (raw.isEmpty())
        return;
    // Without a decoder, or when it returns a null string, the bytes are dropped and add nothing
    // to the text.
    if (rawDecoder) {
        const QString decoded = rawDecoder(raw);
        if (!decoded.isNull())
            text += decoded;
    }
    raw.clear();
}
