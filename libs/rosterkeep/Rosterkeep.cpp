/*
 * Keeps an ordered list of picture records in a lockable block and offers adding, inserting,
 * deleting, counting and per-record access by 0-based index. New records go through append, which
 * grows the block in place, while inserting and deleting build a new vector and hand it to
 * install. Both refuse with kMemFullErr while the block is locked, since a lock holder may have
 * pointers into it. A list without a block counts as empty. Lists also register themselves, so
 * that a parent view that goes away can be taken out of every list naming it.
 */
#include "Rosterkeep.h"
#include "RosterkeepViewGone.h"

#include "CIntakery.h"
#include "RosterkeepParentView.h"

#include <QFileInfo>

#include <limits>
#include <new>

namespace {

// Not owned. The constructor and setCurrentRosterkeep point it at a list, and the destructor sets
// it to null.
Rosterkeep* gCurrentRosterkeep = nullptr;

// The cache entry equals the number because both count from 1.
PicData blankRecord(qint64 number)
{
    PicData record;
    record.number = number;
    record.cacheIndex = number;
    return record;
}

// A page straight from the scanner: its image is already here, so it counts as loaded, and it has
// no storage cache entry. It starts checked, and is selected only as the first page of an empty
// list.
PicData scannedPage(const QImage& image, std::int32_t imageID, bool autoCorrected, bool listWasEmpty)
{
    PicData record;
    record.status = image.isNull() ? PicData::kStatusGone : 0;
    record.cacheIndex = -1;
    record.selected = listWasEmpty;
    record.checked = true;
    record.autoCorrected = autoCorrected;
    record.image = image;
    record.scanImageID = imageID;
    record.trimRect = PicData::wholeRect();
    record.savedTrimRect = PicData::wholeRect();
    record.loadState = PicData::kLoaded;
    return record;
}

// A file URL gives its path, a string is the path; anything else none.
QString pathOfElement(const QVariant& element)
{
    if (element.typeId() == QMetaType::QUrl) {
        const QUrl url = element.toUrl();
        // A URL that is not a local file gives an empty path, the same as an element of another
        // type.
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    if (element.typeId() == QMetaType::QString)
        return element.toString();
    return {};
}

// The storage cache takes 32-bit entry numbers from 1.
bool isCacheEntry(qint64 entry)
{
    return entry >= 1 && entry <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

namespace {
// Every list alive, for a view that goes before the lists naming it.
std::vector<Rosterkeep*>& liveRosterkeeps()
{
    // Allocated once and never freed, so a list destroyed late during program exit can still take
    // itself out.
    static auto* lists = new std::vector<Rosterkeep*>;
    return *lists;
}
} // namespace

// Has to run while the view's address is still its own. Lists that lose their view skip the
// tool-tip removal in the destructor and the cache lookups in path.
void rosterkeepParentViewGone(const RosterkeepParentView* view)
{
    for (Rosterkeep* list : liveRosterkeeps()) {
        if (list->parentView() == view)
            list->setParentView(nullptr);
    }
}

// A negative count gives an empty list. When memory runs out the object still exists and is
// registered, but has no block, and osErr, which may be null, receives kMemFullErr.
Rosterkeep::Rosterkeep(std::int32_t count, std::int32_t* osErr, RosterkeepParentView* view) : mParentView(view)
{
    std::int32_t status = kNoErr;
    try {
        std::vector<PicData> records;
        records.reserve(std::size_t(std::max<std::int32_t>(count, 0)));
        for (std::int32_t i = 0; i < count; ++i)
            records.push_back(blankRecord(i + 1));
        mPicDataH.replaceAll(std::move(records));
        mHasBlock = true;
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    if (osErr)
        *osErr = status;
    gCurrentRosterkeep = this;
    liveRosterkeeps().push_back(this);
}

Rosterkeep::~Rosterkeep()
{
    if (mHasBlock) {
        HandleLock<PicData> lock(mPicDataH);
        for (PicData& record : lock.records()) {
            record.thumbnail = QImage();
            record.requestTicket = 0;
            if (record.loadState != PicData::kLoaded)
                record.loadState = PicData::kNotRequested;
            record.image = QImage();
            // Tags belong to the view, so they are given back only while there is one.
            if (record.toolTipTag != 0) {
                if (mParentView)
                    mParentView->removeToolTip(record.toolTipTag);
                record.toolTipTag = 0;
            }
        }
    }
    gCurrentRosterkeep = nullptr;
    // Without this, a view that goes later would be compared through a dangling list pointer.
    std::erase(liveRosterkeeps(), this);
}

Rosterkeep* Rosterkeep::currentRosterkeep()
{
    return gCurrentRosterkeep;
}

void Rosterkeep::setCurrentRosterkeep(Rosterkeep* list)
{
    gCurrentRosterkeep = list;
}

std::int32_t Rosterkeep::numOfPicDataHEntry() const
{
    return std::int32_t(numOfItems());
}

// 0 both for an empty block and for none; use getPicDataH to tell them apart.
qint64 Rosterkeep::numOfItems() const
{
    return mHasBlock ? qint64(mPicDataH.size()) : 0;
}

void Rosterkeep::hLock()
{
    if (mHasBlock)
        mPicDataH.lock();
}

void Rosterkeep::hUnlock()
{
    // The check makes an unlock without a matching lock harmless.
    if (mHasBlock && mPicDataH.isLocked())
        mPicDataH.unlock();
}

Handle<PicData>* Rosterkeep::getPicDataH()
{
    return mHasBlock ? &mPicDataH : nullptr;
}

// The lock lasts only long enough to fetch the address. Adding, inserting or deleting afterwards
// may move the records, so the pointer must be fetched again then.
PicData* Rosterkeep::getPicDataP()
{
    if (!mHasBlock || mPicDataH.empty())
        return nullptr;
    PicData* first = mPicDataH.lock().data();
    mPicDataH.unlock();
    return first;
}

StatusCode Rosterkeep::changePicDataH(std::vector<PicData> records)
{
    return install(std::move(records));
}

// Takes the place of the whole block. The lock test comes first so that pointers held under a lock
// stay good, and mHasBlock turns true only once the records are in.
StatusCode Rosterkeep::install(std::vector<PicData> records)
{
    if (mPicDataH.isLocked())
        return kMemFullErr;
    const StatusCode status = mPicDataH.replaceAll(std::move(records));
    if (status == kNoErr)
        mHasBlock = true;
    return status;
}

// The records keep the numbers they arrive with.
StatusCode Rosterkeep::appendListed(std::vector<PicData> records)
{
    return append(std::move(records), Numbering::Kept);
}

StatusCode Rosterkeep::append(std::vector<PicData> added, Numbering numbering)
{
    try {
        if (mPicDataH.isLocked())
            return kMemFullErr;
        // The old count is needed after the block has grown, both as the place of the first new
        // record and as the base of the numbers.
        const qint64 count = numOfItems();
        // A list without a block first gets an empty one for the resize to work on.
        if (!mHasBlock && install({}) != kNoErr)
            return kMemFullErr;
        // Grown where it is, not copied into a fresh block: a long search
        // appends to thousands of records, a batch at a time.
        if (const StatusCode status = mPicDataH.resize(std::size_t(count) + added.size()); status != kNoErr)
            return status;
        // Locked only after the resize, when the records have reached their final place.
        HandleLock<PicData> lock(mPicDataH);
        for (std::size_t i = 0; i < added.size(); ++i) {
            // With 5 records in the list, two new ones become numbers 6 and 7.
            if (numbering == Numbering::FromOldCount)
                added[i].number = count + qint64(i) + 1;
            lock[std::size_t(count) + i] = std::move(added[i]);
        }
        return kNoErr;
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}

// Numbers are positions from 1, so they must be rewritten once an insertion or deletion has
// shifted the records.
void Rosterkeep::renumber()
{
    HandleLock<PicData> lock(mPicDataH);
    for (std::size_t i = 0; i < lock.size(); ++i)
        lock[i].number = qint64(i) + 1;
}

StatusCode Rosterkeep::addData(const PicData& record)
{
    return append({ record });
}

// Positions run from 0 to the count, where the count itself means the end: 0 to 5 for five
// records. For an empty list any position is taken as 0.
StatusCode Rosterkeep::insertData(const PicData& record, std::int32_t position)
{
    const qint64 count = numOfItems();
    if (count == 0)
        position = 0;
    if (position < 0 || position > count)
        return kParamErr;
    try {
        std::vector<PicData> records;
        // The change is made on a copy, so running out of memory here leaves the list as it was.
        if (count > 0)
            records = mPicDataH.values();
        records.insert(records.begin() + position, record);
        const StatusCode status = install(std::move(records));
        if (status == kNoErr)
            renumber();
        return status;
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}

// Removes every record whose path is exactly equal. The paths stored by addFiles are precomposed,
// so a decomposed spelling of the same name does not match. Finding nothing is a success and
// leaves the block untouched.
StatusCode Rosterkeep::deleteData(const QString& path)
{
    if (numOfItems() == 0)
        return kNoErr;
    try {
        std::vector<PicData> kept;
        for (const PicData& record : mPicDataH.values()) {
            if (path != record.path)
                kept.push_back(record);
        }
        if (kept.size() == mPicDataH.size())
            return kNoErr;
        // An emptied list gives up its block instead of keeping an empty one.
        if (kept.empty()) {
            deleteAll();
            return kNoErr;
        }
        const StatusCode status = install(std::move(kept));
        if (status == kNoErr)
            renumber();
        return status;
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}

void Rosterkeep::deleteAll()
{
    // If the block cannot be emptied, mHasBlock stays true and the records remain reachable.
    if (mHasBlock && mPicDataH.replaceAll({}) == kNoErr)
        mHasBlock = false;
}

StatusCode Rosterkeep::addScanningImage(const QImage& image, std::int32_t imageID)
{
    return addScanningImage(image, imageID, false);
}

StatusCode Rosterkeep::addScanningImage(const QImage& image, std::int32_t imageID, bool autoCorrected)
{
    return append({ scannedPage(image, imageID, autoCorrected, numOfItems() == 0) });
}

StatusCode Rosterkeep::sortScanningImage(const QImage& image, std::int32_t imageID, std::int32_t sortOffset)
{
    PicData record = scannedPage(image, imageID, false, numOfItems() == 0);
    // Unlike a page that is appended, an inserted one counts as valid even when its image is null.
    record.status = 0;
    return insertData(record, sortOffset);
}

// Despite the name, keepCount says how many records stay. A count above the size keeps them all,
// and 0 or less empties the list.
StatusCode Rosterkeep::deleteScanningImage(std::int32_t keepCount, bool isSortAssend)
{
    const qint64 count = numOfItems();
    if (count == 0)
        return kNoErr;
    if (keepCount <= 0) {
        deleteAll();
        return kNoErr;
    }
    const std::size_t keep = std::size_t(std::min<qint64>(keepCount, count));
    try {
        const std::vector<PicData>& all = mPicDataH.values();
        std::vector<PicData> kept;
        kept.reserve(keep);
        if (isSortAssend)
            kept.assign(all.begin(), all.begin() + std::ptrdiff_t(keep));
        else
            kept.assign(all.rbegin(), all.rbegin() + std::ptrdiff_t(keep));
        return install(std::move(kept));
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}

StatusCode Rosterkeep::addScanningFiles(const QVariantList& files)
{
    return addFiles(files, true);
}

StatusCode Rosterkeep::addSearchedFiles(const QVariantList& files)
{
    return addFiles(files, false);
}

StatusCode Rosterkeep::addFiles(const QVariantList& files, bool forScan)
{
    const qint64 count = numOfItems();
    const bool wasEmpty = count == 0;
    try {
        std::vector<PicData> added;
        added.reserve(std::size_t(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            PicData record;
            // Elements without a usable path still get a record, so the number stays in step with
            // the element's place: after 5 records, element 0 is number 6.
            const qint64 number = count + i + 1;
            record.path = pathOfElement(files[i]).normalized(QString::NormalizationForm_C);
            if (!record.path.isEmpty()) {
                record.name = QFileInfo(record.path).fileName();
                record.url = QUrl::fromLocalFile(record.path);
            }
            // Only an empty list gains a selection: the first hit of a search, or a scanned file
            // when it comes alone.
            record.selected = wasEmpty && (forScan ? files.size() == 1 : i == 0);
            record.checked = forScan;
            // Search hits use their number as storage cache entry; scanned files have none.
            record.cacheIndex = forScan ? -1 : number;
            added.push_back(std::move(record));
        }
        return append(std::move(added));
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}

// Null for an index outside the list or when there is no block, so callers have to test the
// result.
const PicData* Rosterkeep::recordAt(qint64 index) const
{
    if (!mHasBlock || index < 0 || index >= qint64(mPicDataH.size()))
        return nullptr;
    return &mPicDataH.values()[std::size_t(index)];
}

PicData* Rosterkeep::recordAt(qint64 index)
{
    // The caller may write the record: kept counts are no longer sure.
    mPicDataH.touch();
    // as_const picks the const overload; without it this would call itself forever. Casting the
    // const away is allowed because this list is not const here.
    return const_cast<PicData*>(std::as_const(*this).recordAt(index));
}

// Walks the list on every call. As the method is const, it uses the read-only recordAt, which
// leaves the kept counts valid.
qint64 Rosterkeep::countWhere(bool (*test)(const PicData&)) const
{
    qint64 count = 0;
    for (qint64 i = 0; i < numOfItems(); ++i)
        count += test(*recordAt(i)) ? 1 : 0;
    return count;
}

Rosterkeep::Counts Rosterkeep::counts() const
{
    // Folds the presence of a block into the key: generation 7 gives 15 with a block and 14
    // without, so losing the block also makes the kept counts stale.
    const std::uint64_t generation = mPicDataH.generation() * 2 + (mHasBlock ? 1 : 0);
    if (mCounts.known && mCounts.generation == generation)
        return mCounts;
    Counts counts;
    for (qint64 i = 0; i < numOfItems(); ++i) {
        const PicData& record = *recordAt(i);
        counts.checked += record.checked ? 1 : 0;
        // An invalid record is not counted as selected, although isItemSelectedAtIndex still
        // reports its flag.
        counts.selected += record.selected && record.isValid() ? 1 : 0;
        counts.valid += record.isValid() ? 1 : 0;
        // Loading covers thumbnails that are wanted or queued but not there yet.
        counts.loading += record.loadState == PicData::kWanted || record.loadState == PicData::kQueued ? 1 : 0;
    }
    // A locked block may still be written after this count.
    counts.known = !mPicDataH.isLocked();
    counts.generation = generation;
    mCounts = counts;
    return counts;
}

qint64 Rosterkeep::numOfCheckedItems() const
{
    return counts().checked;
}

qint64 Rosterkeep::numOfSelectedItems() const
{
    return counts().selected;
}

qint64 Rosterkeep::numOfValidItems() const
{
    return counts().valid;
}

qint64 Rosterkeep::numOfLoadingItems() const
{
    return counts().loading;
}

qint64 Rosterkeep::numOfCorrectedItem() const
{
    return countWhere([](const PicData& r) { return r.checked && r.autoCorrected; });
}

// Index of the first record both selected and valid, or -1.
qint64 Rosterkeep::selectedTopItem() const
{
    for (qint64 i = 0; i < numOfItems(); ++i) {
        if (recordAt(i)->selected && recordAt(i)->isValid())
            return i;
    }
    return -1;
}

std::int32_t Rosterkeep::firstSelectedItem() const
{
    return std::int32_t(selectedTopItem());
}

bool Rosterkeep::isItemSelectedAtIndex(qint64 index) const
{
    const PicData* record = recordAt(index);
    return record && record->selected;
}

bool Rosterkeep::isItemCheckedAtIndex(qint64 index) const
{
    const PicData* record = recordAt(index);
    return record && record->checked;
}

void Rosterkeep::checkItemAtIndex(qint64 index, std::int32_t flag)
{
    if (PicData* record = recordAt(index))
        record->checked = flag != 0;
}

QRectF Rosterkeep::trimRatio(qint64 index, bool trimmingMode) const
{
    const PicData* record = recordAt(index);
    // The empty rectangle returned here also reads as untrimmed.
    if (!record || !record->isValid())
        return {};
    return trimmingMode ? record->savedTrimRect : record->trimRect;
}

void Rosterkeep::setTrimRatio(const QRectF& rect, qint64 index)
{
    if (PicData* record = recordAt(index)) {
        record->trimRect = rect;
        // The saved rectangle starts over as the whole picture, so trimRatio in trimming mode no
        // longer returns the earlier one.
        record->savedTrimRect = PicData::wholeRect();
    }
}

std::int32_t Rosterkeep::depth(qint64 index) const
{
    const PicData* record = recordAt(index);
    return record && record->isValid() ? record->depth : 0;
}

void Rosterkeep::setDepth(std::int32_t depth, qint64 index)
{
    if (PicData* record = recordAt(index))
        record->depth = depth;
}

void Rosterkeep::setRotateKind(std::int32_t rotation, std::int8_t reverseH, std::int8_t reverseV, qint64 index)
{
    if (PicData* record = recordAt(index)) {
        // The unsigned comparison catches negative values too: -1 becomes 4294967295 and is stored
        // as 0, just like 4.
        record->rotateKind = std::uint32_t(rotation) <= 3 ? rotation : 0;
        record->flipHorizontal = reverseH;
        record->flipVertical = reverseV;
    }
}

void Rosterkeep::getRotateKind(std::int32_t* rotation, std::int8_t* reverseH, std::int8_t* reverseV, qint64 index) const
{
    const PicData* record = recordAt(index);
    // For a bad index the outputs are left as they were, so callers should set them beforehand.
    // Each pointer may also be null.
    if (!record)
        return;
    if (rotation)
        *rotation = record->rotateKind;
    if (reverseH)
        *reverseH = record->flipHorizontal;
    if (reverseV)
        *reverseV = record->flipVertical;
}

QString Rosterkeep::path(qint64 index)
{
    return path(index, false);
}

// Fills in a missing URL and path from the view's storage cache and keeps them in the record, so
// later calls need no lookup. An invalid record gives its path only with availableIfError.
QString Rosterkeep::path(qint64 index, bool availableIfError)
{
    PicData* record = recordAt(index);
    if (!record || (!availableIfError && !record->isValid()))
        return {};
    // Keeps the record in place while the cache is called, as the pointer is used again
    // afterwards.
    HandleLock<PicData> lock(mPicDataH);
    if (record->url.isEmpty()) {
        CIntakery* cache = mParentView ? mParentView->mGetStorageCache() : nullptr;
        // The range is checked before the entry is narrowed to 32 bits below.
        if (!cache || !isCacheEntry(record->cacheIndex))
            return {};
        QUrl url;
        if (cache->GetFileURLAt(&url, std::int32_t(record->cacheIndex), nullptr, 1) != kNoErr || url.isEmpty())
            return {};
        record->url = url;
    }
    if (record->path.isEmpty()) {
        CIntakery* cache = mParentView ? mParentView->mGetStorageCache() : nullptr;
        if (!cache || !isCacheEntry(record->cacheIndex))
            return {};
        QString buffer;
        // The cache's answer only decides whether the path is stored. The text itself comes from
        // the URL, precomposed as in addFiles. On failure the path stays empty and is returned so.
        if (cache->GetFilePathAt(&buffer, 2047, std::int32_t(record->cacheIndex)) == kNoErr)
            record->path = record->url.toLocalFile().normalized(QString::NormalizationForm_C);
    }
    return record->path;
}

// Judges the records passed in, not this list's own block. The settings are looked at separately
// and not combined: a half turn together with both flips shows the picture unchanged, yet counts
// as rotated and as flipped.
bool Rosterkeep::isRetouchImage(qint64 index, std::span<const PicData> records, std::int32_t kind)
{
    if (index < 0 || index >= qint64(records.size()))
        return false;
    const PicData& record = records[std::size_t(index)];
    const bool trimmed = record.isTrimmed();
    const bool rotated = record.rotateKind != 0;
    const bool flipped = record.flipHorizontal != 0 || record.flipVertical != 0;
    switch (kind) {
    case kRetouchTrimmed:
        return trimmed;
    case kRetouchRotated:
        return rotated;
    case kRetouchFlipped:
        return flipped;
    case kRetouchAny:
        return trimmed || rotated || flipped;
    default:
        return false;
    }
}
