#pragma once

// The history tree of the browser: the pictures read (by source), mailed or
// handed to other applications, grouped by type and date, from the history
// manager. Choosing a row makes the disk panel show those pictures; the
// delete row asks and clears the history. The sorted row list is also what
// the grid groups by. Main thread only.

#include "TreeSelection.h"

#include <QObject>
#include <QStandardItemModel>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

class MFPTreeView;

// Keys of the sorted list's row records.
inline constexpr char historyDataSourceTypeKey[] = "historyDataSourceTypeKey";
inline constexpr char historyDataSourceSourceKey[] = "historyDataSourceSourceKey";
inline constexpr char historyDataSourceDateKey[] = "historyDataSourceDateKey";
inline constexpr char fullDataSourceDateKey[] = "fullDataSourceDateKey";
inline constexpr char historyDataSourceChildrenKey[] = "historyDataSourceChildrenKey";

class HistoryViewMgr : public QObject {
    Q_OBJECT
    // The picture pane's sub-type that shows the history.
    static constexpr std::int32_t kHistorySubType = 2;

public:
    // Adds `path` under today's date with the history type and source keys
    // unless the history holds it already under any type; false when it was
    // not added.
    static bool addItem(const QString& path, const QString& type, const QString& source);
    // A picture renamed in the history view: the new path joins the history
    // under the old entry's type, source and date, and that row is selected
    // again. Nothing while the search results are the selected row.
    void renameHistoryName(const QString& oldPath, const QString& newPath);
    // Where `path` is in `container`: type, source (read type only) and the
    // entry's value under "date"; empty when it is not there.
    static QVariantMap getPathItemInfo(const QVariantMap& container, const QString& path);
    // The container as type rows, dates and files ordered by `dateOrder`
    // (1 newest first, anything else oldest first).
    static QVariantList sortedTypeItems(const QVariantMap& container, std::int64_t dateOrder);

    explicit HistoryViewMgr(MFPTreeView* view, QObject* parent = nullptr);
    ~HistoryViewMgr() override;
    static HistoryViewMgr* sharedViewMgr();

    QStandardItemModel& model() { return *mModel; }
    MFPTreeView* view() const { return mView; }

    // Reads the history again when asked (or never read) and returns the
    // sorted list.
    QVariantList sortedHistoryContainer(std::int64_t dateOrder, bool reload);
    // Empties the tree to its top row and drops a pending reselection.
    void initContent();
    // Shows `list` (a sorted list) in the tree; the selected row number is
    // kept when the new rows still have it.
    void setContent(const QVariantList& list);
    // After a rebuild that lost the selected row number: selects the top row.
    void reselectLastRow();
    // The selected row record: its type, its source and its day (a QDate
    // under "date"), each when present; empty for the top row, the search
    // row or no selection.
    QVariantMap selectedItemInfo() const;
    void addSearchResultRow();
    // A grid request: refused while the settle delay runs.
    void selectItemAtType(const QString& type, const QString& source, const QString& date);
    bool selectByPicView() const { return mSelection.selectByPicView(); }

private:
    void selectionChanged();
    void itemMouseClick();
    void clearRequired();

    MFPTreeView* mView;
    QStandardItemModel* mModel;
    QVariantMap mContainer;
    bool mContainerRead = false;
    std::int64_t mLastOrder = 0;
    TreeSelection mSelection;
    // The selected row number (rows as shown) before the last rebuild; -1 none.
    int mLastSelectedRow = -1;
    // The user's rows are being selected again: no choice to pass on.
    bool mReselecting = false;
};
