/*
 * Writes small one-page PDF files that carry a given text in many different encodings and
 * structures, plus some whose text cannot be read. write() picks the route by kind: raw bytes laid
 * out by classicPdf(), a qpdf Document filled by writeBuilt(), a picture passed through text
 * recognition, or a finished file cut short. The qpdf routes report trouble by exceptions, which
 * write() and writeContent() turn into a false result. The kinds share one text block, made by
 * shown(), and the font name /F1 wherever the content is built here.
 */
#include "TextPdfKinds.h"

#ifndef POINTERHOLDER_TRANSITION
// Has to be defined before the first qpdf header is read; 4 selects the interface that uses
// std::shared_ptr without the old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#endif

#include "COutfoldry.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

namespace TextPdfKinds {

namespace {

using Handle = QPDFObjectHandle;

// The first flag is false for the three kinds without readable text: a bare picture, a file cut
// before its text and a page tree that contains itself. The second is true for NarrowHexTj alone.
const std::vector<Row> kRows = {
    { Kind::OwnSearchable, "OwnSearchable", true, false },
    { Kind::TesseractSearchable, "TesseractSearchable", true, false },
    { Kind::NarrowHexTj, "NarrowHexTj", true, true },
    { Kind::LiteralStrings, "LiteralStrings", true, false },
    { Kind::Flate, "Flate", true, false },
    { Kind::KernedTJ, "KernedTJ", true, false },
    { Kind::GraphicsFirst, "GraphicsFirst", true, false },
    { Kind::FormXObject, "FormXObject", true, false },
    { Kind::NestedForms, "NestedForms", true, false },
    { Kind::ObjectStreams, "ObjectStreams", true, false },
    { Kind::EmptyPasswordEncrypted, "EmptyPasswordEncrypted", true, false },
    { Kind::Type0ToUnicode, "Type0ToUnicode", true, false },
    { Kind::WinAnsiDifferences, "WinAnsiDifferences", true, false },
    { Kind::ImageOnly, "ImageOnly", false, false },
    { Kind::Truncated, "Truncated", false, false },
    { Kind::PageTreeLoop, "PageTreeLoop", false, false },
};

// Nothing is escaped, so the text must not hold a backslash or an unpaired parenthesis.
QByteArray literal(const QByteArray& text)
{
    return "(" + text + ")";
}

// Takes the operand with its delimiters, so "(..)" and "<..>" both fit. The text starts one inch
// from the left edge and 92 points below the top of the 792-point page.
QByteArray shown(const QByteArray& operand)
{
    return "BT\n/F1 24 Tf\n72 700 Td\n" + operand + " Tj\nET\n";
}

QImage pictureOfText(const QByteArray& text)
{
    // At 300 dpi this is a strip 5.33 by 0.8 inches, and the 64-pixel letters come to about 15
    // points, large enough for text recognition.
    QImage image(1600, 240, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811);   // 300 dpi
    image.setDotsPerMeterY(11811);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect().adjusted(40, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(text));
    return image;
}

// A document being built: one page, Helvetica as /F1.
struct Document {
    // Declared first and so destroyed last: the handles below refer to objects that it owns.
    QPDF pdf;
    Handle page;
    Handle font;

