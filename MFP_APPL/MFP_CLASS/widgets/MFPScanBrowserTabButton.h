#pragma once

// The browser's strip of scan-source buttons (up to four, filled from the
// top with the printer's sources read from the end of its list) and the
// layout of the panes beneath it: the strip takes the height its sources
// need, and the display pane below follows the scan view (54 points less
// for film) or ends 8 points above the task area on the memory-card side.
// The sources come from the core (CoreAccess), the view mode from the
// browser's model, which the owner hands over.
//
// The views it lays out are the owner's (not owned); frames are in their
// parents' coordinates. Main thread only.

#include "MFPTabButton.h"
#include "ViewModeModel.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

class MFPSBTabButtonItem;
class ScanTaskBtnArea;

class MFPScanBrowserTabButton : public MFPTabButton {
    Q_OBJECT

public:
    using Action = std::function<void(MFPSBTabButtonItem*)>;

    explicit MFPScanBrowserTabButton(QWidget* parent = nullptr);

    // The views the strip lays out; set before initTabBtn.
    void setViews(QWidget* displayView, QWidget* superview, QWidget* scanView, ScanTaskBtnArea* taskArea);
    // The browser's view modes (not owned); without them the mode reads -1.
    void setViewModes(const ViewModeModel* modes) { mViewModes = modes; }

    void initTabBtn() override;
    void setupTabButtons();
    void updateTabButton();
    void adjustTabHeight(std::int32_t sources);
    void adjustViewHeight(std::int32_t viewMode);
    void checkTabSelect();
    void setAction(Action action) { _action = std::move(action); }
    void tabButtonAct(QObject* sender) override;
    void setEnable(bool enable);

    MFPSBTabButtonItem* button(int index) const { return mButtons.at(std::size_t(index)); }
    // The strip's height for a number of sources: 41, 70, 99, 128; else 0.
    static int heightForSources(std::int32_t sources);
    // The source button a view mode marks; 0 for none.
    static std::int32_t sourceIdOfViewMode(std::int32_t viewMode);
    // The button-information list of a source; empty for another id.
    static QString infoNameOfSource(std::int32_t sourceId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<MFPSBTabButtonItem*, 4> mButtons {};
    QPointer<QWidget> oDisplayView;
    QPointer<const ViewModeModel> mViewModes;
    QPointer<QWidget> oSuperview;
    QPointer<QWidget> oScanView;
    QPointer<ScanTaskBtnArea> oScanTaskBtnArea;
    Action _action;
    int _scanViewHeight = 0;
    std::int32_t _heightMode = 0;
};
