/*
 * Converts between XML property lists and QVariant trees. Reading goes from readFile() through
 * fromXml() to Reader, a recursive parser on top of QXmlStreamReader; writing goes from
 * writeFile() through toXml() to Writer, which walks the value and appends to one byte buffer.
 * Both directions keep to the same size limit. Results are all or nothing: Reader returns no value
 * once an error message is set, and toXml() drops what Writer had produced before a failure.
 */
#include "PropertyList.h"

#include "FileOps.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <algorithm>

namespace PropertyList {

namespace {

// Good for one read(), as the stream is consumed. The value methods leave the stream on the end
// tag of their element, so that the caller's next readNextStartElement() finds the following
// sibling or the parent's end. Failures are recorded with fail() and passed up as nullopt.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml(xml) {}

    std::optional<QVariant> read(QString* error)
    {
        std::optional<QVariant> root;
        while (!xml.atEnd() && !failed()) {
            xml.readNext();
            // The XML declaration, the document type and comments ahead of the top element are
            // passed over.
            if (!xml.isStartElement())
                continue;
            if (xml.name() != QLatin1String("plist")) {
                fail(QStringLiteral("top element is not <plist>"));
                break;
            }
            root = readPlistBody();
            break;
        }
        // Reached with empty input, and also when the XML breaks before the first element, since
        // atEnd() turns true on an error.
        if (!failed() && !root)
            fail(QStringLiteral("no <plist> element"));
        if (!failed()) {
            // Nothing but whitespace, comments and processing instructions may follow.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    fail(QStringLiteral("content after the top value"));
                    break;
                }
            }
            // An early end of input is no failure here: the closing plist tag has been read by
            // now, so the value is complete.
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                fail(xml.errorString());
        }
        if (failed()) {
            if (error)
                *error = message;
            return std::nullopt;
        }
        return root;
    }

