/*
 * Each selection change to a new row restarts one timer, and when that timer fires the remembered
 * row goes back through the callback.
 */
#include "SettleSelection.h"

SettleSelection::SettleSelection(std::function<void(const QModelIndex&)> reselect) : mReselect(std::move(reselect)) {}

SettleSelection::~SettleSelection()
{
    mTimer.cancel();
}

void SettleSelection::selectionChanged(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    if (mProhibit && QModelIndex(mPending) == row)
        return;
    mTimer.cancel();
    mProhibit = true;
    mPending = row;
    mTimer = Timer::singleShot(kDelayMs, [this] { reselect(); });
}

void SettleSelection::reselect()
{
    // The row is copied out first, because the pending state is cleared before the callback runs.
    const QModelIndex row = mPending;
    mProhibit = false;
    mPending = QPersistentModelIndex();
    if (row.isValid() && mReselect)
        mReselect(row);
}

void SettleSelection::cancel()
{
    mTimer.cancel();
    mProhibit = false;
    mPending = QPersistentModelIndex();
}
