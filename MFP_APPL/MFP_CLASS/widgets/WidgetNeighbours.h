#pragma once

// What the widget kit asks of the areas above it: how many one-click
// buttons the main-menu window shows (the main-menu buttons choose their
// title font by it), the preparation of the search panel (a framed tab
// view selecting its search pane) and whether a one-click job runs. The
// application delegate registers one object here at start. Until then the
// questions are answered with zero or false and the requests do nothing, so the kit also works on its own (tests install
// a recording one). Main thread only.

#include <QList>

#include <cstdint>

class WidgetNeighbours {
public:
    virtual ~WidgetNeighbours();

    // The registered object, or an inert one.
    static WidgetNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(WidgetNeighbours* neighbours);

    // The number of one-click buttons of the main-menu window.
    virtual std::int32_t numOnclickMenuButtons() const;
    // Prepares the search panel before its pane is shown.
    virtual void setupSearchView();
    // Whether a one-click job runs now (the application drop field takes
    // no drop meanwhile).
    virtual bool isOneClickJobRunning() const;
    // The scan sources the printer offers (button ids, 11 platen ... 16
    // auto scan), in the printer's order; none by default.
    virtual QList<std::int32_t> scanSourceIds() const;
    // The browser window's view mode; -1 without a browser.
    virtual std::int32_t browserViewMode() const;
};
