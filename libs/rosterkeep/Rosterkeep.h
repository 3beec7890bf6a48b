#pragma once

// The list of picture records behind every picture view: the thumbnail grid
// of each source panel, the selected-image list, the category view and the
// page editor each own one. The records lie in one block; callers lock it
// and read and write records in place.
//
// One list at a time is the process-wide current list: every new list
// becomes current, and releasing any list leaves no current list, so a view
// makes its own list current again before it acts.
//
// Positions are 0-based, record numbers 1-based. Every index is checked: a
// position outside the list gives the empty answer (NO, 0, the zero
// rectangle, a null string) and changes nothing. Status results are 0 or a
// 16-bit code: -108 when memory runs out or the block is locked, -50 for a
// position outside the list. Main thread only.

#include "Handle.h"
#include "MacTypes.h"
#include "PicData.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <cstdint>
#include <span>
#include <vector>

class RosterkeepParentView;

class Rosterkeep {
public:
    // Kinds of isRetouchImage.
    static constexpr std::int32_t kRetouchTrimmed = 0;
    static constexpr std::int32_t kRetouchRotated = 1;
    static constexpr std::int32_t kRetouchFlipped = 2;
    static constexpr std::int32_t kRetouchAny = 4;

    // A list of `count` blank records (numbered 1..n, cache entries 1..n)
    // owned by `view`; it becomes the current list, even when allocation
    // failed, in which case `osErr` receives -108 and the list is empty.
    Rosterkeep(std::int32_t count, std::int32_t* osErr, RosterkeepParentView* view);
    // Releases the records' images, removes their tool tips from the owning
    // view and leaves no current list.
    ~Rosterkeep();
    Rosterkeep(const Rosterkeep&) = delete;
    Rosterkeep& operator=(const Rosterkeep&) = delete;

    static Rosterkeep* currentRosterkeep();
    static void setCurrentRosterkeep(Rosterkeep* list);

    std::int32_t numOfPicDataHEntry() const;
    qint64 numOfItems() const;

    void hLock();
    void hUnlock();
    // The block, or nullptr when the list has none.
    Handle<PicData>* getPicDataH();
    // The first record; nullptr without block or records.
    PicData* getPicDataP();
    // Installs `records` as the list's block (a sort hands the reordered
    // copies over). The count follows the block.
    StatusCode changePicDataH(std::vector<PicData> records);

    StatusCode addData(const PicData& record);
    StatusCode insertData(const PicData& record, std::int32_t position);
    // Removes every record whose path equals `path` and renumbers the rest;
    // a path not in the list changes nothing.
    StatusCode deleteData(const QString& path);
    void deleteAll();

    StatusCode addScanningImage(const QImage& image, std::int32_t imageID);
    StatusCode addScanningImage(const QImage& image, std::int32_t imageID, bool autoCorrected);
    StatusCode sortScanningImage(const QImage& image, std::int32_t imageID, std::int32_t sortOffset);
    // Keeps `keepCount` records: the first ones in order with `isSortAssend`,
    // else the last ones, last first. Their numbers stay.
    StatusCode deleteScanningImage(std::int32_t keepCount, bool isSortAssend);

    // Elements are file URLs or path strings; anything else gives a record
    // without path.
    StatusCode addScanningFiles(const QVariantList& files);
    StatusCode addSearchedFiles(const QVariantList& files);
    StatusCode addFiles(const QVariantList& files, bool forScan);

    void setParentView(RosterkeepParentView* view) { mParentView = view; }
    RosterkeepParentView* parentView() const { return mParentView; }

    qint64 numOfCheckedItems() const;
    qint64 numOfSelectedItems() const;
    qint64 numOfValidItems() const;
    // Records whose thumbnail is wanted or queued (load states 1 and 2).
    qint64 numOfLoadingItems() const;
    qint64 numOfCorrectedItem() const;
    qint64 selectedTopItem() const;
    std::int32_t firstSelectedItem() const;
    bool isItemSelectedAtIndex(qint64 index) const;
    bool isItemCheckedAtIndex(qint64 index) const;
    void checkItemAtIndex(qint64 index, std::int32_t flag);
    QRectF trimRatio(qint64 index, bool trimmingMode) const;
    void setTrimRatio(const QRectF& rect, qint64 index);
    std::int32_t depth(qint64 index) const;
    void setDepth(std::int32_t depth, qint64 index);
    void setRotateKind(std::int32_t rotation, std::int8_t reverseH, std::int8_t reverseV, qint64 index);
    // Each out address may be null.
    void getRotateKind(std::int32_t* rotation, std::int8_t* reverseH, std::int8_t* reverseV, qint64 index) const;

    QString path(qint64 index);
    // The record's path, resolved through the owning view's storage cache
    // when missing; null for a record whose status is not 0 unless
    // `availableIfError`.
    QString path(qint64 index, bool availableIfError);

    // Appends records of a listing that comes in parts, already in the
    // grid's order; each keeps its number (its place in the listing).
    StatusCode appendListed(std::vector<PicData> records);

    // Tests record `index` of `records` (not of the list) for an edit of `kind`.
    static bool isRetouchImage(qint64 index, std::span<const PicData> records, std::int32_t kind);

private:
    const PicData* recordAt(qint64 index) const;
    PicData* recordAt(qint64 index);
    enum class Numbering { FromOldCount, Kept };
    // Appends `added`, numbering each from the old count or keeping its number.
    StatusCode append(std::vector<PicData> added, Numbering numbering = Numbering::FromOldCount);
    StatusCode install(std::vector<PicData> records);
    void renumber();
    qint64 countWhere(bool (*test)(const PicData&)) const;
    struct Counts {
        std::uint64_t generation = 0;
        bool known = false;
        qint64 checked = 0, selected = 0, valid = 0, loading = 0;
    };
    // The counts the idle tick asks for, counted again only after the
    // block changed or was locked: the tick asks many times a second and
    // the list may hold many thousand records.
    Counts counts() const;
    mutable Counts mCounts;

    Handle<PicData> mPicDataH;
    bool mHasBlock = false;
    RosterkeepParentView* mParentView = nullptr;
};
