/*
 * Runs a dialog in which the user adds, renames and removes image index categories on a working
 * copy, and writes the changes to the index only when OK is pressed. initPanel must run before
 * each showing: it loads the rows and resets the result, while done empties the lists again. Rows
 * are shared pointers, so the visible list and the pending add and rename lists refer to the same
 * objects. Adding and renaming share one name sheet, and _isRenameMode tells its OK handler which
 * of the two to carry out. okAct then replays the pending lists in the order rename, remove, add.
 */
#include "UserCategoryManager.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPAlertPanel.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "SharedSlot.h"
#include "mfpAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// constinit guarantees initialization at compile time, so the slot is valid before any dynamic
// initializer runs.
constinit SharedSlot<UserCategoryManager> sharedUserCategoryManagerSlot;

QString categoryText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028);
}

} // namespace

MFPAddCategoryTextField::MFPAddCategoryTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("MFPAddCategoryTextField"));
    // textChanged also fires for setText, so names put in by the program are cleaned like typed or
    // pasted ones.
    connect(this, &QLineEdit::textChanged, this, [this] { checkStringWithNotif(); });
}

// Removes line breaks and restores the cursor, which setText moves to the end. With "ab", a break
// and "cd" and the cursor at 5, one character is removed and the cursor lands at 4, the end of
// "abcd".
void MFPAddCategoryTextField::checkStringWithNotif()
{
    const QString before = text();
    QString after = before;
    after.removeIf(isLineBreak);
    const qsizetype removed = before.size() - after.size();
    // This return also ends the recursion: setText below emits textChanged again, and the nested
    // call finds nothing to remove.
    if (removed == 0)
        return;
    // Selection and cursor are read before setText, which clears them. selectionStart is -1
    // without a selection, hence the fallback to the cursor position.
    const qsizetype length = selectionLength();
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    // All removed breaks are subtracted, even those behind the cursor, so the result can fall
    // below zero: start 0 with one break gives -1, clamped to 0.
    const qsizetype caret = std::clamp<qsizetype>(start - removed, 0, after.size());
    setText(after);
    if (length > 0)
        setSelection(int(caret), int(std::min<qsizetype>(length, after.size() - caret)));
    else
        setCursorPosition(int(caret));
}

UserCategoryManager& UserCategoryManager::sharedUserCategoryManager()
{
    MFPIndexManager::sharedMFPIndexManager();
    return sharedUserCategoryManagerSlot.get();
}

void UserCategoryManager::setSharedForTest(std::unique_ptr<UserCategoryManager> editor)
{
    sharedUserCategoryManagerSlot.set(std::move(editor));
}

void UserCategoryManager::releaseShared()
{
    sharedUserCategoryManagerSlot.reset();
}

// Builds the main dialog and, as its child, the name sheet that is reused for each add and rename.
// No categories are loaded here, so the closing reloadData shows an empty list and disables the
// remove button.
UserCategoryManager::UserCategoryManager(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UserCategoryManager"));
    setWindowTitle(categoryText("IDS_CATEGORY_MSG_23"));
    auto* layout = new QVBoxLayout(this);
    oTitle = new QLabel(categoryText("IDS_CATEGORY_MSG_24"), this);
    oTitle->setWordWrap(true);
    layout->addWidget(oTitle);
    oCategoryList = new QListWidget(this);
    oCategoryList->setObjectName(QStringLiteral("oCategoryList"));
    oCategoryList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are not edited in place; they change only through the name sheet, where addOkAct
    // checks them.
    oCategoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(oCategoryList, 1);
    auto* edits = new QHBoxLayout;
    oRemoveBtn = new QPushButton(categoryText("IDS_CATEGORY_MSG_25"), this);
    oRemoveBtn->setToolTip(categoryText("IDS_CATEGORY_MSG_43"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Return could trigger
    // this one while it has the focus.
    oRemoveBtn->setAutoDefault(false);
    oOpenAddPanelBtn = new QPushButton(categoryText("IDS_CATEGORY_MSG_26"), this);
    oOpenAddPanelBtn->setToolTip(categoryText("IDS_CATEGORY_MSG_44"));
    oOpenAddPanelBtn->setAutoDefault(false);
    edits->addWidget(oRemoveBtn);
    edits->addWidget(oOpenAddPanelBtn);
    edits->addStretch();
    layout->addLayout(edits);
    addDialogButtonRow(this, layout, categoryText("IDS_CATEGORY_MSG_27"), categoryText("IDS_CATEGORY_MSG_28"), [this] { okAct(); },
        [this] { reject(); }, &oOkBtn, &oCancelBtn);
    connect(oRemoveBtn, &QPushButton::clicked, this, [this] { removeCategoryAct(); });
    connect(oOpenAddPanelBtn, &QPushButton::clicked, this, [this] { openAddPanelAct(); });
    connect(oCategoryList, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { renameCategoryAction(oCategoryList->row(item)); });
    resize(360, 400);

    oAddPanel = new QDialog(this);
    oAddPanel->setObjectName(QStringLiteral("oAddPanel"));
    oAddPanel->setWindowModality(Qt::WindowModal);
    auto* sheet = new QVBoxLayout(oAddPanel);
    oAddTitle = new QLabel(oAddPanel);
    sheet->addWidget(oAddTitle);
    oAddInputField = new MFPAddCategoryTextField(oAddPanel);
    sheet->addWidget(oAddInputField);
    addDialogButtonRow(oAddPanel, sheet, categoryText("IDS_CATEGORY_MSG_27"), categoryText("IDS_CATEGORY_MSG_28"),
        [this] { addOkAct(); }, [this] { addCancelAct(); }, &oAddOkBtn, &oAddCancelBtn);
    oAddPanel->resize(320, oAddPanel->sizeHint().height());
    reloadData();
}

UserCategoryManager::~UserCategoryManager() = default;

void UserCategoryManager::initPanel()
{
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kEditCustomCategories), 1);
    // done reports _result, so it must be false again before each run; otherwise a cancel after an
    // earlier OK would count as OK.
    _result = false;
    initCategoryList();
}

