/*
 * Shows the history as a tree of types, sources and dates, and turns a chosen row into a request
 * to the current panel. The nested maps of HistoryManager are copied to mContainer,
 * sortedTypeItems turns them into nested lists of row maps, and setContent builds the tree items
 * from those. Each rebuild deletes the old items, so the selection is carried over by row number,
 * or found again by type, source and date. mReselecting is set while code restores a selection, so
 * that selectionChanged does not take it for a choice by the user.
 */
#include "HistoryViewMgr.h"

#include "AlertService.h"
#include "DiskPanelRules.h"
#include "HistoryManager.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"
#include "mfpUtil.h"

#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>

#include <algorithm>

using namespace NavigationRows;

namespace {

HistoryViewMgr* gSharedHistoryViewMgr = nullptr;
// Shared by all managers and kept across rebuilds: once it is set, setContent appends the search
// row again each time.
bool gHistorySearchResult = false;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Turns a map of date to (path to entry date) into one row per date. Dates sort as text, and the
// paths of a date by their entry date; order 1 reverses both. With a at 09:00 and b at 10:00 on
// one day, order 1 gives b, a, and any other order a, b.
QVariantList dateRows(const QVariantMap& dates, const QString& type, const QString& source, bool underSource,
    std::int64_t order)
{
    QStringList keys = dates.keys();
    std::sort(keys.begin(), keys.end());
    if (order == 1)
        std::reverse(keys.begin(), keys.end());
    QVariantList rows;
    for (const QString& date : keys) {
        const QVariantMap files = dates.value(date).toMap();
        if (files.isEmpty())
            continue;
        QStringList paths = files.keys();
        std::stable_sort(paths.begin(), paths.end(),
            [&](const QString& a, const QString& b) { return files.value(a).toString() < files.value(b).toString(); });
        if (order == 1)
            std::reverse(paths.begin(), paths.end());
        // Kept parallel to paths: the entry date at position i belongs to the path at position i,
        // so both lists must be built after the sorting.
        QVariantList values;
        for (const QString& path : paths)
            values << files.value(path);
        QVariantMap row {{key(historyDataSourceTypeKey), type}, {key(historyDataSourceDateKey), date},
            {key(fullDataSourceDateKey), values}, {key(historyDataSourceChildrenKey), QVariant(paths)}};
        // Only rows below a source carry the source key. setContent and selectedItemInfo go by
        // whether a key is there, not by whether its value is empty.
        if (underSource)
            row.insert(key(historyDataSourceSourceKey), source);
        rows << row;
    }
    return rows;
}

QString typeText(const QString& type)
{
    if (type == readHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_1"));
    if (type == mailHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_2"));
    if (type == sendAppHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_3"));
    if (type == deleteHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_10"));
    // An unknown type gets an empty label, whereas sourceText shows an unknown source under its
    // own name.
    return QString();
}

QString sourceText(const QString& source)
{
    if (source == scanHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_4"));
    if (source == memcardHistoryKey)
        return LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_5"));
    return source;
}

QString dateText(const QString& dateKey)
{
    // A key that is not a date in the expected format is shown as it stands.
    const QDate date = QDate::fromString(dateKey, historyDateFormat);
    if (!date.isValid())
        return dateKey;
    return mfp_Util_MakeDateString(QString::number(date.year()), QString::number(date.month()), QString::number(date.day()));
}

} // namespace

bool HistoryViewMgr::addItem(const QString& path, const QString& type, const QString& source)
{
    HistoryManager& history = HistoryManager::historyManager();
    // Loaded before the lookup, so that a path already in the stored history is found. Such a path
    // is refused whatever type it is listed under.
    history.loadHistory();
    if (!getPathItemInfo(history.historyContainer(), path).isEmpty())
        return false;
    return history.addItem(path, type, source);
}

// Finds the entry of a path by walking the container in type order; the first match wins, and an
// empty map means there is none. Both sides are brought to composed Unicode form, so an accented
// letter stored as one code point matches the same letter typed as two.
QVariantMap HistoryViewMgr::getPathItemInfo(const QVariantMap& container, const QString& rawPath)
{
    const QString path = rawPath.normalized(QString::NormalizationForm_C);
    auto search = [&](const QVariantMap& dates, const QString& type, const QString& source) -> QVariantMap {
        for (auto date = dates.begin(); date != dates.end(); ++date) {
            const QVariantMap files = date.value().toMap();
            for (auto file = files.begin(); file != files.end(); ++file) {
                if (file.key().normalized(QString::NormalizationForm_C) == path) {
                    QVariantMap found {{key(historyDataSourceTypeKey), type}, {QStringLiteral("date"), file.value()}};
                    // A null source marks a type without a source level, and the key is then left
                    // out. An empty but non-null source is still reported.
                    if (!source.isNull())
                        found.insert(key(historyDataSourceSourceKey), source);
                    return found;
                }
            }
        }
        return {};
    };
    for (const QString& type : HistoryManager::historyManager().typeOrder()) {
        const QVariantMap entry = container.value(type).toMap();
        // The read type has one level more than the others: source, date, path instead of date,
        // path.
        if (type == readHistoryKey) {
            for (auto source = entry.begin(); source != entry.end(); ++source) {
                const QVariantMap found = search(source.value().toMap(), type, source.key());
                if (!found.isEmpty())
                    return found;
            }
        } else {
            const QVariantMap found = search(entry, type, QString());
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// Builds the type rows in the manager's order. A type or source missing from the container still
// gets a row, without children, while one that is present but holds no files is left out.
QVariantList HistoryViewMgr::sortedTypeItems(const QVariantMap& container, std::int64_t order)
{
    HistoryManager& history = HistoryManager::historyManager();
    QVariantList types;
    for (const QString& type : history.typeOrder()) {
        QVariantMap row {{key(historyDataSourceTypeKey), type}};
        const bool present = container.contains(type);
        QVariantList children;
        if (type == readHistoryKey) {
            const QVariantMap sources = container.value(type).toMap();
            for (const QString& source : history.sourceOrder()) {
                QVariantMap sourceRow {{key(historyDataSourceTypeKey), type}, {key(historyDataSourceSourceKey), source}};
                if (sources.contains(source)) {
                    const QVariantList dates = dateRows(sources.value(source).toMap(), type, source, true, order);
                    // The source is in the container but all its dates are empty, so it gets no
                    // row; a source that is absent skips this test and is added below.
                    if (dates.isEmpty())
                        continue;
                    sourceRow.insert(key(historyDataSourceChildrenKey), dates);
                }
                children << sourceRow;
            }
        } else if (present) {
            children = dateRows(container.value(type).toMap(), type, QString(), false, order);
        }
        if (present && children.isEmpty())
            continue;
        if (!children.isEmpty())
            row.insert(key(historyDataSourceChildrenKey), children);
        types << row;
    }
    return types;
}

HistoryViewMgr::HistoryViewMgr(MFPTreeView* view, QObject* parent)
    : QObject(parent), mView(view), mModel(new QStandardItemModel(this)), mSelection(view, mModel)
{
    // The first manager made becomes the shared one; later ones leave it in place, and the
    // destructor clears the pointer only for its owner.
    if (!gSharedHistoryViewMgr)
        gSharedHistoryViewMgr = this;
    // Must come before the connection to the selection model below, because setModel gives the
    // view a new selection model.
    mView->setModel(mModel);
    mView->setTreeMenu(MFPTreeView::makeHistoryMenu(mView));
    connect(mView, &MFPTreeView::menuCommand, this, [this](int tag) {
        if (tag == MFPTreeView::kRefreshTag)
            setContent(sortedHistoryContainer(mLastOrder, true));
    });
    connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    setContent({});
}

HistoryViewMgr::~HistoryViewMgr()
{
    if (gSharedHistoryViewMgr == this)
        gSharedHistoryViewMgr = nullptr;
}

HistoryViewMgr* HistoryViewMgr::sharedViewMgr()
{
    return gSharedHistoryViewMgr;
}

// Reads the history on the first call or when asked to reload, and otherwise sorts the copy
// already held. The order is remembered for the refresh command and for the rebuilds after a
// rename or a clear.
QVariantList HistoryViewMgr::sortedHistoryContainer(std::int64_t dateOrder, bool reload)
{
    if (reload || !mContainerRead) {
        HistoryManager::historyManager().loadHistory();
        mContainer = HistoryManager::historyManager().historyContainer();
        mContainerRead = true;
    }
    mLastOrder = dateOrder;
    return sortedTypeItems(mContainer, dateOrder);
}

namespace {

// Rows as the tree shows them, from the top: the number of `target`, -1 when
// it is not shown.
int shownRowNumber(const QTreeView& view, const QModelIndex& target)
{
    if (!target.isValid())
        return -1;
    int number = 0;
    // indexBelow visits only rows whose parents are expanded. With the top row expanded and its
    // children collapsed, the top is 0, the first type 1 and the second type 2.
    for (QModelIndex row = view.model()->index(0, 0); row.isValid(); row = view.indexBelow(row), ++number) {
        if (row == target)
            return number;
    }
    return -1;
}

// The inverse of shownRowNumber: steps down `number` rows from the top. A negative number, or one
// past the last shown row, gives an invalid index.
QModelIndex shownRow(const QTreeView& view, int number)
{
    QModelIndex row = number >= 0 ? view.model()->index(0, 0) : QModelIndex();
    for (; row.isValid() && number > 0; --number)
        row = view.indexBelow(row);
    return row;
}

} // namespace

void HistoryViewMgr::initContent()
{
    // Cancelled first, since setContent deletes the items that the selection works on.
    mSelection.settle().cancel();
    setContent({});
}

// Falls back to the top row when the row number noted by setContent no longer exists, for example
// number 7 in a tree that now shows 4 rows. A number of -1 means that nothing was selected, and
// then nothing happens.
void HistoryViewMgr::reselectLastRow()
{
    if (mLastSelectedRow < 0 || shownRow(*mView, mLastSelectedRow).isValid())
        return;
    mLastSelectedRow = -1;
    const QScopedValueRollback quiet(mReselecting, true);
    mView->selectionModel()->setCurrentIndex(mModel->index(0, 0), QItemSelectionModel::ClearAndSelect);
}

QVariantMap HistoryViewMgr::selectedItemInfo() const
{
    const QModelIndex index = mView->selectionModel()->currentIndex();
    // The current row can differ from the selected one, for instance after a deselection, so being
    // current is not enough.
    if (!mView->selectionModel()->isSelected(index))
        return {};
    const QVariantMap row = info(index);
    QVariantMap result;
    for (const char* name : {historyDataSourceTypeKey, historyDataSourceSourceKey}) {
        if (row.contains(key(name)))
            result.insert(key(name), row.value(key(name)));
    }
    // Here "date" holds a QDate made from the row's date key, unlike the result of
    // getPathItemInfo, where "date" is the stored entry date as text.
    if (row.contains(key(historyDataSourceDateKey)))
        result.insert(QStringLiteral("date"),
            QDate::fromString(row.value(key(historyDataSourceDateKey)).toString(), historyDateFormat));
    return result;
}

// Rebuilds the whole tree from the rows of sortedTypeItems: the top row, the types and their
// descendants below it, then the search row if there is one. An empty list leaves just the top row
// and that search row.
void HistoryViewMgr::setContent(const QVariantList& list)
{
    const QIcon icon = treeIcon("TreeIconRecentFile");
    const QModelIndex selected = mView->selectionModel()->currentIndex();
    // Taken before the model is cleared, because clearing makes the index invalid; the plain row
    // number survives.
    mLastSelectedRow = mView->selectionModel()->isSelected(selected) ? shownRowNumber(*mView, selected) : -1;
    mModel->clear();
    QStandardItem* top = makeRow(LocalizedString(QStringLiteral("IDS_SUBVIEW_MSG_4")), icon, {{QStringLiteral("top"), true}});
    mModel->appendRow(top);
    // A std::function rather than auto, so that the lambda can call itself for the next level.
    std::function<void(QStandardItem*, const QVariantList&)> add = [&](QStandardItem* parent, const QVariantList& rows) {
        for (const QVariant& value : rows) {
            QVariantMap row = value.toMap();
            const QString type = row.value(key(historyDataSourceTypeKey)).toString();
            QString text;
            QIcon rowIcon = icon;
            if (row.contains(key(historyDataSourceDateKey))) {
                text = dateText(row.value(key(historyDataSourceDateKey)).toString());
            } else if (row.contains(key(historyDataSourceSourceKey))) {
                text = sourceText(row.value(key(historyDataSourceSourceKey)).toString());
            } else {
                text = typeText(type);
                if (type == deleteHistoryKey)
                    rowIcon = treeIcon("Delete");
            }
            const QVariantList children = row.value(key(historyDataSourceChildrenKey)).toList();
            const bool dateRow = row.contains(key(historyDataSourceDateKey));
            QVariantMap shown = row;
            shown.remove(key(historyDataSourceChildrenKey));
            // The child list is not stored in the item; this flag keeps what selectionChanged
            // needs to know, whether there was anything below the row.
            shown.insert(QStringLiteral("hasChildren"), !children.isEmpty());
            QStandardItem* item = makeRow(text, rowIcon, shown);
            parent->appendRow(item);
            // The children of a date row are file paths, not row maps, so the tree ends at the
            // dates.
            if (!dateRow)
                add(item, children);
        }
    };
    add(top, list);
    if (gHistorySearchResult)
        mModel->appendRow(makeSearchRow());
    // The reload keeps the row number, as long as the new rows reach it.
    if (const QModelIndex again = shownRow(*mView, mLastSelectedRow); again.isValid()) {
        const QScopedValueRollback quiet(mReselecting, true);
        mView->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
    }
}

void HistoryViewMgr::addSearchResultRow()
{
    gHistorySearchResult = true;
    // The top row is row 0 and the search row is row 1, so a count of 2 means it is already there
    // and a repeated call adds nothing.
    if (mModel->rowCount() < 2)
        mModel->appendRow(makeSearchRow());
}

// Records the new path under the type, source and entry date of the old one, then rebuilds the
// tree and selects the date row the entry belongs to. A path that is not in the history changes
// nothing.
void HistoryViewMgr::renameHistoryName(const QString& oldPath, const QString& newPath)
{
    HistoryManager& history = HistoryManager::historyManager();
    const QVariantMap old = getPathItemInfo(history.historyContainer(), oldPath);
    if (old.isEmpty())
        return;
    const QModelIndex current = mView->selectionModel()->currentIndex();
    // With the search row selected the method ends here, and neither the history nor the tree
    // changes.
    if (gHistorySearchResult && current.isValid() && current == mModel->index(1, 0)
        && mView->selectionModel()->isSelected(current))
        return;
    const QString type = old.value(key(historyDataSourceTypeKey)).toString();
    const QString source = old.value(key(historyDataSourceSourceKey)).toString();
    const QString entryDate = old.value(QStringLiteral("date")).toString();
    history.addItem(newPath, type, source, entryDate);
    mContainer = history.historyContainer();
    setContent(DiskPanelRules::checkHistoryContainer(sortedTypeItems(mContainer, mLastOrder), gMFPGlobal.numMemCards));
    // The entry date is stored in another format than the keys of the date rows, so it is parsed
    // and its day written again in the key format.
    const QDate day = QDateTime::fromString(entryDate, historyEntryDateFormat).date();
    selectItemAtType(type, source, day.toString(historyDateFormat));
}

// Walks down from the top row by type, source and date. Only the read type has a source level, so
// for the others a null value is passed in its place.
void HistoryViewMgr::selectItemAtType(const QString& type, const QString& source, const QString& date)
{
    if (!mSelection.beginRequest(type, gHistorySearchResult ? mModel->item(1) : nullptr))
        return;
    QStandardItem* top = mModel->item(0);
    mSelection.selectPath(top, top,
        {{historyDataSourceTypeKey, type, false, false},
            {historyDataSourceSourceKey, type == QLatin1String(readHistoryKey) ? QVariant(source) : QVariant(), true, false},
            {historyDataSourceDateKey, date}});
}

// Passes the user's choice on to the panel: the top row asks for the whole history with three
// empty strings, a lower row for its type, source and date.
void HistoryViewMgr::selectionChanged()
{
    if (mReselecting)
        return;
    const QModelIndex index = mSelection.userChoice();
    if (!index.isValid())
        return;
    const QVariantMap row = info(index);
    NavigationTargets& panel = NavigationTargets::current();
    if (row.contains(QStringLiteral("top"))) {
        // If the history is already shown, choosing the top row asks for nothing again.
        if (panel.browserSubType() != kHistorySubType)
            panel.historyItemSelected(QString(), QString(), QString());
        return;
    }
    const QString type = row.value(key(historyDataSourceTypeKey)).toString();
    if (type == deleteHistoryKey) {
        // The delete row acts as a command, not as a place to show. It runs after a delay, and
        // itemMouseClick then checks that the row is still the current one.
        Timer::singleShot(SettleSelection::kDelayMs, this, [this] { itemMouseClick(); });
        return;
    }
    const QString date = row.value(key(historyDataSourceDateKey)).toString();
    // A type or source row with nothing below it sends no request. A date row passes, as dateRows
    // makes none without files.
    if (date.isEmpty() && !row.value(QStringLiteral("hasChildren")).toBool())
        return;
    panel.historyItemSelected(type, row.value(key(historyDataSourceSourceKey)).toString(), date);
}

void HistoryViewMgr::itemMouseClick()
{
    if (info(mView->selectionModel()->currentIndex()).value(key(historyDataSourceTypeKey)).toString() != deleteHistoryKey)
        return;
    clearRequired();
    mSelection.settle().cancel();
    // Whether or not the history was cleared, the selection goes back to the top row, so the
    // delete row can be chosen again. The item is fetched only now because clearing rebuilds the
    // model.
    mSelection.select(mModel->item(0));
}

// Asks before clearing the history. It works on what the panel shows, so the history view is
// brought up first if another one is open.
void HistoryViewMgr::clearRequired()
{
    auto alert = [this](const char* key, AlertType type, std::initializer_list<const char*> buttons) {
        AlertRequest request;
        request.messageKey = QString::fromLatin1(key);
        request.messageText = LocalizedString(request.messageKey);
        request.informativeText = QStringLiteral(" ");
        request.alertType = type;
        for (const char* button : buttons)
            request.buttons << LocalizedString(QString::fromLatin1(button));
        request.parent = mView ? mView->window() : nullptr;
        return AlertService::shared().runAlert(request);
    };
    NavigationTargets& panel = NavigationTargets::current();
    // Another sub-view is shown: the grid is asked for the whole history
    // first, and the tree keeps the rows the user chose.
    if (panel.browserSubType() != kHistorySubType) {
        // Persistent indexes follow their rows if the model changes during the panel's request;
        // those whose rows are gone turn invalid and are skipped below.
        QList<QPersistentModelIndex> kept;
        for (const QModelIndex& row : mView->selectionModel()->selectedRows())
            kept.append(row);
        panel.historyItemSelected(QString(), QString(), QString());
        const QScopedValueRollback quiet(mReselecting, true);
        QItemSelection again;
        for (const QPersistentModelIndex& row : kept) {
            if (row.isValid())
                again.select(row, row);
        }
        mView->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // An empty grid has nothing to clear.
    if (!panel.currentViewHasPictures()) {
        alert("IDS_TESRX_MSG_130", 0, {"IDS_COMMON_OK"});
        return;
    }
    // Only the answer 0 goes on to clear; any other leaves history and tree as they are.
    if (alert("IDS_TESRX_MSG_129", 1, {"IDS_TESRX_MSG_17", "IDS_TESRX_MSG_18"}) != 0)
        return;
    HistoryManager::historyManager().clearHistory();
    // The copy is taken again after the clearing, since the rows are built from mContainer; the
    // panel is refreshed last, when the tree already shows the new state.
    mContainer = HistoryManager::historyManager().historyContainer();
    setContent(DiskPanelRules::checkHistoryContainer(sortedTypeItems(mContainer, mLastOrder), gMFPGlobal.numMemCards));
    panel.executeView();
}