private:
    // The message doubles as the failure flag; fail() cannot leave it empty because it puts the
    // line number in front.
    bool failed() const { return !message.isEmpty(); }
    // The first failure wins, so checks made on the way back up do not replace the text and line
    // of the original cause. The text is filled in last, which keeps a %1 inside it from being
    // taken for a placeholder.
    void fail(const QString& text)
    {
        if (message.isEmpty())
            message = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(text);
    }

    std::optional<QVariant> readPlistBody()
    {
        std::optional<QVariant> value;
        while (!failed() && xml.readNextStartElement()) {
            if (value) {
                fail(QStringLiteral("more than one top value"));
                return std::nullopt;
            }
            value = readValue(1);
        }
        // readNextStartElement() returns false both at the closing tag and on malformed XML; this
        // check tells the two apart.
        if (xml.hasError())
            fail(xml.errorString());
        if (!failed() && !value)
            fail(QStringLiteral("empty <plist>"));
        return failed() ? std::nullopt : value;
    }

    // Called with the reader on a start element; returns with it on the end element.
    std::optional<QVariant> readValue(int depth)
    {
        // Bounds the recursion through readDict() and readArray(). The top value is level 1, so a
        // value at level 64 is read and one at level 65 is refused, even a plain string; an array
        // at level 64 can therefore only be empty.
        if (depth > kMaxDepth) {
            fail(QStringLiteral("nesting deeper than %1").arg(kMaxDepth));
            return std::nullopt;
        }
        const auto name = xml.name();
        if (name == QLatin1String("dict"))
            return readDict(depth);
        if (name == QLatin1String("array"))
            return readArray(depth);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            // Moves on to the end tag, as the callers expect; content inside the element is
            // dropped without an error.
            xml.skipCurrentElement();
            return QVariant(value);
        }
        if (name == QLatin1String("data"))
            return readData();
        // A child element inside a scalar is an error. Unknown elements take this path too, so one
        // that has children is reported for the child and not for its own name.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError()) {
            fail(xml.errorString());
            return std::nullopt;
        }
        if (name == QLatin1String("string"))
            return QVariant(text);
        if (name == QLatin1String("integer")) {
            bool ok = false;
            const QString trimmed = text.trimmed();
            // Base 10 is given explicitly so that "010" reads as 10, not as octal 8. Hexadecimal
            // is the second attempt: "0x1F" fails in base 10, mid(2) leaves "1F", and the result
            // is 31. A number past the signed 64-bit range, such as 9223372036854775808, is
            // refused rather than wrapped.
            qint64 number = trimmed.toLongLong(&ok, 10);
            if (!ok && trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                number = trimmed.mid(2).toLongLong(&ok, 16);
            if (!ok) {
                fail(QStringLiteral("bad integer \"%1\"").arg(text.left(40)));
                return std::nullopt;
            }
            return QVariant(number);
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("bad real \"%1\"").arg(text.left(40)));
                return std::nullopt;
            }
            return QVariant(number);
        }
        if (name == QLatin1String("date")) {
            // Text ending in Z is read as UTC, text without a zone as local time; toUTC() below
            // brings both to one form.
            QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!date.isValid()) {
                fail(QStringLiteral("bad date \"%1\"").arg(text.left(40)));
                return std::nullopt;
            }
            return QVariant(date.toUTC());
        }
        fail(QStringLiteral("unknown element <%1>").arg(name.toString()));
        return std::nullopt;
    }

    // A <data> element's text, taken piece by piece as the reader gives it:
    // a store's data runs to megabytes in short lines, which gathered into
    // one string first cost more than the decoding.
    std::optional<QVariant> readData()
    {
        QByteArray compact;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement)
                break;
            // A comment may split the text anywhere, even within a group of four base64
            // characters. The pieces are joined in compact and decoded together, so the split does
            // no harm.
            if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction)
                continue;
            if (token != QXmlStreamReader::Characters && token != QXmlStreamReader::EntityReference) {
                // An invalid token comes with the reader's own error, which says more than this
                // general one and is kept.
                if (!xml.hasError())
                    xml.raiseError(QStringLiteral("Expected character data."));
                break;
            }
            // Written through a pointer into room made for the whole piece:
            // appending byte by byte cost more than the decoding.
            const QStringView text = xml.text();
            const qsizetype before = compact.size();
            // Makes room as if the piece held no white space, then truncate() cuts off what was
            // not used. With 8 bytes gathered and a piece of four letters and a line break, the
            // size goes to 13, four bytes are written, and it ends at 12.
            compact.resize(before + text.size());
            char* to = compact.data() + before;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                // A character above 0xFF becomes '?', which is not in the base64 alphabet and
                // makes the decoding fail. Cut down to its low byte, U+0141 would pass as 'A'
                // (0x41) and give wrong data.
                if (u != ' ' && u != '\t' && u != '\n' && u != '\r')
                    *to++ = u < 0x100 ? char(u) : '?';
            }
            compact.truncate(to - compact.constData());
        }
        if (xml.hasError()) {
            fail(xml.errorString());
            return std::nullopt;
        }
        // White space has to be gone by now, because this option refuses characters outside the
        // alphabet instead of skipping them.
        auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            fail(QStringLiteral("bad base64 data"));
            return std::nullopt;
        }
        return QVariant(*decoded);
    }

    // Takes the entries in pairs, a key element and then its value, and gives up on the whole
    // dictionary at the first bad one.
    std::optional<QVariant> readDict(int depth)
    {
        QVariantMap map;
        while (!failed() && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("key")) {
                fail(QStringLiteral("<dict> entry without <key>"));
                return std::nullopt;
            }
            const QString key = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // No further start element means the dictionary ended after a key. Two keys in a row
            // get past this test, but readValue() then refuses the second as an unknown element.
            if (xml.hasError() || !xml.readNextStartElement()) {
                fail(xml.hasError() ? xml.errorString() : QStringLiteral("<key> without a value"));
                return std::nullopt;
            }
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            // When a key occurs twice, the later value replaces the earlier one.
            map.insert(key, *value);
        }
        if (xml.hasError())
            fail(xml.errorString());
        return failed() ? std::nullopt : std::optional<QVariant>(map);
    }

    std::optional<QVariant> readArray(int depth)
    {
        QVariantList list;
        while (!failed() && xml.readNextStartElement()) {
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        // As in readDict(), the loop also ends on broken XML, and a cut-off list must not pass for
        // a complete one.
        if (xml.hasError())
            fail(xml.errorString());
        return failed() ? std::nullopt : std::optional<QVariant>(list);
    }

    QXmlStreamReader xml;
    QString message;
};

// These three are enough because the result is used only as element text, not in attributes, where
// quotes would matter. '>' is included since the sequence "]]>" is not allowed in element text.
// One pass over the input keeps the '&' of an inserted entity from being escaped again.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

