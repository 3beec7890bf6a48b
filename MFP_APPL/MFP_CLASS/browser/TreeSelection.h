#pragma once

// The selection side shared by the My Box and History trees: the grid asks
// for the row of its current picture (refused while the settle delay runs,
// and selected without telling the disk panel again), and the user's own
// choices are told to the panel. Main thread only.

#include "SettleSelection.h"

#include <QModelIndex>
#include <QVariant>

#include <initializer_list>

class MFPTreeView;
class QStandardItem;
class QStandardItemModel;

class TreeSelection {
public:
    // One level of a grid request: the child row whose information has
    // `key` equal to `value`.
    struct Step {
        const char* key;
        QVariant value;
        // Passed over when the value is null or empty.
        bool optional = true;
        // Passed over when the row reached so far has no children.
        bool onlyBelowParents = true;
    };

    TreeSelection(MFPTreeView* view, QStandardItemModel* model);

    // Starts a grid request naming `key` (null: no row in particular): false
    // when it ends here, refused during the settle delay or given the search
    // row (`searchRow`, null when there is none) for the search key.
    bool beginRequest(const QString& key, QStandardItem* searchRow);
    // Opens `top` and walks down from `start` (below it) through `steps`,
    // opening each row passed, and selects the row reached; a missing start
    // or a step that matches no row selects nothing.
    void selectPath(QStandardItem* top, QStandardItem* start, std::initializer_list<Step> steps);
    void select(QStandardItem* target);

    // The row the user chose, for a selection change; invalid when there is
    // nothing to tell the panel (no row, a grid request's row, or the search
    // row, whose tab is shown here).
    QModelIndex userChoice();

    SettleSelection& settle() { return mSettle; }
    bool selectByPicView() const { return mSelectByPicView; }

private:
    MFPTreeView* mView;
    QStandardItemModel* mModel;
    SettleSelection mSettle;
    bool mSelectByPicView = false;
};
