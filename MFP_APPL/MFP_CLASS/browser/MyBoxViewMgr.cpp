/*
 * Shows a tree of My Box with a date branch, a category branch and, once asked for, a search
 * result row. setContent builds the rows, and each row carries its own keys, which the other
 * methods read back through info to tell what kind of row it is. User choices pass from
 * selectionChanged to NavigationTargets, while selectItemAtDate and selectItemAtIDXCategoryID
 * select rows on request through mSelection. Dropped pictures go through MyBoxModel to
 * changeIndexRequired. The branches exist only after setContent; before that there is just the top
 * row, with the search row if it was added.
 */
#include "MyBoxViewMgr.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPIndexManager.h"
#include "MFPTreeView.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"
#include "Pasteboard.h"
#include "ShelfwrightWrapper.h"
#include "UserCategoryManager.h"
#include "Wiring.h"

#include <QItemSelectionModel>
#include <QMimeData>

using namespace NavigationRows;

namespace {

MyBoxViewMgr* gSharedMyBoxViewMgr = nullptr;
Wiring<MyBoxViewMgr> myBoxViewMgrWiring;
// Kept outside the manager and its model, so that initContent and setContent can put the search
// row back after clearing the model.
bool gMyBoxSearchResult = false;

// Position is the level less one: the key of level 1 is at 0.
const char* const kLevelKeys[] = {"kIndexOfIndexItemFirst", "kIndexOfIndexItemSecond", "kIndexOfIndexItemThird",
    "kIndexOfIndexItemFourth"};

QString myBoxText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// The code of a category row from its level numbers (missing ones 0, any
// -1 gives -1).
std::int32_t codeOf(const QVariantMap& row)
{
    std::int32_t numbers[4] = {0, 0, 0, 0};
    for (int level = 0; level < 4; ++level) {
        numbers[level] = row.value(QLatin1String(kLevelKeys[level]), 0).toInt();
        if (numbers[level] == -1)
            return -1;
    }
    return MFPIndexManager::categoryIDFromNodes(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Tells real category rows from the category root and the edit row, which have "kIndex" but no
// level number.
bool hasLevelNumber(const QVariantMap& row)
{
    for (const char* key : kLevelKeys) {
        if (row.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

// Drops reach the manager through the model.
class MyBoxModel : public QStandardItemModel {
public:
    explicit MyBoxModel(MyBoxViewMgr* manager) : QStandardItemModel(manager), mManager(manager) {}

    QStringList mimeTypes() const override { return {QString::fromLatin1(kMFPImageFilePasteboardType)}; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const override
    {
        // Only a category row without children takes a drop. A drop between two rows names their
        // parent, which has children and is therefore refused.
        return data && parent.isValid() && Pasteboard::imageFiles(*data).has_value()
            && MyBoxViewMgr::acceptsDropOn(info(parent)) && !itemFromIndex(parent)->hasChildren();
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override
    {
        if (!canDropMimeData(data, action, row, column, parent))
            return false;
        // Held here: a loop over the dereferenced call would read the list
        // after the optional holding it is gone.
        const std::optional<QList<Pasteboard::ImageFileItem>> items = Pasteboard::imageFiles(*data);
        QStringList paths;
        for (const Pasteboard::ImageFileItem& item : *items)
            paths << item.path;
        // No row is added to the model; the drop only asks for the pictures' category to change,
        // and counts as refused when no picture needs it.
        return mManager->changeIndexRequired(paths, info(parent));
    }

private:
    MyBoxViewMgr* mManager;
};

} // namespace

MyBoxViewMgr::MyBoxViewMgr(MFPTreeView* view, QObject* parent)
    : QObject(parent), mView(view), mModel(new MyBoxModel(this)), mSelection(view, mModel)
{
    if (!gSharedMyBoxViewMgr)
        gSharedMyBoxViewMgr = this;
    mView->setModel(mModel);
    mView->setDragDropMode(QAbstractItemView::DropOnly);
    mView->setAcceptDrops(true);
    // Needs the selection model that setModel has just given the view. Clearing the model later
    // keeps the same selection model, so one connection is enough.
    connect(mView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    initContent();
    // Only the shared manager is wired, and only once its model and first rows are in place.
    if (gSharedMyBoxViewMgr == this)
        myBoxViewMgrWiring.wire(*this);
}

void MyBoxViewMgr::setWiring(std::function<void(MyBoxViewMgr&)> wiring)
{
    myBoxViewMgrWiring.set(std::move(wiring), gSharedMyBoxViewMgr);
}

MyBoxViewMgr::~MyBoxViewMgr()
{
    if (gSharedMyBoxViewMgr == this)
        gSharedMyBoxViewMgr = nullptr;
}

MyBoxViewMgr* MyBoxViewMgr::sharedViewMgr()
{
    return gSharedMyBoxViewMgr;
}

std::int32_t MyBoxViewMgr::levelNumber(std::int32_t d, int level)
{
    // Two decimal digits per level below the first. For 1020304: first is 1, second is 102 - 100 =
    // 2, third is 10203 - 10200 = 3, and the fourth is 20304 - 300 - 20000 = 4.
    const std::int32_t first = d / 1000000;
    const std::int32_t second = d / 10000 - 100 * first;
    const std::int32_t third = d / 100 - 100 * (d / 10000);
    switch (level) {
    case 1:
        return first;
    case 2:
        return second;
    case 3:
        return third;
    case 4:
        return (d % 1000000) - 100 * third - 10000 * second;
    default:
        return 0;
    }
}

QStandardItem* MyBoxViewMgr::topRow() const
{
    return mModel->item(0);
}

QStandardItem* MyBoxViewMgr::dateRoot() const
{
    // Null until setContent has built the branch; the same holds for categoryRoot.
    return childWith(topRow(), "dateKey", QStringLiteral("date"));
}

QStandardItem* MyBoxViewMgr::categoryRoot() const
{
    return childWith(topRow(), "kIndex", QStringLiteral("index"));
}

QStandardItem* MyBoxViewMgr::searchResultRow() const
{
    // The search row is the second top-level row, so it must be appended after the top row.
    return mModel->rowCount() > 1 ? mModel->item(1) : nullptr;
}

bool MyBoxViewMgr::hasSearchResultPath()
{
    return gMyBoxSearchResult;
}

void MyBoxViewMgr::initContent()
{
    // Pending selection work is cancelled before the rows it may refer to are cleared.
    mSelection.settle().cancel();
    mDates.clear();
    // Empty until the disk panel gives the dates: the index is read then.
    mModel->clear();
    mModel->appendRow(makeRow(myBoxText("IDS_SUBVIEW_MSG_2"), treeIcon("TreeIconMybox"), {{QStringLiteral("top"), true}}));
    if (gMyBoxSearchResult)
        mModel->appendRow(makeSearchRow());
}

void MyBoxViewMgr::setContent(const QStringList& dates)
{
    // Kept so that categoriesChanged can rebuild the tree without asking for the dates again.
    mDates = dates;
    const QIcon icon = treeIcon("TreeIconMybox");
    mModel->clear();
    QStandardItem* top = makeRow(myBoxText("IDS_SUBVIEW_MSG_2"), icon, {{QStringLiteral("top"), true}});
    mModel->appendRow(top);
    QStandardItem* dates_ = makeRow(myBoxText("IDS_CATEGORY_MSG_19"), icon, {{QStringLiteral("dateKey"), QStringLiteral("date")}});
    top->appendRow(dates_);
    addDateRows(dates_, dates, icon);

    QStandardItem* categories = makeRow(myBoxText("IDS_CATEGORY_MSG_20"), icon,
        {{QStringLiteral("kIndex"), QStringLiteral("index")}, {QStringLiteral("indexKey"), QStringLiteral("index")}});
    top->appendRow(categories);
    QVariantList all;
    ShelfwrightWrapper::sharedShelfwrightWrapper().getAllIndex(&all, 13);
    for (const QVariant& entry : all) {
        const QVariantMap category = entry.toMap();
        const std::int32_t code = category.value(QLatin1String(kIndexOfIndexItem)).toInt();
        const QString name = category.value(QLatin1String(kFileNameOfIndexItem)).toString();
        // A code below 1000000 has no first level and gets no row.
        if (levelNumber(code, 1) == 0)
            continue;
        QStandardItem* current = categories;
        // The map grows by one number per level, so each row also carries the numbers of its
        // ancestors and codeOf needs only that one row.
        QVariantMap row {{QStringLiteral("kIndex"), QStringLiteral("index")}, {QStringLiteral("kFileNameOfIndexItem"), name}};
        for (int level = 1; level <= 4; ++level) {
            const std::int32_t number = levelNumber(code, level);
            // The first zero ends the path: 1020000 gives a row for 1 and, below it, one for 2.
            if (level > 1 && number == 0)
                break;
            row.insert(QLatin1String(kLevelKeys[level - 1]), number);
            QStandardItem* found = childWith(current, kLevelKeys[level - 1], number);
            if (!found) {
                // A parent not met before is created here under this entry's name, so parents must
                // come ahead of their children in the list for the names to be right.
                found = makeRow(name, icon, row);
                current->appendRow(found);
            }
            current = found;
        }
    }
    // The level number -1 makes codeOf return -1 for this row.
    categories->appendRow(makeRow(myBoxText("IDS_CATEGORY_MSG_4"), icon,
        {{QStringLiteral("kIndex"), QStringLiteral("index")}, {QStringLiteral("kFileNameOfIndexItem"), myBoxText("IDS_CATEGORY_MSG_4")},
            {QLatin1String(kLevelKeys[0]), -1}}));
    // This row stands for a command: "edit" makes selectionChanged open the category editor, and
    // acceptsDropOn refuses it.
    categories->appendRow(makeRow(myBoxText("IDS_CATEGORY_MSG_23"), treeIcon("TreeIconUsercat"),
        {{QStringLiteral("kIndex"), QStringLiteral("index")}, {QStringLiteral("kFileNameOfIndexItem"), myBoxText("IDS_CATEGORY_MSG_23")},
            {QStringLiteral("edit"), true}}));
    if (gMyBoxSearchResult)
        mModel->appendRow(makeSearchRow());
}

void MyBoxViewMgr::addSearchResultRow()
{
    gMyBoxSearchResult = true;
    // The row is appended once, however many times this is called.
    if (!searchResultRow())
        mModel->appendRow(makeSearchRow());
}

void MyBoxViewMgr::selectItemAtIDXCategoryID(const QString& code)
{
    if (!mSelection.beginRequest(code, gMyBoxSearchResult ? searchResultRow() : nullptr))
        return;
    const std::int32_t value = code.toInt();
    // A null code or a zero number becomes an empty variant, meaning no row is asked for at that
    // level.
    auto level = [&](int depth) {
        const std::int32_t number = MFPIndexManager::nodeIDAtDepth(value, depth);
        return code.isNull() || number == 0 ? QVariant() : QVariant(number);
    };
    // Only two levels are passed on, so a code with a third or fourth number asks for its
    // second-level row.
    mSelection.selectPath(topRow(), categoryRoot(), {{kLevelKeys[0], level(0)}, {kLevelKeys[1], level(1)}});
}

void MyBoxViewMgr::selectItemAtDate(const QString& year, const QString& month, const QString& day)
{
    if (!mSelection.beginRequest(year, gMyBoxSearchResult ? searchResultRow() : nullptr))
        return;
    mSelection.selectPath(topRow(), dateRoot(), {{kYearKey, year}, {kMonthKey, month}, {kDayKey, day}});
}

void MyBoxViewMgr::selectCategoryItem()
{
    mSelection.settle().cancel();
    // A null code leaves both levels empty, so the request is for the category root itself.
    selectItemAtIDXCategoryID(QString());
}

void MyBoxViewMgr::selectionChanged()
{
    // An invalid index means there is no choice of the user's to report.
    const QModelIndex index = mSelection.userChoice();
    if (!index.isValid())
        return;
    const QVariantMap row = info(index);
    NavigationTargets& panel = NavigationTargets::current();
    if (row.contains(QStringLiteral("kIndex"))) {
        if (row.contains(QStringLiteral("edit"))) {
            mSelection.settle().cancel();
            // The dialog is modal, so it is opened after a delay and not from within the selection
            // signal.
            Timer::singleShot(SettleSelection::kDelayMs, this, [this] { itemMouseClick(); });
            return;
        }
        const std::int32_t first = row.value(QLatin1String(kLevelKeys[0]), 0).toInt();
        // The third and fourth numbers are sent as 0, so a row at those levels reports its
        // second-level category. The first number -1 is sent as the code itself.
        const std::int32_t code = first == -1
            ? -1
            : MFPIndexManager::categoryIDFromNodes(first, row.value(QLatin1String(kLevelKeys[1]), 0).toInt(), 0, 0);
        panel.myBoxItemSelectedByIDXCategory(code);
    } else if (!row.contains(QStringLiteral("top"))) {
        // Counts the row and its ancestors, less one: the date root is 1, a year 2, a month 3 and
        // a day 4. The date root has no year and sends three empty strings.
        int level = 0;
        for (QModelIndex up = index; up.isValid(); up = up.parent())
            ++level;
        --level;
        const QString year = row.value(QLatin1String(kYearKey)).toString();
        if (level <= 2)
            panel.myBoxItemSelected(year, QString(), QString());
        else if (level == 3)
            panel.myBoxItemSelected(year, row.value(QLatin1String(kMonthKey)).toString(), QString());
        else if (level == 4)
            panel.myBoxItemSelected(year, row.value(QLatin1String(kMonthKey)).toString(), row.value(QLatin1String(kDayKey)).toString());
    }
}

void MyBoxViewMgr::itemMouseClick()
{
    // Checked again because the selection can have moved during the delay.
    if (!info(mView->selectionModel()->currentIndex()).contains(QStringLiteral("edit")))
        return;
    UserCategoryManager& editor = UserCategoryManager::sharedUserCategoryManager();
    editor.initPanel();
    const int answer = DialogService::shared().runModal(editor);
    editor.hide();
    if (answer == 1) {
        // The tree is rebuilt before the signal goes out, so its receivers find the new categories
        // in place.
        categoriesChanged();
        emit categoriesEdited(editor.updateFiles());
    } else {
        // The selection leaves the edit row; while that row stayed selected, clicking it again
        // would change nothing and so not open the editor.
        selectCategoryItem();
    }
}

void MyBoxViewMgr::categoriesChanged()
{
    // Never filled yet: the disk panel's dates come first.
    if (!categoryRoot())
        return;
    // Copied before setContent, which clears the model and with it the row that is current now.
    const QVariantMap selected = info(mView->selectionModel()->currentIndex());
    setContent(mDates);
    // The row chosen before comes back as the grid's choice would, without
    // telling the panel again; the edit row gives the category root.
    if (selected.contains(QStringLiteral("kIndex")))
        selectItemAtIDXCategoryID(QString::number(hasLevelNumber(selected) ? codeOf(selected) : 0));
    else if (selected.contains(QLatin1String(kYearKey)))
        selectItemAtDate(selected.value(QLatin1String(kYearKey)).toString(), selected.value(QLatin1String(kMonthKey)).toString(),
            selected.value(QLatin1String(kDayKey)).toString());
}

bool MyBoxViewMgr::acceptsDropOn(const QVariantMap& row)
{
    if (row.contains(QStringLiteral("dateKey")) || row.contains(QLatin1String(kYearKey)) || row.contains(QStringLiteral("edit")))
        return false;
    // This refuses the top row, the search row and the category root, as none has a level number.
    if (!row.contains(QStringLiteral("kIndex")) || !hasLevelNumber(row))
        return false;
    // One category is closed to drops by its code; levelNumber gives 9 for its first level and 0
    // for the rest.
    return codeOf(row) != 9000000;
}

bool MyBoxViewMgr::changeIndexRequired(const QStringList& paths, const QVariantMap& row)
{
    // All four levels count here, unlike in selectionChanged. A row without level numbers gives
    // -1, as does a level number of -1.
    const std::int32_t target = hasLevelNumber(row) ? codeOf(row) : -1;
    QStringList changed;
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        // Set afresh for each path, so a picture for which the search writes no code counts as
        // unclassified and not as the one before it.
        IndexCode code = kUnclassifiedIndex;
        index.easySearchImage(path, &code);
        if (code != target)
            changed << path;
    }
    // With three pictures of which two already have the target code, only the third is sent on;
    // when none is left, the panel is not called and false makes the drop fail.
    if (changed.isEmpty())
        return false;
    NavigationTargets::current().changeImagesOfIDXCategory(changed, target);
    return true;
}
