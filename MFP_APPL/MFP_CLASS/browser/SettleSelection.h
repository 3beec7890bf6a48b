#pragma once

// The settle delay of the My Box and History trees: after the user picks a
// row, requests from the grid to select another row are refused for 0.1 s
// and the user's row is selected again then, so a grid that is still
// catching up cannot take the click away. Timers run on the current Clock.
// Main thread only.

#include "Timer.h"

#include <QPersistentModelIndex>

#include <functional>

class SettleSelection {
public:
    static constexpr qint64 kDelayMs = 100;

    // `reselect` selects a row again, replacing the selection.
    explicit SettleSelection(std::function<void(const QModelIndex&)> reselect);
    ~SettleSelection();

    // A selection change to `row` (the tree is shown).
    void selectionChanged(const QModelIndex& row);
    // Grid requests are refused meanwhile.
    bool prohibitsSelection() const { return mProhibit; }
    // Drops the pending reselection.
    void cancel();

private:
    void reselect();

    std::function<void(const QModelIndex&)> mReselect;
    TimerHandle mTimer;
    QPersistentModelIndex mPending;
    bool mProhibit = false;
};
