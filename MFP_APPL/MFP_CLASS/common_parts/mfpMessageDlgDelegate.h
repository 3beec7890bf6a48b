#pragma once

// The shared message panel: a message with up to two buttons, OK and Cancel,
// run modally. Each button may carry a callback that runs before the panel
// closes and may keep it open by answering false. An armed free-space check
// asks for confirmation on OK when the volume of the folder a scan writes
// into is short of space (OutputLimits). A
// second, one-line panel is shown by callers as a sheet while a step runs.
// Main thread only.

#include <QString>

#include <memory>

class QDialog;
class QWidget;
class QLabel;
class QPushButton;

class mfpMessageDlgDelegate;
// A button callback: false keeps the panel open.
using mfpMessageDlgFunc = bool (*)(mfpMessageDlgDelegate* panel);

class mfpMessageDlgDelegate {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpMessageDlgDelegate*& registered();
    // The shared panel, made (and entered in gMFPGlobal) on first use.
    static mfpMessageDlgDelegate& sharedMessageDlg();
    static void setSharedForTest(std::unique_ptr<mfpMessageDlgDelegate> panel);
    // Deletes the shared panel (the core's quit, while Qt still runs).
    static void releaseMessageDlg();

    mfpMessageDlgDelegate();
    ~mfpMessageDlgDelegate();
    mfpMessageDlgDelegate(const mfpMessageDlgDelegate&) = delete;
    mfpMessageDlgDelegate& operator=(const mfpMessageDlgDelegate&) = delete;

    // Message and button titles are string-table keys (a key the table lacks
    // is shown as it stands); a null title leaves the button out. Gives 1
    // after OK and 0 after Cancel. `ignored` is kept for the callers' form.
    int mStart(void* ignored, const QString& message, const QString& ok, const QString& cancel,
               mfpMessageDlgFunc okFunc, mfpMessageDlgFunc cancelFunc);
    void ok();
    void cancel();
    // Arms the free-space confirmation of `folder`'s volume for the next OK.
    void setDiskSpaceCheck(const QString& folder) { mDiskSpaceCheckFolder = folder; }
    // Sets the one-line panel's text (a null text keeps the old one) and gives the panel.
    QDialog* sheetPanel(const QString& text);
    // Shows the one-line panel with `text` as a sheet over `parent`'s window
    // (that window takes no input meanwhile), unless it is up already.
    void beginSheetPanel(const QString& text, QWidget* parent);
    // Takes the sheet down again.
    void endSheetPanel();

    QDialog* dialog() const { return mDialog.get(); }

private:
    std::unique_ptr<QDialog> mDialog;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    QLabel* mMessage = nullptr;
    mfpMessageDlgFunc mOkFunc = nullptr;
    mfpMessageDlgFunc mCancelFunc = nullptr;
    std::unique_ptr<QDialog> mSheetPanel;
    QLabel* mSheetText = nullptr;
    QString mDiskSpaceCheckFolder;   // null: no check armed
};
