/*
 * Groups a view's pictures by index category and puts the view's records in the same order.
 * mMakeIDXCategoryContainer builds top groups, their child groups and an unclassified rest, and
 * gathers a flat path list on the way; mSortPicDataByPathList then rearranges the records by that
 * list. Mode changes, filing and sorting by category run the two in this order, because the second
 * needs a list that covers every record. Open states live in the groups and are carried from one
 * container to the next.
 */
#include "MFPExtendedPicView.h"

#include "LocalizedString.h"
#include "mfpAlert.h"
#include "MFPIndexManager.h"
#include "MFPIndexToolBar.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCategoryFiling, "tessaro.search.filing")

namespace {

// The top level counts in millions: a code whose node at depth 0 is 12 belongs to 12000000. The
// unclassified code is returned as it is and so forms a top group of its own.
IndexCode topCodeOf(IndexCode code)
{
    return code == kUnclassifiedIndex ? kUnclassifiedIndex : MFPIndexManager::nodeIDAtDepth(code, 0) * 1000000;
}

} // namespace

// The first level with a zero node ends the code: nodes 3, 5, 0, 0 give depth 1. A top-level code
// and the unclassified one both give 0.
std::int32_t MFPExtendedPicView::codeDepth(IndexCode code)
{
    if (code == kUnclassifiedIndex)
        return 0;
    if (MFPIndexManager::nodeIDAtDepth(code, 1) == 0)
        return 0;
    if (MFPIndexManager::nodeIDAtDepth(code, 2) == 0)
        return 1;
    if (MFPIndexManager::nodeIDAtDepth(code, 3) == 0)
        return 2;
    return 3;
}

// Without a tool bar, groups count as open.
bool MFPExtendedPicView::allCategoryOpenOfToolBar() const
{
    MFPIndexToolBar* bar = MFPIndexToolBar::sharedToolBar();
    return !bar || bar->isAllCategoryOpen();
}

void MFPExtendedPicView::mChangeSeparateMode(std::int32_t mode)
{
    mChangeSeparateMode(mode, false);
}

void MFPExtendedPicView::mChangeSeparateMode(std::int32_t mode, bool isScanView)
{
    // Compared before the base class gets the new mode. Choosing the category mode again keeps the
    // present groups, while a scan view builds them every time.
    const bool build = mode == kSeparateCategory && (isScanView || mSeparateMode != kSeparateCategory);
    mfpPicView::mChangeSeparateMode(mode);
    _labelHeight = kCategoryLabelHeight;
    mIsScanView = isScanView;
    // This and mIsScanView are read while building, so both are set before the groups are made.
    if (MFPIndexToolBar* bar = MFPIndexToolBar::sharedToolBar())
        _isAllCategoryShow = bar->isAllCategoryShow();
    // Leaving the category mode frees the groups with their open states; on coming back the tool
    // bar's default applies.
    if (build) {
        mMakeIDXCategoryContainer();
        // Records follow the groups, so that keys and drags walk them as shown.
        if (mCurrentSortKind == kSortByCategory)
            mSortPicDataByPathList();
    } else if (mode != kSeparateCategory)
        mIDXCategoryContainer.reset();
    updateClassificationButton();
}

