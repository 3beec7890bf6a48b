#pragma once

// The browser's two-mode bar: two ImageCustomButtons of which only the one
// leading to the other mode is shown (button 1 selects tab 0, button 2 tab
// 1), a title showing the selected tab's label, and a three-part
// background per mode. Disabling the whole bar with undo keeps each
// button's own enabled state for the enabling that follows. Main thread only.

#include "MFPTabButton.h"

#include <QPointer>

class MFPModeTabButton : public MFPTabButton {
    Q_OBJECT

public:
    explicit MFPModeTabButton(QWidget* parent = nullptr);

    void initTabBtn() override;
    void tabButtonAct(QObject* sender) override;
    void selectTabButton(int index) override;
    // Without undo both buttons take `enable` and remember it; with undo the
    // buttons' own states are saved when the bar is disabled and restored
    // when it is enabled again.
    void setEnable(bool enable, bool undo);
    void setBtnTitleAndTipAtIndex(const std::optional<QString>& title, const std::optional<QString>& tip,
        int index) override;

    ImageCustomButton* button1() const { return mSTBtn_Button1; }
    ImageCustomButton* button2() const { return mSTBtn_Button2; }
    QLabel* tabTitle() const { return oTabTitle; }
    // The background's image names now, left to right.
    QStringList backgroundNames() const { return mBackgroundNames; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBackground(const QString& prefix);

    QPointer<ImageCustomButton> mSTBtn_Button1;
    QPointer<ImageCustomButton> mSTBtn_Button2;
    QPointer<QLabel> oTabTitle;
    QPointer<QLabel> mBack_Left;
    QPointer<QLabel> mBack_Middle;
    QPointer<QLabel> mBack_Right;
    bool _isBtn1Enable = true;
    bool _isBtn2Enable = true;
    QStringList mBackgroundNames;
};