// Appends to out as it goes. When write() returns false, error names the type that did not fit and
// out holds a fragment that must be thrown away.
class Writer {
public:
    bool write(const QVariant& value, int indent)
    {
        const QString pad(indent, QLatin1Char('\t'));
        switch (value.typeId()) {
        case QMetaType::QString:
            put(pad + QLatin1String("<string>") + escaped(value.toString()) + QLatin1String("</string>\n"));
            return true;
        case QMetaType::QByteArray: {
            put(pad + QLatin1String("<data>\n"));
            const QByteArray base64 = value.toByteArray().toBase64();
            // The standard form breaks base64 text into lines of 68 characters.
            const QByteArray padBytes = pad.toLatin1();
            // Counts the text plus an indent and a line break for each line. 75 bytes make 100
            // base64 characters; at indent 1 that is 100 + 2 * 2 = 104, matching the two lines of
            // 68 and 32 characters. An exact multiple of 68 reserves one line too many, which
            // costs nothing.
            out.reserve(out.size() + base64.size() + (base64.size() / 68 + 1) * (padBytes.size() + 1));
            for (qsizetype i = 0; i < base64.size(); i += 68) {
                out += padBytes;
                out.append(base64.constData() + i, std::min<qsizetype>(68, base64.size() - i));
                out += '\n';
            }
            put(pad + QLatin1String("</data>\n"));
            return true;
        }
        case QMetaType::Bool:
            put(pad + (value.toBool() ? QLatin1String("<true/>\n") : QLatin1String("<false/>\n")));
            return true;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar:
            put(pad + QLatin1String("<integer>") + QString::number(value.toLongLong()) + QLatin1String("</integer>\n"));
            return true;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar:
            put(pad + QLatin1String("<integer>") + QString::number(value.toULongLong()) + QLatin1String("</integer>\n"));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            // 17 significant digits bring back the same double on reading, at the price of texts
            // like 0.10000000000000001 for 0.1.
            put(pad + QLatin1String("<real>") + QString::number(value.toDouble(), 'g', 17) + QLatin1String("</real>\n"));
            return true;
        case QMetaType::QDateTime:
            // The UTC form ends in Z, so it does not depend on the local zone. Qt::ISODate writes
            // whole seconds, so milliseconds are lost.
            put(pad + QLatin1String("<date>") + value.toDateTime().toUTC().toString(Qt::ISODate) + QLatin1String("</date>\n"));
            return true;
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            // toList() turns a QStringList into variants, which lets both list types share the
            // loop.
            const QVariantList list = value.toList();
            if (list.isEmpty()) {
                put(pad + QLatin1String("<array/>\n"));
                return true;
            }
            put(pad + QLatin1String("<array>\n"));
            for (const QVariant& item : list) {
                if (!write(item, indent + 1))
                    return false;
            }
            put(pad + QLatin1String("</array>\n"));
            return true;
        }
        case QMetaType::QVariantHash:
        case QMetaType::QVariantMap: {
            // A hash becomes a sorted map here, so the output does not vary with the hash's own
            // order.
            const QVariantMap map = value.toMap();
            if (map.isEmpty()) {
                put(pad + QLatin1String("<dict/>\n"));
                return true;
            }
            put(pad + QLatin1String("<dict>\n"));
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // The extra tab puts the key at the same depth as its value, which is written with
                // indent + 1.
                put(pad + QLatin1String("\t<key>") + escaped(it.key()) + QLatin1String("</key>\n"));
                if (!write(it.value(), indent + 1))
                    return false;
            }
            put(pad + QLatin1String("</dict>\n"));
            return true;
        }
        // An invalid QVariant ends up here as well. One such value anywhere in the tree makes the
        // whole write fail.
        default:
            error = QStringLiteral("a %1 cannot be stored in a property list").arg(QString::fromLatin1(value.typeName()));
            return false;
        }
    }

    // Pieces are whole tags and texts, so no surrogate pair is ever split.
    void put(const QString& text) { out += text.toUtf8(); }

    QByteArray out;
    QString error;
};

} // namespace

std::optional<QVariant> fromXml(const QByteArray& xml, QString* error)
{
    // readFile() has its own limit; this one covers callers that bring their bytes themselves, as
    // the string tables do. A size of exactly kMaxFileBytes is accepted.
    if (xml.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        return std::nullopt;
    }
    return Reader(xml).read(error);
}

std::optional<QVariant> readFile(const QString& path, QString* error)
{
    QByteArray data;
    const StatusCode status = FileOps::readFile(path, &data, kMaxFileBytes);
    if (status != kNoErr) {
        if (error)
            *error = QStringLiteral("%1: cannot be read (%2)").arg(path).arg(status);
        return std::nullopt;
    }
    // Collected locally so that the path can be put in front, as the parser knows only the bytes
    // and its messages only a line.
    QString why;
    auto value = fromXml(data, &why);
    if (!value && error)
        *error = path + QStringLiteral(": ") + why;
    return value;
}

std::optional<QByteArray> toXml(const QVariant& value, QString* error)
{
    Writer writer;
    writer.out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    if (!writer.write(value, 0)) {
        if (error)
            *error = writer.error;
        return std::nullopt;
    }
    writer.out += "</plist>\n";
    QByteArray xml = std::move(writer.out);
    // What the reader would refuse is never produced.
    if (xml.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
        return std::nullopt;
    }
    return xml;
}

bool writeFile(const QString& path, const QVariant& value, QString* error)
{
    // The XML is finished before the file is touched, and toXml() has already filled error when it
    // refuses.
    const auto xml = toXml(value, error);
    if (!xml)
        return false;
    const StatusCode status = FileOps::writeAtomically(path, *xml, 0600);
    if (status != kNoErr && error)
        *error = QStringLiteral("%1: cannot be written (%2)").arg(path).arg(status);
    return status == kNoErr;
}

} // namespace PropertyList