void MFPExtendedPicView::mMakeIDXCategoryContainer()
{
    // Built beside the old container, which openState still reads; the old one is replaced only
    // when the new one is finished.
    auto fresh = std::make_unique<IDXCategoryContainer>();
    const IDXCategoryContainer* previous = mIDXCategoryContainer.get();
    const bool defaultOpen = allCategoryOpenOfToolBar();
    // A group keeps the open state it had under the same code; a code not grouped before takes the
    // default.
    const auto openState = [&](IndexCode code) {
        if (previous) {
            for (const IDXCategoryGroup& top : previous->indexList) {
                if (top.id == code)
                    return top.isOpen;
                for (const IDXCategoryGroup& child : top.child) {
                    if (child.id == code)
                        return child.isOpen;
                }
            }
        }
        return defaultOpen;
    };
    const QStringList viewPaths = mGetAllFiles(true);
    // An empty scan gets an empty container rather than none, and the index is not asked.
    if (mIsScanView && viewPaths.isEmpty()) {
        mIDXCategoryContainer = std::move(fresh);
        if (_classificationButton)
            _classificationButton->setEnabled(false);
        return;
    }
    const bool showAll = _isAllCategoryShow && !mIsScanView;

    // The view's pictures not grouped yet, by the path the index keeps.
    QHash<QString, QString> remaining;
    QStringList remainingOrder;
    for (const QString& path : viewPaths) {
        // Index and view may spell a path differently: the key is the index's form, the value the
        // view's. Paths with the same key are kept once, the first one winning.
        const QString key = ShelfwrightWrapper::indexPath(path);
        if (!remaining.contains(key)) {
            remaining.insert(key, path);
            remainingOrder.append(key);
        }
    }

    ShelfwrightWrapper& wrapper = ShelfwrightWrapper::sharedShelfwrightWrapper();
    const QString nameKey = QLatin1String(kFileNameOfIndexItem);
    const QString indexKey = QLatin1String(kIndexOfIndexItem);
    QVariantList categories;
    wrapper.getAllIndex(&categories, kIndexItemName | kIndexItemIndex | kIndexItemAttribute);
    std::vector<IDXCategoryGroup>& tops = fresh->indexList;
    // An index rather than an iterator, because push_back can move the groups.
    std::ptrdiff_t lastMade = -1;
    for (const QVariant& entry : categories) {
        const QVariantMap category = entry.toMap();
        const IndexCode code = category.value(indexKey).toInt();
        // A missing or non-numeric code reads as 0 and makes no group.
        if (code <= 0)
            continue;
        const IndexCode topCode = topCodeOf(code);
        auto top = std::find_if(tops.begin(), tops.end(), [topCode](const IDXCategoryGroup& g) { return g.id == topCode; });
        const bool isTop = MFPIndexManager::nodeIDAtDepth(code, 1) == 0;
        if (top == tops.end() && !isTop && lastMade >= 0) {
            top = tops.begin() + lastMade;
        } else if (top == tops.end()) {
            IDXCategoryGroup made;
            made.id = topCode;
            made.name = isTop ? category.value(nameKey).toString() : ShelfwrightWrapper::getIndexName(topCode);
            made.isOpen = openState(topCode);
            tops.push_back(std::move(made));
            lastMade = std::ptrdiff_t(tops.size()) - 1;
            top = tops.begin() + lastMade;
        }
        // A top group has no list and its pictures are not asked for: one filed directly under a
        // top-level code stays in `remaining` and ends among the unclassified.
        if (isTop)
            continue;
        IDXCategoryGroup child;
        child.id = code;
        child.name = category.value(nameKey).toString();
        child.isOpen = openState(code);
        child.hasList = true;
        QVariantList images;
        QVariantMap condition;
        condition.insert(indexKey, code);
        // The index answers for everything filed under the code, so pictures that are not in this
        // view are passed over below.
        wrapper.getImages(&images, condition, kIndexItemName | kIndexItemIndex | kIndexItemAttribute);
        for (const QVariant& image : images) {
            const QString key = ShelfwrightWrapper::indexPath(image.toMap().value(nameKey).toString());
            const auto found = remaining.constFind(key);
            if (found == remaining.constEnd())
                continue;
            // Copied before the erase, which ends the entry's life. Erasing puts a picture in one
            // group at most: the first category that names it.
            child.list.append(*found);
            remaining.erase(found);
        }
        if (!child.list.isEmpty()) {
            // Sorted before it joins the path list, so that group and records show the same order.
            child.list = mSortPathsByDate(child.list);
            fresh->pathList.append(child.list);
        }
        top->child.push_back(std::move(child));
    }

    // Only groups with pictures are listed, unless every category is shown.
    if (!showAll) {
        // Children go first, since a top group counts as empty once none are left. The
        // unclassified group is added after this step: it has no children and would be removed
        // here.
        for (IDXCategoryGroup& top : tops) {
            std::erase_if(top.child, [](const IDXCategoryGroup& c) { return c.list.isEmpty(); });
        }
        std::erase_if(tops, [](const IDXCategoryGroup& t) { return t.child.empty(); });
    }

    QStringList unclassified;
    // A hash has no order of its own, so the keys are walked in the order the view gave them.
    for (const QString& key : remainingOrder) {
        if (remaining.contains(key))
            unclassified.append(remaining.value(key));
    }
    if (!unclassified.isEmpty() || showAll) {
        IDXCategoryGroup rest;
        rest.id = kUnclassifiedIndex;
        rest.name = LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4"));
        rest.isOpen = openState(kUnclassifiedIndex);
        rest.hasList = true;
        rest.list = mSortPathsByDate(unclassified);
        fresh->pathList.append(rest.list);
        tops.push_back(std::move(rest));
    }
    mIDXCategoryContainer = std::move(fresh);
    // Depends on the pictures and not on the group, which is listed even when empty while every
    // category is shown.
    if (_classificationButton)
        _classificationButton->setEnabled(!unclassified.isEmpty());
    if (mSeparateMode == kSeparateCategory)
        updateClassificationButton();
}

