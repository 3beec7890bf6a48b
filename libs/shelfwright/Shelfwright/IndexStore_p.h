#pragma once

// The index store: one XML property list whose dictionary holds the index
// text under "IDXIndex" and the image text under "IDXImage", each as data
// ending in a NUL byte; the file itself ends in a NUL byte after the XML.
// Other keys belong to others and are kept.
//
// The texts: a version line "ShelfwrightVer2.0" (older stores
// "ShelfwrightVer1.0"), then one line per entry, fields joined by ",":
//   index text:  index path , attribute , display name
//   image text:  index path , attribute , image path
// The last field runs to the end of its line and may hold commas. There is
// no quoting: the reader skips runs of separators, as the format always
// did.
//
// Damaged input (the store is outside input): a file that is not a property
// list, whose top level is not a dictionary, or whose key is missing or not
// data is refused (3); an XML file of more than 16 MiB is refused. In a text,
// lines whose index path is not one to four levels of 1..99 are passed over;
// an attribute is read with strtol (saturating) and keeps its low 8 bits; an
// incomplete last line is dropped. The read copy always ends in a NUL byte,
// so a data value without one is never read past its end.
//
// Writing replaces the file atomically (a new file beside it, then a rename)
// under an flock on "<store>.lock", which every instance takes for its
// read-modify-write; a store that fails to parse is never overwritten.

#include "CIDXBuffer_p.h"
#include "PortingLayer_p.h"
#include "Shelfwright.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <cstring>
#include <optional>

class CIndexData;

namespace IndexStore {

inline constexpr char kIndexKey[] = "IDXIndex";
inline constexpr char kImageKey[] = "IDXImage";
inline constexpr char kVersion1[] = "ShelfwrightVer1.0";
inline constexpr char kVersion2[] = "ShelfwrightVer2.0";
inline constexpr std::int64_t kWriterGrowthStep = 1024;

// The dictionary of a store file's bytes (one trailing NUL accepted).
std::optional<QVariantMap> ParseStore(const QByteArray& bytes);

// 0, 3, or 12 for data that is empty or cannot be copied.
IDXRESULT ReadKeyData(const QString& path, const char* key, CIDXBuffer& buffer);
// 0 or 1.
IDXRESULT WriteKeyData(const QString& path, const char* key, const CIDXBuffer& buffer);
// The current index's image text into the store, written as it is made: 0,
// 1, or 12 when memory fails. With `indexText`, that text goes into the same
// replacement of the store under the index key: the bytes of WriteKeyData
// for the index key and then WriteImageText, with one write and one sync.
IDXRESULT WriteImageText(CIndexData& data, const QString& path, const CIDXBuffer* indexText = nullptr);
QString LockFilePath(const QString& storePath);
// The store's other key: the image key for the index key and back; nullptr
// for any other.
inline const char* OtherKey(const char* key)
{
    return std::strcmp(key, kIndexKey) == 0 ? kImageKey : std::strcmp(key, kImageKey) == 0 ? kIndexKey : nullptr;
}

// 0 for version 1.0, 1 for 2.0, -1 otherwise.
std::int32_t ReadFileVersion(const CIDXBuffer& buffer);

using PresenceCheck = FilePresence (*)(const char* path, const std::vector<std::string>& removableRoots);

// Add a text's entries to the database (which holds its region meanwhile).
IDXRESULT InterpretIndexBufferVer1(CIndexData& data, CIDXBuffer& buffer);
// Without `presence`, the file system is asked through FolderPresence.
IDXRESULT InterpretImageBufferVer1(CIndexData& data, CIDXBuffer& buffer, PresenceCheck presence = nullptr);

// The texts of the current index: 0, or 12 when they cannot be built.
IDXRESULT GetIndexBuffer(CIndexData& data, CIDXBuffer& buffer);
IDXRESULT GetImageBuffer(CIndexData& data, CIDXBuffer& buffer);

} // namespace IndexStore