    Document()
    {
        pdf.emptyPDF();
        font = pdf.makeIndirectObject(Handle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        page = pdf.makeIndirectObject(Handle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
        // getKey() gives a handle to the same dictionary, not a copy, so the change lands in the
        // page itself.
        page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    }
    Handle stream(const QByteArray& data) { return Handle::newStream(&pdf, data.toStdString()); }
    Handle form(const QByteArray& content)
    {
        Handle made = stream(content);
        // Replaces the stream's whole dictionary; /Length can be left out because the writer
        // supplies it. The form names its own font, since it does not rely on the page's
        // resources.
        made.replaceDict(Handle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << >> >> >>"));
        made.getDict().getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
        return made;
    }
    void setContent(const QByteArray& content) { page.replaceKey("/Contents", stream(content)); }
    void drawForm(Handle on, const char* name, Handle form)
    {
        // A form is a stream and keeps its resources in the stream dictionary; a page is a plain
        // dictionary.
        Handle resources = on.isStream() ? on.getDict().getKey("/Resources") : on.getKey("/Resources");
        // Starts a new /XObject dictionary each time, so a target can hold one form: a second call
        // for it would drop the first.
        resources.replaceKey("/XObject", Handle::newDictionary());
        resources.getKey("/XObject").replaceKey(name, form);
    }
    bool write(const QString& path, const std::function<void(QPDFWriter&)>& options)
    {
        // The page joins the document only here, so a Document is meant to be written once.
        QPDFPageDocumentHelper(pdf).addPage(page, false);
        // The writer keeps the name's pointer: the bytes must outlive it.
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(pdf, name.constData());
        // A fixed /ID in place of one derived from the time and the file name.
        writer.setStaticID(true);
        // Leaves the content stream as plain bytes, which writeTruncated() needs to find its text.
        // `options` runs afterwards and can turn compression on again.
        writer.setCompressStreams(false);
        if (options)
            options(writer);
        // Failures leave as exceptions, so reaching the return means the file was written.
        writer.write();
        return true;
    }
};

QByteArray typeZeroContent(Document& doc, const QByteArray& text)
{
    // Each letter its own two-byte code from 0x0101, mapped by the ToUnicode map.
    std::map<char, int> codes;
    QByteArray shownCodes, map;
    for (char c : text) {
        // The size is taken before the insertion, and a repeated letter keeps its code: "aba"
        // gives 0101, 0102, 0101 and is shown as <010101020101>.
        const int code = codes.try_emplace(c, 0x0101 + int(codes.size())).first->second;
        shownCodes += QByteArray::number(code, 16).rightJustified(4, '0');
    }
    // One line per distinct letter, from its code to its UTF-16 value: for "a" as the first
    // letter, "<0101> <0061>". The bytes are taken as Latin-1.
    for (const auto& [c, code] : codes)
        map += "<" + QByteArray::number(code, 16).rightJustified(4, '0') + "> <"
            + QByteArray::number(int(static_cast<unsigned char>(c)), 16).rightJustified(4, '0') + ">\n";
    // All entries go into one bfchar block, which the format limits to 100, so the text may use at
    // most 100 different characters.
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
                            "endcodespacerange\n"
        + QByteArray::number(qsizetype(codes.size())) + " beginbfchar\n" + map
        + "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    Handle descriptor = doc.pdf.makeIndirectObject(Handle::parse(
        "<< /Type /FontDescriptor /FontName /TessaroTest /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
        "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>"));
    Handle cidFont = doc.pdf.makeIndirectObject(Handle::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TessaroTest /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 600 >>"));
    // The descriptor names no embedded font program. The codes mean nothing by themselves, so only
    // the ToUnicode map leads back to the letters.
    cidFont.replaceKey("/FontDescriptor", descriptor);
    Handle font = doc.pdf.makeIndirectObject(
        Handle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /TessaroTest /Encoding /Identity-H >>"));
    font.replaceKey("/DescendantFonts", Handle::newArray({ cidFont }));
    font.replaceKey("/ToUnicode", doc.stream(cmap));
    // Takes the place of the Helvetica entry, so the /F1 in shown() now selects this font.
    doc.page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    return shown("<" + shownCodes + ">");
}

QByteArray differencesContent(Document& doc, const QByteArray& text)
{
    // The letters at codes from 128 on, named in /Differences.
    std::map<char, int> codes;
    QByteArray shownCodes, names;
    for (char c : text) {
        // Codes from 128 to 255 are two hex digits each, which leaves room for 128 different
        // letters. "aba" becomes <808180>.
        const int code = codes.try_emplace(c, 128 + int(codes.size())).first->second;
        shownCodes += QByteArray::number(code, 16);
    }
    // Gives "128 /a 129 /b" for "ab"; each name carries its code, so the map's alphabetical order
    // does no harm. A letter is its own glyph name, but digits and punctuation are not, so the
    // text should hold only plain letters and spaces.
    for (const auto& [c, code] : codes)
        names += QByteArray::number(code) + (c == ' ' ? QByteArray(" /space ") : " /" + QByteArray(1, c) + " ");
    // Changes the shared font object in place, so the page's /F1 needs no new entry.
    doc.font.replaceKey("/Encoding", Handle::parse(("<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [ "
                                                    + names + "] >>").toStdString()));
    return shown("<" + shownCodes + ">");
}

bool writeImageOnly(const QString& path, const QByteArray& text)
{
    Document doc;
    const QImage image = pictureOfText(text);
    // The raw pixels serve as image data only because the rows have no padding: 1600 pixels of 3
    // bytes make 4800, a multiple of the 4 bytes to which QImage aligns rows.
    Handle picture = doc.stream(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    picture.replaceDict(Handle::parse("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width())
                                      + " /Height " + std::to_string(image.height())
                                      + " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    doc.page.getKey("/Resources").replaceKey("/XObject", Handle::newDictionary());
    doc.page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", picture);
    // Scales the unit square to 576 by 86 points, which keeps the picture's shape: 576 * 240 /
    // 1600 = 86.4.
    doc.setContent("q 576 0 0 86 18 600 cm /Im0 Do Q\n");
    // Uncompressed, the pixels alone would take 1,152,000 bytes.
    return doc.write(path, [](QPDFWriter& writer) { writer.setCompressStreams(true); });
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writeTruncated(const QString& path, const QByteArray& text)
{
    Document doc;
    doc.setContent(shown(literal(text)));
    if (!doc.write(path, {}))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    file.close();
    // Cut inside the content stream, before its text.
    const qsizetype at = data.indexOf("BT\n");
    if (at < 0)
        return false;
    // Keeps the three bytes of "BT\n" and drops all after them: the text, the end of the stream,
    // the cross-reference table and the trailer.
    data.truncate(at + 3);
    return writeFile(path, data);
}

QByteArray loopingPdf(const QByteArray& text)
{
    const QByteArray content = shown(literal(text));
    // The list's order gives the object numbers. Object 2 names itself as its second kid, so a
    // reader that follows /Kids without noting where it has been never gets to the end.
    return classicPdf({ "<< /Type /Catalog /Pages 2 0 R >>\n",
        "<< /Type /Pages /Kids [ 3 0 R 2 0 R ] /Count 2 >>\n",
        "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>\n",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\n",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n" });
}

bool writeOwnSearchable(const QString& path, const QByteArray& text, QString* why)
{
    // Removed with the page picture on return, so the export has to be finished with the picture
    // by then.
    QTemporaryDir work;
    const QString page = work.filePath(QStringLiteral("page.jpg"));
    if (!pictureOfText(text).save(page, "JPG", 92)) {
        *why = QStringLiteral("page picture not written");
        return false;
    }
    const StatusCode status = COutfoldry::ExportToPDFNA({ QUrl::fromLocalFile(page) }, 1, QUrl::fromLocalFile(path), true, 0, 0);
    if (status != 0)
        *why = QStringLiteral("searchable export failed: %1").arg(status);
    return status == 0;
}

bool writeTesseract(const QString& path, const QByteArray& text, QString* why)
{
    QTemporaryDir work;
    const QString page = work.filePath(QStringLiteral("page.png"));
    if (!pictureOfText(text).save(page, "PNG")) {
        *why = QStringLiteral("page picture not written");
        return false;
    }
    QProcess tesseract;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Holds tesseract to one OpenMP thread, whatever the inherited environment says.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    const QString base = work.filePath(QStringLiteral("out"));
    tesseract.start(QStringLiteral("tesseract"), { page, base, QStringLiteral("-l"), QStringLiteral("eng"), QStringLiteral("pdf") });
    // Waits without a time limit. A program that could not be started also ends up here, with
    // nothing on its error output.
    if (!tesseract.waitForFinished(-1) || tesseract.exitCode() != 0) {
        *why = QStringLiteral("tesseract failed: %1").arg(QString::fromLocal8Bit(tesseract.readAllStandardError()));
        return false;
    }
    // QFile::copy() does not overwrite, so an earlier file at the path has to go first. Tesseract
    // itself adds ".pdf" to the base name.
    QFile::remove(path);
    return QFile::copy(base + QStringLiteral(".pdf"), path);
}

bool writeBuilt(Kind kind, const QString& path, const QByteArray& text)
{
    Document doc;
    std::function<void(QPDFWriter&)> options;
    switch (kind) {
    case Kind::LiteralStrings:
        doc.setContent(shown(literal(text)));
        break;
    case Kind::Flate:
        doc.setContent(shown(literal(text)));
        options = [](QPDFWriter& writer) { writer.setCompressStreams(true); };
        break;
    case Kind::KernedTJ: {
        QByteArray array = "[";
        // Cuts the text into pieces of three bytes with alternating shifts: "abcdefg" gives [(abc)
        // -20 (def) 15 (g) -20 ]. The numbers are thousandths of the font size, so at 24 points
        // -20 widens a gap by 0.48 points and 15 narrows it by 0.36.
        for (qsizetype at = 0; at < text.size(); at += 3)
            array += literal(text.mid(at, 3)) + (at % 2 ? " 15 " : " -20 ");
        doc.setContent("BT\n/F1 24 Tf\n72 700 Td\n" + array + "] TJ\nET\n");
        break;
    }
    case Kind::GraphicsFirst:
        // Draws a filled blue square first, so the text block is not at the start of the stream.
        doc.setContent("q\n1 0 0 1 0 0 cm\n0 0 1 rg\n50 50 100 100 re\nf\nQ\n" + shown(literal(text)));
        break;
    case Kind::FormXObject: {
        doc.setContent("q\n/Fm1 Do\nQ\n");
        doc.drawForm(doc.page, "/Fm1", doc.form(shown(literal(text))));
        break;
    }
    case Kind::NestedForms: {
        // The text sits two levels down: the page draws Fm1, whose only content is to draw Fm2.
        Handle inner = doc.form(shown(literal(text)));
        Handle outer = doc.form("q\n/Fm2 Do\nQ\n");
        doc.drawForm(outer, "/Fm2", inner);
        doc.setContent("q\n/Fm1 Do\nQ\n");
        doc.drawForm(doc.page, "/Fm1", outer);
        break;
    }
    case Kind::ObjectStreams:
        doc.setContent(shown(literal(text)));
        options = [](QPDFWriter& writer) {
            writer.setCompressStreams(true);
            // Packs objects that are not streams, such as the font dictionary, into compressed
            // streams, so they cannot be found by scanning the file for plain text.
            writer.setObjectStreamMode(qpdf_o_generate);
        };
        break;
    case Kind::EmptyPasswordEncrypted:
        doc.setContent(shown(literal(text)));
        options = [](QPDFWriter& writer) {
            writer.setStaticAesIV(true);
            // The user password is empty, so the file opens without a password although its
            // strings and streams are encrypted.
            writer.setR6EncryptionParameters("", "owner secret", true, true, true, true, true, true, qpdf_r3p_full, true);
        };
        break;
    case Kind::Type0ToUnicode:
        doc.setContent(typeZeroContent(doc, text));
        break;
    case Kind::WinAnsiDifferences:
        doc.setContent(differencesContent(doc, text));
        break;
    default:
        // Kinds that write() sends to a writer of their own do not belong here.
        return false;
    }
    return doc.write(path, options);
}

} // namespace

// Numbers the bodies from 1 in list order. The first must be the catalog, as /Root names object 1,
// and each body must end with a newline, since "endobj" follows directly.
QByteArray classicPdf(const std::vector<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (const QByteArray& body : objects) {
        // Taken before the object's header is added, as the table must point at "1 0 obj" itself;
        // the first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "endobj\n";
    }
    const qsizetype xref = pdf.size();
    // Counts the free entry 0 as well: five objects give /Size 6.
    const QByteArray size = QByteArray::number(qsizetype(objects.size()) + 1);
    pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes long, as readers compute an entry's place from its
    // number; the space before the newline is part of that.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + size + "\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

const std::vector<Row>& rows()
{
    return kRows;
}

QByteArray narrowPdf(const std::vector<QByteArray>& contentLines)
{
    // Each line gets its newline before the length is taken, so "BT" and "ET" give a /Length of 6.
    QByteArray content;
    for (const QByteArray& line : contentLines)
        content += line + "\n";
    return classicPdf({ "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n", "<<\n/Type /Pages\n/Kids [ 3 0 R ]\n/Count 1\n>>\n",
        "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [ 0 0 612 792 ]\n/Contents 4 0 R\n/Resources << /Font << /F1 5 0 R >> >>\n>>\n",
        "<<\n/Length " + QByteArray::number(content.size()) + "\n>>\nstream\n" + content + "endstream\n",
        "<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n" });
}

bool writeContent(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        Document doc;
        // The content goes in unchanged and may use /F1, the one font on the page.
        doc.setContent(content);
        return doc.write(path, {});
    } catch (const std::exception&) {
        return false;
    }
}

bool write(Kind kind, const QString& path, const QByteArray& text, QString* why)
{
    QString reason;
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool made = false;
    try {
        switch (kind) {
        case Kind::OwnSearchable: made = writeOwnSearchable(path, text, &reason); break;
        case Kind::TesseractSearchable: made = writeTesseract(path, text, &reason); break;
        case Kind::NarrowHexTj:
            // Two hex digits per byte, in upper case: "Hi" is written as <4869>.
            made = writeFile(path, narrowPdf({ "BT", "/F1 24 Tf", "72 700 Td", "<" + text.toHex().toUpper() + "> Tj", "ET" }));
            break;
        case Kind::ImageOnly: made = writeImageOnly(path, text); break;
        case Kind::Truncated: made = writeTruncated(path, text); break;
        case Kind::PageTreeLoop: made = writeFile(path, loopingPdf(text)); break;
        default: made = writeBuilt(kind, path, text); break;
        }
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
        made = false;
    }
    // Covers the routes that return false without saying why, so a failure always has a reason.
    if (!made && reason.isEmpty())
        reason = QStringLiteral("not written");
    // On success this sets an empty string, clearing what the caller had there.
    if (why)
        *why = reason;
    return made;
}

} // namespace TextPdfKinds
