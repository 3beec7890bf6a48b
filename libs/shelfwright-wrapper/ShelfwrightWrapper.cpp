#include "ShelfwrightWrapper.h"

#include "SharedSlot.h"

namespace {

constinit SharedSlot<ShelfwrightWrapper> sharedSlot;

} // namespace

ShelfwrightWrapper& ShelfwrightWrapper::sharedShelfwrightWrapper()
{
    return sharedSlot.get();
}

void ShelfwrightWrapper::setSharedForTest(std::unique_ptr<ShelfwrightWrapper> wrapper)
{
    sharedSlot.set(std::move(wrapper));
}

ShelfwrightWrapper::ShelfwrightWrapper() = default;

ShelfwrightWrapper::~ShelfwrightWrapper() = default;

void ShelfwrightWrapper::setPushScanMode(bool pushScan)
{
    mPushScanMode = pushScan;
}

void ShelfwrightWrapper::releaseShelfwright()
{
    if (sharedSlot.peek() == this)
        sharedSlot.reset();
}

std::int32_t ShelfwrightWrapper::easySearchImage(const QString& path, IndexCode* index) const
{
    if (path.isEmpty())
        return kIndexNoPathErr;
    const auto found = filings.find(path);
    if (found == filings.end())
        return kIndexNotIndexedErr;
    if (index)
        *index = found->second;
    return kIndexNoErr;
}

std::int32_t ShelfwrightWrapper::easyChangeImage(const QString& path, IndexCode index)
{
    if (path.isEmpty())
        return kIndexNoPathErr;
    if (index == kUnclassifiedIndex)
        filings.erase(path);
    else
        filings[path] = index;
    return kIndexNoErr;
}

QString ShelfwrightWrapper::categoryIndexName(IndexCode) const
{
    return {};
}

std::int32_t ShelfwrightWrapper::easySearchIndex(IndexCode, QString*) const
{
    return kIndexNotIndexedErr;
}

std::int32_t ShelfwrightWrapper::getAllIndex(QVariantList* items, std::int32_t) const
{
    return items ? kIndexNoErr : kIndexNoPathErr;
}
