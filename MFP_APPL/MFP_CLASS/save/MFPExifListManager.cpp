/*
 * Keeps one Exif record per scanned file in a list that owns them, with a plain pointer beside it
 * marking the current one. Records are held through unique_ptr, so growing the list moves only the
 * owners and the current pointer stays good. Erasing destroys a record, so both removal methods
 * also look after that pointer.
 */
#include "MFPExifListManager.h"

#include "Clock.h"
#include "ImageExt.h"
#include "MFPGlobalRecord.h"
#include "SharedSlot.h"


namespace {
// constinit makes the compiler refuse a slot that needs start-up code, so it can be used while
// other statics are still being built.
constinit SharedSlot<MFPExifListManager> sharedMFPExifListManagerSlot;
} // namespace

MFPExifListManager& MFPExifListManager::sharedMFPExifListManager()
{
    return sharedMFPExifListManagerSlot.get();
}

void MFPExifListManager::setSharedForTest(std::unique_ptr<MFPExifListManager> manager)
{
    sharedMFPExifListManagerSlot.set(std::move(manager));
}

void MFPExifListManager::addExifDataAtPath(const QString& path, bool isGray, bool isFilm)
{
    addExifDataAtPath(path, isGray, isFilm, false);
}

void MFPExifListManager::addExifDataAtPath(const QString& path, bool isGray, bool isFilm, bool isAutoCorrected)
{
    auto record = std::make_unique<MFPEXIFManager>();
    // Scanned pages lie in our work folder, whose name is no model.
    record->setModelName(gMFPGlobal.modelName);
    record->setScanDate(Clock::current().now());
    record->setIsGrayColor(isGray);
    QSizeF resolution(0, 0);
    const QSize pixels = ImageExt::pixelSize(path, &resolution);
    // An empty size is not stored; the record then keeps the image size it was created with.
    if (!pixels.isEmpty())
        record->setImageSize(QSizeF(pixels));
    // The casts cut the fraction off: 299.7 is stored as 299.
    record->setResolution(static_cast<std::int32_t>(resolution.width()), static_cast<std::int32_t>(resolution.height()));
    record->setPenetration(isFilm);
    record->setCustomRend(isAutoCorrected);
    record->setIsWhiteBalance(true);
    list.push_back(std::move(record));
}

void MFPExifListManager::removeAllData()
{
    list.clear();
    current = nullptr;
}

void MFPExifListManager::removeDataAtItemID(std::int32_t itemID)
{
    if (itemID < 0 || itemID >= exifDataNum())
        return;
    const auto at = list.begin() + itemID;
    // This must be compared before the erase, which destroys the record.
    if (at->get() == current)
        current = nullptr;
    // Later records move down one place: with ids 0, 1 and 2, removing 1 turns 2 into 1.
    list.erase(at);
}

MFPEXIFManager* MFPExifListManager::exifDataAtItemID(std::int32_t itemID) const
{
    return itemID >= 0 && itemID < exifDataNum() ? list[static_cast<std::size_t>(itemID)].get() : nullptr;
}

void MFPExifListManager::setCurrentExifDataAtItemID(std::int32_t itemID)
{
    current = exifDataAtItemID(itemID);
}