// Rearranges the records to follow the path list. With records a, b, c and the list b, a, c it
// takes the records 1, 0, 2. When the list does not fit the records it returns false and leaves
// them as they were.
bool MFPExtendedPicView::mSortPicDataByPathList()
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || !mIDXCategoryContainer || !mRoster)
        return false;
    const QStringList& order = mIDXCategoryContainer->pathList;
    const qint64 count = mGetNumOfItem();
    // A list shorter than the records would lose some of them.
    if (order.isEmpty() || qint64(order.size()) != count)
        return false;
    QHash<QString, qint64> byPath;
    for (qint64 i = 0; i < count; ++i)
        byPath.insert(mRoster->path(i, true), i);
    // The new order is collected in a copy, so a path without a record can still end the call with
    // nothing changed.
    std::vector<PicData> sorted;
    sorted.reserve(std::size_t(count));
    {
        // The lock is released at the end of this block, before the records are replaced.
        HandleLock<PicData> lock(*block);
        for (const QString& path : order) {
            const auto found = byPath.constFind(path);
            if (found == byPath.constEnd())
                return false;
            sorted.push_back(lock[std::size_t(*found)]);
        }
    }
    // Done only once the new order is certain, and before the records change places.
    dropPendingThumbnailWork(true);
    mRoster->changePicDataH(std::move(sorted));
    return true;
}

IDXCategoryGroup* MFPExtendedPicView::findGroup(IndexCode code)
{
    // The search is written once, in the const version; the cast only restores the access this
    // object already allows.
    return const_cast<IDXCategoryGroup*>(std::as_const(*this).findGroup(code));
}

// Looks through the top groups and their children, and gives null without a container or a match.
// The pointer leads into the container's vectors: a rebuild or an inserted group can make it
// invalid.
const IDXCategoryGroup* MFPExtendedPicView::findGroup(IndexCode code) const
{
    if (!mIDXCategoryContainer)
        return nullptr;
    for (const IDXCategoryGroup& top : mIDXCategoryContainer->indexList) {
        if (top.id == code)
            return &top;
        for (const IDXCategoryGroup& child : top.child) {
            if (child.id == code)
                return &child;
        }
    }
    return nullptr;
}

// Finds the group of a code or makes it in its place, together with its top group, and opens both.
// Use the result before the next call, as an insertion can move the groups.
IDXCategoryGroup* MFPExtendedPicView::mAddCategoryDictionaryAtID(IndexCode code)
{
    if (!mIDXCategoryContainer)
        return nullptr;
    std::vector<IDXCategoryGroup>& tops = mIDXCategoryContainer->indexList;
    const IndexCode topCode = topCodeOf(code);
    auto top = std::find_if(tops.begin(), tops.end(), [topCode](const IDXCategoryGroup& g) { return g.id == topCode; });
    if (top == tops.end()) {
        IDXCategoryGroup made;
        made.id = topCode;
        made.name = topCode == kUnclassifiedIndex ? LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4"))
                                                  : ShelfwrightWrapper::getIndexName(topCode);
        // Other top groups hold their pictures in child groups.
        made.hasList = topCode == kUnclassifiedIndex;
        // The unclassified group stays last; the others go in code order.
        top = std::find_if(tops.begin(), tops.end(), [topCode](const IDXCategoryGroup& g) {
            return topCode == kUnclassifiedIndex ? false : (g.id == kUnclassifiedIndex || g.id > topCode);
        });
        // insert can move the vector's contents, so the iterator it returns replaces the old one.
        top = tops.insert(top, std::move(made));
    }
    top->isOpen = true;
    if (code == topCode)
        return &*top;
    auto child = std::find_if(top->child.begin(), top->child.end(), [code](const IDXCategoryGroup& g) { return g.id == code; });
    if (child == top->child.end()) {
        IDXCategoryGroup made;
        made.id = code;
        made.name = ShelfwrightWrapper::getIndexName(code);
        made.hasList = true;
        // Goes before the first child with a higher code, or at the end: 1002000 lands between
        // 1001000 and 1003000.
        child = std::find_if(top->child.begin(), top->child.end(), [code](const IDXCategoryGroup& g) { return g.id > code; });
        child = top->child.insert(child, std::move(made));
    }
    child->isOpen = true;
    return &*child;
}

void MFPExtendedPicView::mAddFilesToIDXCategoryContainer(const QStringList& paths)
{
    if (!mIDXCategoryContainer)
        mMakeIDXCategoryContainer();
    ShelfwrightWrapper& wrapper = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const QString& path : paths) {
        IndexCode code = kUnclassifiedIndex;
        // Set again on failure, so that nothing a failed lookup may have written is used.
        if (wrapper.easySearchImage(path, &code) != kIndexNoErr)
            code = kUnclassifiedIndex;
        IDXCategoryGroup* group = mAddCategoryDictionaryAtID(code);
        // A picture filed directly under a top-level code has no list to go in.
        if (group && !group->hasList)
            group = mAddCategoryDictionaryAtID(kUnclassifiedIndex);
        if (group)
            group->list.append(path);
    }
}

