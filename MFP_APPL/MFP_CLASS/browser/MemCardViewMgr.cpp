/*
 * Fills a tree with dates and keeps its selection in step with the card panel. A row picked by the
 * user arrives in selectionChanged, is turned into year, month and day by selectedItemInfo and
 * goes to NavigationTargets. A date from the other side enters through selectItemAtDate, which
 * raises mSelectByPicView so that the selection signal it causes is swallowed once.
 */
#include "MemCardViewMgr.h"

#include "LocalizedString.h"
#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"
#include "RetrievingView.h"

#include <QItemSelectionModel>

using namespace NavigationRows;

namespace {

MemCardViewMgr* gSharedMemCardViewMgr = nullptr;

} // namespace

MemCardViewMgr::MemCardViewMgr(MFPTreeView* view, QObject* parent)
    : QObject(parent), mView(view), mModel(new QStandardItemModel(this)), mRetrievingView(new RetrievingView(view, 3))
{
    // The first manager built becomes the shared one; later ones leave it in place.
    if (!gSharedMemCardViewMgr)
        gSharedMemCardViewMgr = this;
    mView->setModel(mModel);
    // Connected after setModel, because that call gives the view the selection model used here.
    connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    initContent();
}

MemCardViewMgr::~MemCardViewMgr()
{
    if (gSharedMemCardViewMgr == this)
        gSharedMemCardViewMgr = nullptr;
}

MemCardViewMgr* MemCardViewMgr::sharedMemCardViewMgr()
{
    return gSharedMemCardViewMgr;
}

void MemCardViewMgr::showRetrievingView()
{
    mRetrievingView->showOver();
}

void MemCardViewMgr::hideRetrievingView()
{
    mRetrievingView->hide();
}

bool MemCardViewMgr::retrievingViewShown() const
{
    return !mRetrievingView->isHidden();
}

void MemCardViewMgr::initContent()
{
    setContent({});
}

void MemCardViewMgr::setContent(const QStringList& dates)
{
    const QIcon icon = treeIcon("TreeIconMC");
    mModel->clear();
    QStandardItem* top = makeRow(LocalizedString(QStringLiteral("IDS_SUBDC_MSG_1")), icon, {{QStringLiteral("top"), true}});
    mModel->appendRow(top);
    addDateRows(top, dates, icon);
}

void MemCardViewMgr::selectThumbnailItem(const QVariantMap& item)
{
    // A missing key gives an empty string; without a year nothing is selected.
    selectItemAtDate(item.value(QLatin1String(kYearKey)).toString(), item.value(QLatin1String(kMonthKey)).toString(),
        item.value(QLatin1String(kDayKey)).toString());
}

void MemCardViewMgr::selectItemAtDate(const QString& year, const QString& month, const QString& day)
{
    // Raised before selecting, since selectionChanged reads it while the selection is being made.
    mSelectByPicView = true;
    QStandardItem* top = mModel->item(0);
    QStandardItem* current = year.isEmpty() ? nullptr : childWith(top, kYearKey, year);
    if (current) {
        mView->expand(mModel->indexFromItem(top));
        const std::pair<const char*, QString> parts[] = {{kMonthKey, month}, {kDayKey, day}};
        for (const auto& [key, value] : parts) {
            // An empty part is skipped, so a year and month without a day end on the month row.
            if (value.isEmpty() || !current->hasChildren())
                continue;
            QStandardItem* found = childWith(current, key, value);
            if (!found) {
                // A part that is given but not listed drops the whole request; the parent row is
                // not selected in its place.
                current = nullptr;
                break;
            }
            mView->expand(mModel->indexFromItem(current));
            current = found;
        }
    }
    if (!current) {
        // Left raised, the flag would swallow the user's next choice.
        mSelectByPicView = false;
        return;
    }
    if (selectRow(mView, mModel->indexFromItem(current)))
        mSelectByPicView = false;
}

int MemCardViewMgr::levelOf(const QModelIndex& index) const
{
    int level = -1;
    // Counts the steps to the root: top row 0, year 1, month 2, day 3, and -1 for an invalid
    // index.
    for (QModelIndex up = index; up.isValid(); up = up.parent())
        ++level;
    return level;
}

QVariantMap MemCardViewMgr::selectedItemInfo() const
{
    const QModelIndex index = mView->selectionModel()->currentIndex();
    const int level = levelOf(index);
    // The current index can outlast its selection, so it must also be selected. The top row, at
    // level 0, gives an empty map.
    if (level < 1 || level > 3 || !mView->selectionModel()->isSelected(index))
        return {};
    const QVariantMap row = info(index);
    QVariantMap result;
    const char* const keys[] = {kYearKey, kMonthKey, kDayKey};
    for (int i = 0; i < level; ++i)
        result.insert(QLatin1String(keys[i]), row.value(QLatin1String(keys[i])));
    return result;
}

void MemCardViewMgr::selectionChanged()
{
    if (mSelectByPicView) {
        mSelectByPicView = false;
        return;
    }
    const QVariantMap selected = selectedItemInfo();
    if (selected.isEmpty())
        return;
    NavigationTargets::current().memCardItemSelected(selected.value(QLatin1String(kYearKey)).toString(),
        selected.value(QLatin1String(kMonthKey)).toString(), selected.value(QLatin1String(kDayKey)).toString());
}
