#pragma once

// The index store's XML in the one form the property-list writer gives a
// dictionary of data values: tab indents, keys in order, base64 in lines of
// 68 characters. A store of megabytes is read and written in that form
// directly, without the general reader's and writer's text conversions.
// Reading takes only that exact form: any other file (hand-edited, another
// writer's, damaged) goes to the general reader, so what is accepted or
// refused does not change. Writing gives the general writer's bytes.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace IndexStore {

// The dictionary of `xml` when it is in the writer's form; nullopt for any
// other input, which the caller then gives to the general reader.
std::optional<QVariantMap> ParseWrittenForm(const char* xml, qsizetype size);

// One entry of a store in the writer's form: its key and its value's base64
// lines as they stand in the XML, end tag left out, with the number of
// bytes they carry.
struct WrittenEntry {
    QString key;
    std::string_view lines;
    qsizetype bytes = 0;
};
// The entries of `xml` in file order, checked as ParseWrittenForm checks
// them, without decoding: a caller decodes the one it wants where it wants
// it. Nullopt where ParseWrittenForm gives nullopt.
std::optional<std::vector<WrittenEntry>> ScanWrittenForm(const char* xml, qsizetype size);
// The entry's bytes into `out`, which has room for entry.bytes of them.
void DecodeWrittenEntry(const WrittenEntry& entry, char* out);

// PropertyList::toXml(store): the same bytes and refusals.
std::optional<QByteArray> StoreXml(const QVariantMap& store, QString* error);

// The same bytes for a dictionary of data values, made in order and handed
// to `output` in pieces of some tens of kilobytes, so that a store of
// megabytes is never whole in memory: Begin, then per key in key order
// BeginData, Data (any number of times), EndData, then End. Once `output`
// refuses a piece, nothing more is handed to it and every call answers
// false. The sizes tell the document's length beforehand.
class StoreXmlWriter {
public:
    using Output = std::function<bool(const char* bytes, qsizetype size)>;

    explicit StoreXmlWriter(Output output);

    // The document without entries (an empty dictionary when `empty`), and
    // one entry of a data value of `dataBytes` bytes.
    static qint64 FrameBytes(bool empty);
    static qint64 EntryBytes(const QString& key, qint64 dataBytes);

    bool Begin(bool empty);
    bool BeginData(const QString& key);
    bool Data(const char* bytes, qsizetype size);
    bool EndData();
    bool End();

private:
    bool Literal(std::string_view text);
    // Makes room for `bytes` more in the piece, handing it over when full.
    bool Room(qsizetype bytes);
    void EncodeLine(const unsigned char* from, qsizetype size);

    Output output;
    QByteArray piece;
    qsizetype used = 0;
    // The start of the value's next line, less than a whole line.
    static constexpr qsizetype kBytesPerLine = 51;
    std::array<unsigned char, kBytesPerLine> pending {};
    qsizetype pendingBytes = 0;
    bool empty = false;
    bool failed = false;
};

} // namespace IndexStore
