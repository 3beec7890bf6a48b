#pragma once

// The tips shown before a PDF job started by the device's scanner buttons:
// one for the seven-button layout, one more for its favourite tab, one for
// the five-button layout. Each has a "do not show again" box whose state is
// stored as a preference. One shared object; main thread only.

#include <QDialog>

class QCheckBox;
class QLabel;

class SFSTipsDialog final : public QDialog {
public:
    static SFSTipsDialog& getCurrentControl();
    static void releaseShared();

    SFSTipsDialog();

    // The seven-button tips, then for tab 2 the favourite tips; each unless
    // switched off.
    void openTips(int pushedTab);
    void openTips5Button(int pushedTab);
    void resetSFSTipDlgOpenState();
    void resetSFSFavoriteTipDlgOpenState();
    void resetSFS5ButtonTipDlgOpenState();

    enum class Panel { Seven, Favourite, Five };
    Panel shownPanel() const { return mPanel; }
    QCheckBox* dontShowBox() const { return oDontOpenChk; }
    QLabel* bodyText() const { return oBody; }
    void ok();

private:
    void run(Panel panel);

    QLabel* oTop = nullptr;
    QLabel* oBody = nullptr;
    QCheckBox* oDontOpenChk = nullptr;
    Panel mPanel = Panel::Seven;
};
