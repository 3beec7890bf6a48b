#pragma once

// The one-click mail kind's mail-program window: lists the programs of the
// kind's list followed by the desktop's own mail program, lets the user add
// programs (desktop entries or executables) and remove those the user added,
// and hands the list and the chosen row back to the one-click controller.
// The one-click window takes no clicks while it is up. One shared object;
// main thread only.

#include "OneClickStoredSettings.h"

#include <QDialog>
#include <QTableWidget>

#include <functional>
#include <optional>

class MailerSelectDlogDelegate;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The list's table: a right click selects the row under the pointer and
// offers to delete it when it may be deleted.
class MFPMailerSelectTabView final : public QTableWidget {
public:
    static constexpr int kDeleteItemTag = 41;

    explicit MFPMailerSelectTabView(QWidget* parent = nullptr);
    void setTarget(QObject* target);
    // Selects the row at `position` (none below the last row), updates the
    // menu's items and gives the menu.
    QMenu* menuForEvent(const QPoint& position);
    void updateMenuItem(QAction* item, int selectedRow);
    void menuButtonAction(QAction* item);
    QMenu* menu() const { return mMenu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MailerSelectDlogDelegate* mDialogTarget = nullptr;
    QMenu* mMenu = nullptr;
};

class MailerSelectDlogDelegate final : public QDialog {
public:
    static MailerSelectDlogDelegate& getCurrentObject();
    static MailerSelectDlogDelegate* registered();
    static void releaseShared();

    MailerSelectDlogDelegate();
    ~MailerSelectDlogDelegate() override;

    // OK gives the list on show (its last entry the desktop's program) and
    // the chosen row; Cancel gives nullopt.
    using Done = std::function<void(const std::optional<QList<OneClickStoredSettings::Mailer>>& list, int row)>;

    // Shows `list` and, last, the desktop's mail program; `done` hears once.
    void open(const QList<OneClickStoredSettings::Mailer>& list, Done done);
    // The file chooser; a desktop entry or a program goes in before the
    // last row.
    void Act_AddListButton();
    void removeSelectedItem();
    bool isEnableToDeleteItem(int row) const;
    void ok();
    void cancel();

    const QList<OneClickStoredSettings::Mailer>& foundAppList() const { return mFoundAppList; }
    MFPMailerSelectTabView* table() const { return oMailerListTable; }
    QPushButton* okButton() const { return oOkButton; }
    QPushButton* addButton() const { return oAddListButton; }
    // What a row shows: a desktop entry's name, a program's file name.
    static QString displayName(const QString& path);

private:
    void reloadTable();
    void finish(bool accepted);

    MFPMailerSelectTabView* oMailerListTable = nullptr;
    QLabel* oHeadTitle = nullptr;
    QPushButton* oAddListButton = nullptr;
    QPushButton* oOkButton = nullptr;
    QPushButton* oCancelButton = nullptr;
    QList<OneClickStoredSettings::Mailer> mFoundAppList;
    Done mDone;
    bool mOpen = false;
};
