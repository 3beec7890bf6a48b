#pragma once

// The index wrapper: the one object through which the application reads and
// changes the image index (which category each picture is filed under, and
// the categories' names). Made on first use; released by the core at quit.
//
// For now the index lives in memory only: filings last as long as the
// process, it knows no categories by name, nothing is read or written, and
// nothing is heard from or told to other instances. Result codes are the index's: 0 success, 1 no path,
// 7 the path is not indexed. Main thread only.

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <map>
#include <memory>

// A category code of the index; -1 unclassified.
using IndexCode = std::int32_t;

inline constexpr IndexCode kUnclassifiedIndex = -1;

inline constexpr std::int32_t kIndexNoErr = 0;
inline constexpr std::int32_t kIndexNoPathErr = 1;
inline constexpr std::int32_t kIndexNotIndexedErr = 7;

// Keys of the dictionaries getAllIndex gives.
inline constexpr const char* kFileNameOfIndexItem = "kFileNameOfIndexItem";
inline constexpr const char* kIndexOfIndexItem = "kIndexOfIndexItem";
inline constexpr const char* kAttributeOfIndexItem = "kAttributeOfIndexItem";

class ShelfwrightWrapper {
public:
    static ShelfwrightWrapper& sharedShelfwrightWrapper();
    static void setSharedForTest(std::unique_ptr<ShelfwrightWrapper> wrapper);

    ShelfwrightWrapper();
    ~ShelfwrightWrapper();
    ShelfwrightWrapper(const ShelfwrightWrapper&) = delete;
    ShelfwrightWrapper& operator=(const ShelfwrightWrapper&) = delete;

    // True in a push-scan launch. A normal launch passes false.
    void setPushScanMode(bool pushScan);
    bool pushScanMode() const { return mPushScanMode; }

    // Releases the shared wrapper (at quit); the next use makes a new one.
    // The object must not be used after the call.
    void releaseShelfwright();

    // The code `path` is filed under into *index, and 0; otherwise a non-zero
    // code and *index unchanged (callers set -1 first).
    std::int32_t easySearchImage(const QString& path, IndexCode* index) const;
    // Files `path` under `index`; -1 removes it from the index.
    std::int32_t easyChangeImage(const QString& path, IndexCode index);
    // The display text of a category; empty when the index has none.
    QString categoryIndexName(IndexCode index) const;
    // The category's name into *name and 0; a non-zero code and *name
    // unchanged when the index has no such category.
    std::int32_t easySearchIndex(IndexCode index, QString* name) const;
    // Appends one dictionary per category of the index (keys
    // kFileNameOfIndexItem, kIndexOfIndexItem, kAttributeOfIndexItem) and
    // gives the result code.
    std::int32_t getAllIndex(QVariantList* items, std::int32_t mask) const;

private:
    bool mPushScanMode = false;
    std::map<QString, IndexCode> filings;
};