// Files the pictures one at a time, so a failure does not stop the others. Groups and records are
// rebuilt once after the whole batch, and the failures are told together at the end.
void MFPExtendedPicView::mChangeImagesOfIDXCategory(const QStringList& paths, std::int32_t indexCode)
{
    ShelfwrightWrapper& wrapper = ShelfwrightWrapper::sharedShelfwrightWrapper();
    QStringList failed;
    for (const QString& path : paths) {
        QVariantMap item;
        item.insert(QLatin1String(kFileNameOfIndexItem), path);
        item.insert(QLatin1String(kIndexOfIndexItem), indexCode);
        if (const std::int32_t result = wrapper.changeImage(item); result != kIndexNoErr) {
            qCWarning(lcCategoryFiling) << "cannot file" << path << "under" << indexCode << "code" << result;
            failed.append(path);
            continue;
        }
        if (Handle<PicData>* block = mGetPicDataH(nullptr)) {
            HandleLock<PicData> lock(*block);
            // Runs on after a match, so every record with this path gets a new tool tip.
            for (qint64 i = 0; i < qint64(lock.size()); ++i) {
                if (mRoster->path(i, true) != path)
                    continue;
                PicData& record = lock[std::size_t(i)];
                forgetToolTip(record);
                mSetToolTipToData(record, i);
            }
        }
    }
    // The order matters: the target may have had no group while it was empty, so it is opened
    // after the rebuild, and the records follow the finished path list.
    if (mCurrentSortKind == kSortByCategory && mSeparateMode == kSeparateCategory) {
        mMakeIDXCategoryContainer();
        mChangeExpandingIDXCategoryAtIDWithParent(indexCode, true);
        mSortPicDataByPathList();
    }
    refreshSoon();
    if (!failed.isEmpty()) {
        // The pictures that moved are shown moved; the user learns which stayed.
        const QString key = QStringLiteral("IDS_CATEGORY_CHANGE_FAILED");
        // Both values go in with one call, so a percent sign in the file name is not taken for a
        // placeholder. Three failures starting with a.jpg fill in "a.jpg" and "3".
        mfp_Alert_StdOkAlert_Filled(0, key, LocalizedString(key).arg(QFileInfo(failed.front()).fileName(), QString::number(failed.size())), nullptr);
    }
}

// Other sort kinds go to the base class. Sorting by category compares no records here: it prepares
// them and takes the order from the groups, so outside the category mode their order stays.
void MFPExtendedPicView::mSort(std::int32_t sortKind, bool draw)
{
    if (sortKind != kSortByCategory) {
        mfpPicView::mSort(sortKind, draw);
        return;
    }
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kSortCategories), 1);
    mCurrentSortKind = sortKind;
    ++mListAge;
    dropPendingThumbnailWork(true);
    mFlushLineImage();
    mRemoveAllToolTips();
    {
        HandleLock<PicData> lock(*block);
        for (qint64 i = 0; i < qint64(lock.size()); ++i) {
            PicData& record = lock[std::size_t(i)];
            record.toolTipTag = 0;
            // The pending work was dropped above, so these records would wait for nothing; reset,
            // they can be requested again. Other load states are kept.
            if (record.loadState == PicData::kWanted || record.loadState == PicData::kQueued)
                record.loadState = PicData::kNotRequested;
            if (record.name.isEmpty()) {
                mResolvePathAndName(record);
                record.nameSize = measureName(record.name);
            }
            QDateTime date;
            // A time before 1970 is negative and would wrap to a huge unsigned number, so it
            // becomes 0. As 0 also marks a missing date, such a record is read again at the next
            // sort.
            if (record.date == 0 && mGetDateAtPicData(&record, &date) == kNoErr && date.isValid())
                record.date = quint64(std::max<qint64>(date.toSecsSinceEpoch(), 0));
        }
    }
    if (mSeparateMode == kSeparateCategory) {
        // The list may be a new one (a folder listed again): group it anew,
        // keeping the open states.
        mMakeIDXCategoryContainer();
        mSortPicDataByPathList();
    }
    clearRows();
    // Asked for again rather than reusing `block`, since the sort above may have replaced the
    // records.
    const float contentHeight = mMakeViewKeepHEntry(mGetPicDataH(nullptr), mHistoryContainer);
    mShowSortedRows(contentHeight, draw);
}

