#pragma once

// The preferences' mail-program sheet: shows a copy of the launcher's
// mail-program list, adds programs to the copy and removes any but the
// first. The caller hands its own list in, runs the sheet and, after OK,
// takes a further copy of the sheet's list. Nothing is stored here. Main
// thread only.

#include "Handle.h"
#include "Startwick.h"

#include <QDialog>
#include <QStringList>
#include <QTableWidget>

#include <memory>

class QPushButton;

// The sheet's table: plain rows, no alternating stripes.
class mfpMailApplTableView final : public QTableWidget {
public:
    explicit mfpMailApplTableView(QWidget* parent = nullptr);
};

class mfpSelectMailApplDlogDelegate final : public QDialog {
public:
    static mfpSelectMailApplDlogDelegate*& registered();

    mfpSelectMailApplDlogDelegate();
    ~mfpSelectMailApplDlogDelegate() override;

    // Drops the previous copy; copies `applH` (nullptr: none) and lists its
    // `applEntry` programs by name.
    void mInitDialog(const Handle<MailApplEntry>* applH, std::int64_t applEntry);
    QDialog* mGetDialog() { return this; }
    // Runs the sheet over `caller`'s window: 1 after OK, 0 after Cancel.
    int run(QWidget* caller);
    // The sheet's list and its count (the caller copies it).
    const Handle<MailApplEntry>* mGetApplH(std::int64_t* count) const;
    // The file chooser; a program the launcher takes is appended.
    void mAct_AddAppl();
    // Removes the selected row; the first cannot be removed (a beep).
    void mAct_RemoveAppl();
    void ok();
    void cancel();

    const QStringList& names() const { return mAppls; }
    mfpMailApplTableView* table() const { return mViewInList; }
    // What a row shows for the program at `path`.
    static QString displayName(const QString& path);

private:
    void reloadTable();

    mfpMailApplTableView* mViewInList = nullptr;
    QStringList mAppls;
    std::unique_ptr<Handle<MailApplEntry>> mApplH;
    std::int64_t mApplEntry = 0;
};
