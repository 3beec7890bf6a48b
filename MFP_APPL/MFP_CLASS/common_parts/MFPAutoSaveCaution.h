#pragma once

// The notice about automatic saving and automatic colour correction. Each
// mode has its own message; modes 0, 1, 2 and 8 carry a "do not show again"
// box stored under their own preference key, and a notice without a key
// stays hidden while the last keyed notice was switched off. Callers set the
// mode, then open it over their window. One shared instance; main thread.

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

class MFPAutoSaveCaution final : public QDialog {
public:
    static MFPAutoSaveCaution& sharedController();
    static void setSharedForTest(std::unique_ptr<MFPAutoSaveCaution> caution);

    // What the manual button does: the core opens the manual's page for the
    // notice.
    static void setManualOpener(std::function<void()> opener);

    MFPAutoSaveCaution();

    void setMode(int mode) { mMode = mode; }
    int mode() const { return mMode; }
    // 1 when the notice is not shown or is closed with OK.
    int openDialog(QWidget* window);
    void ok();
    // Clears the box; modes 0-2 store "show again" under all three of their
    // keys, mode 8 under its own.
    void resetDialogOpenFlag(int mode = 0);

    QCheckBox* openNextTimeBox() const { return oOpenNextTimeChk; }
    QPushButton* manualButton() const { return oOpenManualButton; }
    QLabel* messageText() const { return oMessageText; }

private:
    void initSetting();

    QLabel* oMessageText = nullptr;
    QPushButton* oOkButton = nullptr;
    QPushButton* oOpenManualButton = nullptr;
    QCheckBox* oOpenNextTimeChk = nullptr;
    bool _dontOpenFlag = false;
    int mMode = 0;
};
