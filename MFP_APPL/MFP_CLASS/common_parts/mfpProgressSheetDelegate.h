#pragma once

// The shared progress sheet: a prompt, two detail lines, a progress bar and a
// Break button, shown window-modal over the window the user works in while
// files are copied, saved or converted. Break stops nothing by itself: the
// step calls (mProgress, mSetValue, mIdle) answer false from then on and the
// caller ends its job between files. A 0.1 s timer keeps the bar drawn.
// Main thread only.

#include <QString>

#include <memory>

#include "Timer.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

class mfpProgressSheetDelegate {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpProgressSheetDelegate*& registered();
    // The shared controller: the last one made; nullptr before the first.
    static mfpProgressSheetDelegate* currentSheetDelegate();
    // The shared controller, made (and entered in gMFPGlobal) on first use.
    static mfpProgressSheetDelegate& sharedSheetDelegate();
    static void setSharedForTest(std::unique_ptr<mfpProgressSheetDelegate> delegate);
    // Deletes the shared controller (the core's quit, while Qt still runs).
    static void releaseSheetDelegate();

    mfpProgressSheetDelegate();
    ~mfpProgressSheetDelegate();
    mfpProgressSheetDelegate(const mfpProgressSheetDelegate&) = delete;
    mfpProgressSheetDelegate& operator=(const mfpProgressSheetDelegate&) = delete;

    // Resets the sheet: values, continue flag, prompt, empty detail lines, timer.
    void mInit(const QString& prompt, qint64 minimum, qint64 maximum, qint64 current);
    // Adds `steps` (0 only redraws); false once Break was pressed.
    bool mProgress(qint64 steps);
    // Sets the current value; it never moves backwards nor past the maximum.
    bool mSetValue(qint64 value);
    bool mIdle();
    void mSetPrompt(const QString& text);
    void mSetSubPrompt1(const QString& text);
    void mSetSubPrompt2(const QString& text);
    // True: an endless bar without Break (a copy whose length is unknown).
    void mSetCopyProgress(bool copy);
    QDialog* mGetDialog() const { return mDialog.get(); }
    void mAct_Break();
    // Ends the sheet: stops the timer and closes the panel.
    void mAct_End();

    qint64 currentValue() const { return static_cast<qint64>(mCrntValue); }
    qint64 maximumValue() const { return static_cast<qint64>(mMaxValue); }
    bool continues() const { return mContinue; }
    QString subPrompt1() const;
    QString subPrompt2() const;

private:
    void mSetProgressTimer(TimerHandle timer);
    void mUpdateProgress();
    void showValue();

    std::unique_ptr<QDialog> mDialog;
    QPushButton* mBreakButton = nullptr;
    QLabel* mProgress_MSG = nullptr;
    QLabel* mProgress_SUBMSG1 = nullptr;
    QLabel* mProgress_SUBMSG2 = nullptr;
    QProgressBar* mProgressBar = nullptr;
    double mCrntValue = 0;
    double mMiniValue = 0;
    double mMaxValue = 0;
    bool mContinue = true;
    TimerHandle mProgressTimer;
};
