#include "MFPIndexManager.h"

#include "SharedSlot.h"

#include <QFileInfo>

std::int32_t MFPIndexManager::nodeIDAtDepth(std::int32_t code, std::int32_t depth)
{
    if (depth < 0 || depth > 3)
        return -1;
    if (code == -1)
        return depth == 0 ? -1 : 0;
    switch (depth) {
    case 0:
        return code / 1000000;
    case 1:
        return code / 10000 - 100 * (code / 1000000);
    case 2:
        return code / 100 - 100 * (code / 10000);
    default:
        return code % 100;
    }
}

std::int32_t MFPIndexManager::categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
    std::int32_t fourth)
{
    if (first == -1 || second == -1 || third == -1 || fourth == -1)
        return -1;
    return first * 1000000 + second * 10000 + third * 100 + fourth;
}

std::int32_t MFPIndexManager::categoryIDAtDepth(std::int32_t code, std::int32_t depth)
{
    if (code == -1)
        return depth == 0 ? -1 : 0;
    if (depth < 0 || depth > 3 || nodeIDAtDepth(code, depth) == 0)
        return 0;
    std::int32_t levels[4] = {0, 0, 0, 0};
    for (std::int32_t level = 0; level <= depth; ++level)
        levels[level] = nodeIDAtDepth(code, level);
    return categoryIDFromNodes(levels[0], levels[1], levels[2], levels[3]);
}

std::int32_t MFPIndexManager::depthOfCategoryID(std::int32_t code)
{
    if (code == -1 || nodeIDAtDepth(code, 1) == 0)
        return 0;
    if (nodeIDAtDepth(code, 2) == 0)
        return 1;
    return nodeIDAtDepth(code, 3) == 0 ? 2 : 3;
}

QVariantList MFPIndexManager::userCategories()
{
    QVariantList all;
    ShelfwrightWrapper::sharedShelfwrightWrapper().getAllIndex(&all, kIndexItemName | kIndexItemIndex | kIndexItemAttribute);
    QVariantList user;
    for (const QVariant& entry : std::as_const(all)) {
        const QVariantMap category = entry.toMap();
        const std::int32_t code = category.value(QLatin1String(kIndexOfIndexItem)).toInt();
        if (code >= kUserCategoryRoot && code <= 9999999 && nodeIDAtDepth(code, 1) != 0)
            user.append(QVariantMap {{QLatin1String(kFileNameOfIndexItem), category.value(QLatin1String(kFileNameOfIndexItem))},
                {QLatin1String(kIndexOfIndexItem), code}});
    }
    return user;
}

namespace {

constinit SharedSlot<MFPIndexManager> sharedSlot;

} // namespace

MFPIndexManager& MFPIndexManager::sharedMFPIndexManager()
{
    return sharedSlot.get();
}

void MFPIndexManager::setSharedForTest(std::unique_ptr<MFPIndexManager> manager)
{
    sharedSlot.set(std::move(manager));
}

bool MFPIndexManager::isPDF(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

std::int32_t MFPIndexManager::setRetouchedImagePathToShelfwright(const QString& path, IndexCode indexID)
{
    const std::int32_t result = ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(path, indexID);
    if (result == kIndexNoErr && !mTemporaryScanImages.contains(path))
        mTemporaryScanImages.append(path);
    return result;
}

std::int32_t MFPIndexManager::setScanImagePathToShelfwright(const QString& path, std::int32_t, std::int32_t)
{
    if (path.isEmpty())
        return kIndexNoPathErr;
    if (!mTemporaryScanImages.contains(path))
        mTemporaryScanImages.append(path);
    return kIndexNoErr;
}

bool MFPIndexManager::changeCategoryForDirNameChange(const QString& oldFolder, const QString& newFolder)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    QVariantList pictures;
    index.easyGetImages(oldFolder, std::nullopt, &pictures);
    bool refiled = true;
    for (const QVariant& entry : std::as_const(pictures)) {
        const QVariantMap picture = entry.toMap();
        const QString path = picture.value(QLatin1String(kFileNameOfIndexItem)).toString();
        const qsizetype at = path.indexOf(oldFolder, 0, Qt::CaseInsensitive);
        if (path.isEmpty() || at < 0)
            continue;
        const IndexCode code = picture.value(QLatin1String(kIndexOfIndexItem)).toInt();
        const QString moved = QString(path).replace(at, oldFolder.size(), newFolder);
        if (moved == path)
            continue;
        // The new path first: a path the index cannot hold (a line feed in
        // the new name) leaves the picture filed under its old path instead
        // of under none.
        if (index.easyChangeImage(moved, code) != kIndexNoErr) {
            refiled = false;
            continue;
        }
        index.easyChangeImage(path, -1);
    }
    return refiled;
}

void MFPIndexManager::removeAllScanImageforShelfwright()
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const QString& path : std::as_const(mTemporaryScanImages))
        index.easyChangeImage(path, -1);
    mTemporaryScanImages.clear();
}
