/*
 * Moves a tree's current row for the grid and reports the user's own choices, keeping the two
 * apart with one flag. beginRequest() raises mSelectByPicView, selectPath() or select() then moves
 * the row, and userChoice() answers a change made under the flag with an invalid index and lowers
 * it.
 */
#include "TreeSelection.h"

#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

using namespace NavigationRows;

TreeSelection::TreeSelection(MFPTreeView* view, QStandardItemModel* model)
    : mView(view), mModel(model), mSettle([view](const QModelIndex& row) {
          view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
      })
{
}

bool TreeSelection::beginRequest(const QString& key, QStandardItem* searchRow)
{
    if (mSettle.prohibitsSelection()) {
        // Left raised after a refusal, the flag would make userChoice() swallow the user's next
        // choice.
        mSelectByPicView = false;
        return false;
    }
    const bool search = key == QLatin1String("MFPsearchResultPath");
    if (!key.isNull() && !search)
        mSelectByPicView = true;
    if (search && searchRow) {
        select(searchRow);
        return false;
    }
    return true;
}

void TreeSelection::selectPath(QStandardItem* top, QStandardItem* start, std::initializer_list<Step> steps)
{
    if (!start) {
        select(nullptr);
        return;
    }
    mView->expand(mModel->indexFromItem(top));
    QStandardItem* current = start;
    for (const Step& step : steps) {
        // With year 2024, an empty month and day 5, the optional month is skipped and the day is
        // sought directly below the year. An empty value in a required step counts as not found.
        const bool empty = step.value.isNull() || step.value.toString().isEmpty();
        if ((step.optional && empty) || (step.onlyBelowParents && !current->hasChildren()))
            continue;
        QStandardItem* found = empty ? nullptr : childWith(current, step.key, step.value);
        if (!found) {
            select(nullptr);
            return;
        }
        mView->expand(mModel->indexFromItem(current));
        current = found;
    }
    select(current);
}

void TreeSelection::select(QStandardItem* target)
{
    if (!target) {
        // No row moves here, so no selection change would lower the flag.
        mSelectByPicView = false;
        return;
    }
    if (selectRow(mView, mModel->indexFromItem(target)))
        mSelectByPicView = false;
}

QModelIndex TreeSelection::userChoice()
{
    const QModelIndex index = mView->selectionModel()->currentIndex();
    if (index.isValid() && mView->isVisible())
        mSettle.selectionChanged(index);
    if (mSelectByPicView) {
        mSelectByPicView = false;
        return {};
    }
    if (!index.isValid())
        return {};
    if (info(index).contains(QStringLiteral("search"))) {
        NavigationTargets::current().changeBrowserTab(3);
        return {};
    }
    return index;
}
