#pragma once

// The editor of the user's own categories, the children of
// kUserCategoryRoot. Every edit goes to working lists first; only OK
// changes the index, renames first, then deletions, then additions, and
// keeps the pictures of renamed and deleted categories in updateFiles so
// the picture views can refresh them. The caller runs the window modally
// after initPanel; the run ends with 1 after OK and 0 otherwise. Main
// thread only.

#include "ShelfwrightWrapper.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// The name field of the add and rename sheet: a name is one line, so line
// breaks typed or pasted are taken out as they arrive.
class MFPAddCategoryTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit MFPAddCategoryTextField(QWidget* parent = nullptr);

    void checkStringWithNotif();
};

class UserCategoryManager : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxUserCategories = 20;
    // A name must be narrower than this (see checkFileNameLength).
    static constexpr int kNameWidthLimit = 51;

    // Made on first use, after the category manager.
    static UserCategoryManager& sharedUserCategoryManager();
    static void setSharedForTest(std::unique_ptr<UserCategoryManager> editor);
    // At quit, while Qt still runs.
    static void releaseShared();

    explicit UserCategoryManager(QWidget* parent = nullptr);
    ~UserCategoryManager() override;

    // Counts the use, clears the result and reads the user categories.
    void initPanel();
    // The pictures (index items with path and code) of the categories the
    // last OK renamed or deleted.
    const QVariantList& updateFiles() const { return _updateFiles; }
    // A name's width: 1 for each character that takes one byte in the
    // system's 8-bit encoding (UTF-8, so ASCII), 2 for any other.
    static int checkFileNameLength(const QString& name);

    // The names of the working list, in order.
    QStringList categoryNames() const;

    void openAddPanelAct();
    void renameCategoryAction(int row);
    void removeCategoryAct();
    void okAct();
    void addOkAct();
    void addCancelAct();

    // The window: heading, the table of names, Delete, Add, OK, Cancel.
    QLabel* oTitle;
    QListWidget* oCategoryList;
    QPushButton* oRemoveBtn;
    QPushButton* oOpenAddPanelBtn;
    QPushButton* oOkBtn;
    QPushButton* oCancelBtn;
    // The name sheet.
    QDialog* oAddPanel;
    QLabel* oAddTitle;
    MFPAddCategoryTextField* oAddInputField;
    QPushButton* oAddOkBtn;
    QPushButton* oAddCancelBtn;

    // Every way the window closes ends the editing run here.
    void done(int code) override;

private:
    // A row of the working list: an existing category has its code, one
    // added in this run its add number. The add and rename lists share the
    // rows of the working list, so a later rename reaches them too.
    struct CategoryRow {
        QString name;
        std::optional<IndexCode> index;
        std::int32_t addIndex = -1;
    };
    using Row = std::shared_ptr<CategoryRow>;

    void initCategoryList();
    void reloadData();
    void showNameSheet(const char* titleKey, const char* promptKey, const QString& text);
    void closeAddPanel(int code);
    void addFuntion(const QString& name);
    void renameFunction(const QString& name);
    Row selectedRow() const;

    bool _result = false;
    QList<Row> _categoryItemList;
    QList<Row> _addList;
    QList<IndexCode> _delList;
    QList<Row> _renameList;
    std::int32_t _addIndex = 0;
    bool _isRenameMode = false;
    QVariantList _updateFiles;
};