// Measures width, not characters: ASCII counts 1 and any other UTF-16 unit 2. "abc" gives 3, "ab"
// with one kanji gives 4, and a character stored as a surrogate pair gives 4.
int UserCategoryManager::checkFileNameLength(const QString& name)
{
    int width = 0;
    for (const QChar c : name)
        width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

QStringList UserCategoryManager::categoryNames() const
{
    QStringList names;
    for (const Row& row : _categoryItemList)
        names << row->name;
    return names;
}

// Drops all pending edits and reads the categories afresh. Rows loaded here carry an index code;
// rows added later have none, and the other methods tell the two apart by that.
void UserCategoryManager::initCategoryList()
{
    _categoryItemList.clear();
    _addList.clear();
    _delList.clear();
    _renameList.clear();
    _addIndex = 0;
    for (const QVariant& entry : MFPIndexManager::userCategories()) {
        const QVariantMap category = entry.toMap();
        auto row = std::make_shared<CategoryRow>();
        row->name = category.value(QLatin1String(kFileNameOfIndexItem)).toString();
        row->index = category.value(QLatin1String(kIndexOfIndexItem)).toInt();
        _categoryItemList.append(row);
    }
    reloadData();
}

// The selection is kept by row number, not by category. After row 1 of 5 is removed, the row that
// moved up is selected; after the last one, row 4, is removed, 4 is no longer below the count and
// nothing is selected.
void UserCategoryManager::reloadData()
{
    const int current = oCategoryList->currentRow();
    oCategoryList->clear();
    for (const Row& row : std::as_const(_categoryItemList))
        oCategoryList->addItem(row->name);
    if (current >= 0 && current < oCategoryList->count())
        oCategoryList->setCurrentRow(current);
    oRemoveBtn->setEnabled(oCategoryList->count() != 0);
}

// List row n must stand for _categoryItemList[n], so each change to that list has to be followed
// by reloadData. Returns null when nothing is selected, which callers must check.
UserCategoryManager::Row UserCategoryManager::selectedRow() const
{
    const QList<QListWidgetItem*> selected = oCategoryList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = oCategoryList->row(selected.first());
    return row >= 0 && row < _categoryItemList.size() ? _categoryItemList[row] : nullptr;
}

void UserCategoryManager::showNameSheet(const char* titleKey, const char* promptKey, const QString& name)
{
    oAddPanel->setWindowTitle(categoryText(titleKey));
    oAddTitle->setText(categoryText(promptKey));
    oAddInputField->setText(name);
    oAddInputField->selectAll();
    oAddInputField->setFocus();
    // The result callback is empty because addOkAct has already applied the name when the sheet
    // closes.
    DialogService::shared().beginSheet(*oAddPanel, [](int) { });
}

void UserCategoryManager::closeAddPanel(int code)
{
    oAddPanel->done(code);
}

void UserCategoryManager::openAddPanelAct()
{
    // Counts the working list, so additions not yet saved use up room and removed rows free it.
    if (_categoryItemList.size() >= kMaxUserCategories) {
        mfp_Alert_StdOkAlertSheet_ResStr(this, 0, QStringLiteral("IDS_CATEGORY_MSG_34"), QString());
        return;
    }
    _isRenameMode = false;
    showNameSheet("IDS_CATEGORY_MSG_29", "IDS_CATEGORY_MSG_30", QString());
}

// `row` only supplies the name to show. renameFunction later takes the selected row, which is the
// same one because a double click also selects it.
void UserCategoryManager::renameCategoryAction(int row)
{
    if (row < 0 || row >= _categoryItemList.size())
        return;
    _isRenameMode = true;
    showNameSheet("IDS_CATEGORY_MSG_49", "IDS_CATEGORY_MSG_50", _categoryItemList[row]->name);
}

// Checks run in the order blank, duplicate, too long. A blank or too long name leaves the sheet
// open for correction. The name is stored as typed; spaces are removed only in the copy used for
// the blank test.
void UserCategoryManager::addOkAct()
{
    const QString name = oAddInputField->text();
    if (QString(name).remove(QLatin1Char(' ')).isEmpty()) {
        mfp_Alert_StdOkAlertSheet_ResStr(oAddPanel, 0, QStringLiteral("IDS_CATEGORY_MSG_36"), QString());
        return;
    }
    for (qsizetype row = 0; row < _categoryItemList.size(); ++row) {
        // An exact match selects the existing row and closes the sheet without a change.
        // Confirming a rename with the name untouched ends here too.
        if (_categoryItemList[row]->name == name) {
            oCategoryList->setCurrentRow(int(row));
            oCategoryList->scrollToItem(oCategoryList->item(int(row)));
            closeAddPanel(0);
            return;
        }
    }
    // The limit itself is refused: the widest accepted name measures kNameWidthLimit - 1.
    if (checkFileNameLength(name) >= kNameWidthLimit) {
        mfp_Alert_StdOkAlertSheet_ResStr(oAddPanel, 0, QStringLiteral("IDS_CATEGORY_MSG_35"), QString());
        return;
    }
    if (_isRenameMode)
        renameFunction(name);
    else
        addFuntion(name);
    closeAddPanel(1);
}

void UserCategoryManager::addCancelAct()
{
    closeAddPanel(0);
}

void UserCategoryManager::addFuntion(const QString& name)
{
    auto row = std::make_shared<CategoryRow>();
    row->name = name;
    // The number identifies a row that has no index code yet. It only grows during a run, so
    // removeCategoryAct can find exactly this row in the add list.
    row->addIndex = _addIndex++;
    _categoryItemList.append(row);
    _addList.append(row);
    reloadData();
    oCategoryList->scrollToBottom();
}

void UserCategoryManager::renameFunction(const QString& name)
{
    const Row row = selectedRow();
    if (!row)
        return;
    row->name = name;
    reloadData();
    // A row added in this run is renamed where the add list holds it too.
    if (row->index && !_renameList.contains(row))
        _renameList.append(row);
}

void UserCategoryManager::removeCategoryAct()
{
    const Row row = selectedRow();
    if (!row)
        return;
    // The name is the user's: it fills the question, never forms it.
    const QString question = categoryText("IDS_CATEGORY_MSG_33").arg(row->name);
    if (!MFPAlertPanel::sharedPanel().runAlertWithMessage(question, QStringLiteral(" "), categoryText("IDS_TESRX_MSG_17"),
            categoryText("IDS_TESRX_MSG_18"), QString(), 2, this, QStringLiteral("IDS_CATEGORY_MSG_33")))
        return;
    // A category known to the index is noted for deletion in okAct; one added in this run is only
    // dropped from the add list, since the index has never seen it.
    if (row->index)
        _delList.append(*row->index);
    else
        _addList.removeIf([&row](const Row& added) { return added->addIndex == row->addIndex; });
    _categoryItemList.removeOne(row);
    reloadData();
}

// For renames and removals the images of a category are collected into _updateFiles before the
// index is changed, while the code still leads to them. Renames come before removals because a row
// that was renamed and then removed is in both lists.
void UserCategoryManager::okAct()
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    _updateFiles.clear();
    for (const Row& row : std::as_const(_renameList)) {
        index.easyGetImages(QString(), *row->index, &_updateFiles);
        QVariantMap item {{QLatin1String(kFileNameOfIndexItem), row->name}, {QLatin1String(kIndexOfIndexItem), *row->index}};
        index.changeIndex(item);
    }
    for (const IndexCode code : std::as_const(_delList)) {
        index.easyGetImages(QString(), code, &_updateFiles);
        QVariantMap item {{QLatin1String(kIndexOfIndexItem), code}};
        index.removeIndex(item);
    }
    for (const Row& row : std::as_const(_addList)) {
        // A new category has no code of its own yet, so the user category root is passed in its
        // place.
        QVariantMap item {{QLatin1String(kFileNameOfIndexItem), row->name}, {QLatin1String(kIndexOfIndexItem), kUserCategoryRoot}};
        // Result 11 shows the same message as the limit check in openAddPanelAct; the loop then
        // goes on with the next row.
        if (index.addIndex(item) == 11)
            mfp_Alert_StdOkAlertSheet_ResStr(this, 0, QStringLiteral("IDS_CATEGORY_MSG_34"), QString());
    }
    // Must be set before done, which ignores its argument and reports _result.
    _result = true;
    done(1);
}

// QDialog's reject, and so the Escape key and the window's close button, ends here as well, so
// pending edits are dropped on every way out. _updateFiles is not cleared and can still be read
// afterwards.
void UserCategoryManager::done(int)
{
    _categoryItemList.clear();
    reloadData();
    _addList.clear();
    _delList.clear();
    _renameList.clear();
    QDialog::done(_result ? 1 : 0);
}
