#pragma once

// The application preferences dialog as the core runs it. For now it holds
// only the automatic-save folder: the dialog shows it and lets the user
// choose another; the other tabs of the dialog come later. The core keeps
// one object in mfpApplPrefDelegate::registered(), runs mGetDialog() modally
// (1 = OK) and reads back the folder and the printer flag. Main thread only.

#include <QPointer>
#include <QString>

class QDialog;
class QLabel;

class mfpApplPrefDelegate {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpApplPrefDelegate*& registered();
    mfpApplPrefDelegate();
    virtual ~mfpApplPrefDelegate();
    mfpApplPrefDelegate(const mfpApplPrefDelegate&) = delete;
    mfpApplPrefDelegate& operator=(const mfpApplPrefDelegate&) = delete;

    // Prepares the dialog on the automatic-save folder now in use; false
    // when it cannot be shown.
    virtual bool mInitDialog(const QString& autoSaveFolder);
    virtual QDialog* mGetDialog();
    // The automatic-save folder the user left in the dialog.
    virtual QString mGetSelectedDir() const { return mSelectedDir; }

    // Set to 1 by the dialog when the user chose another printer; the core
    // reads it after the dialog.
    static int changePrinter;

protected:
    QString mSelectedDir;

private:
    void chooseFolder();

    QPointer<QDialog> mDialog;
    QPointer<QLabel> mFolderLabel;
};
