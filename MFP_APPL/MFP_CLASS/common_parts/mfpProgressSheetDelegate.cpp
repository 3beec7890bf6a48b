/*
 * Shows the progress of a long job in a dialog that the job itself drives. Constructing a delegate
 * builds the widgets and publishes the object in two static pointers; mInit then sets the range
 * and starts the redraw timer. Each step runs through mSetValue, which stores the value, moves the
 * bar and repaints in mIdle, whose answer hands mContinue back to the job. The Break button and
 * the dialog's rejected signal only clear that flag. mAct_End stops the timer and hides the
 * dialog, which another mInit can prepare again.
 */
#include "mfpProgressSheetDelegate.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "SharedSlot.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

mfpProgressSheetDelegate*& current()
{
    static mfpProgressSheetDelegate* delegate = nullptr;
    return delegate;
}

// Owns the delegate made on demand, while current() only points to it; constinit keeps the slot
// out of run-time static initialisation.
constinit SharedSlot<mfpProgressSheetDelegate> sharedMfpProgressSheetDelegateSlot;

// The bar works in whole steps; values beyond int are scaled down.
constexpr double kBarRange = 1000000.0;

// A line fitted to the label: a file name keeps its extension visible.
QString fitted(const QLabel* label, const QString& text)
{
    // A label not yet laid out can be much narrower, so the bar's minimum width serves as the
    // lower limit.
    const int width = std::max(label->width(), 360);
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
}

} // namespace

mfpProgressSheetDelegate* mfpProgressSheetDelegate::currentSheetDelegate()
{
    return current();
}

mfpProgressSheetDelegate& mfpProgressSheetDelegate::sharedSheetDelegate()
{
    // The constructor enters the new object in current(), so the pointer is set before it is
    // dereferenced below.
    if (!current())
        sharedMfpProgressSheetDelegateSlot.set(std::make_unique<mfpProgressSheetDelegate>());
    return *current();
}

void mfpProgressSheetDelegate::setSharedForTest(std::unique_ptr<mfpProgressSheetDelegate> delegate)
{
    // The old delegate goes first because its destructor may clear both pointers; they are written
    // once the new one is in the slot.
    sharedMfpProgressSheetDelegateSlot.reset();
    current() = sharedMfpProgressSheetDelegateSlot.set(std::move(delegate));
    mfpProgressSheetDelegate::registered() = current();
}

void mfpProgressSheetDelegate::releaseSheetDelegate()
{
    sharedMfpProgressSheetDelegateSlot.reset();
}

// The widgets are children of mDialog, which deletes them; the raw pointers must not be deleted
// separately.
mfpProgressSheetDelegate::mfpProgressSheetDelegate() : mDialog(std::make_unique<QDialog>())
{
    mDialog->setObjectName(QStringLiteral("ProgressSheet"));
    mDialog->setWindowTitle(QString());
    mProgress_MSG = new QLabel(mDialog.get());
    mProgress_SUBMSG1 = new QLabel(mDialog.get());
    mProgress_SUBMSG2 = new QLabel(mDialog.get());
    mProgressBar = new QProgressBar(mDialog.get());
    mProgressBar->setTextVisible(false);
    mProgressBar->setMinimumWidth(360);
    mBreakButton = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_42")), mDialog.get());
    mBreakButton->setObjectName(QStringLiteral("breakButton"));
    // Without this, Enter in the dialog could press Break.
    mBreakButton->setAutoDefault(false);
    QObject::connect(mBreakButton, &QPushButton::clicked, mDialog.get(), [this] { mAct_Break(); });
    // Escape would only hide the sheet; the job ends through Break.
    QObject::connect(mDialog.get(), &QDialog::rejected, mDialog.get(), [this] { mAct_Break(); });

    auto* layout = new QVBoxLayout(mDialog.get());
    layout->addWidget(mProgress_MSG);
    layout->addWidget(mProgress_SUBMSG1);
    layout->addWidget(mProgress_SUBMSG2);
    layout->addWidget(mProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mBreakButton);
    layout->addLayout(buttons);

    current() = this;
    mfpProgressSheetDelegate::registered() = this;
}

mfpProgressSheetDelegate::~mfpProgressSheetDelegate()
{
    // The timer's callback captures this, so it must not fire once the object is gone.
    mProgressTimer.cancel();
    // If A was made before B, deleting A must leave B registered.
    if (current() == this) {
        current() = nullptr;
        mfpProgressSheetDelegate::registered() = nullptr;
    }
}

void mfpProgressSheetDelegate::mInit(const QString& prompt, qint64 minimum, qint64 maximum, qint64 current)
{
    mMiniValue = static_cast<double>(minimum);
    // std::clamp needs a low bound no higher than the high one; minimum 5 with maximum 3 becomes
    // the range 5 to 5.
    mMaxValue = static_cast<double>(std::max(minimum, maximum));
    mCrntValue = std::clamp(static_cast<double>(current), mMiniValue, mMaxValue);
    mContinue = true;
    mProgress_MSG->setText(prompt);
    mProgress_SUBMSG1->setText(QString());
    mProgress_SUBMSG2->setText(QString());
    // Must come before showValue, which does nothing while the bar still has the 0 to 0 range of
    // mSetCopyProgress.
    mProgressBar->setRange(0, static_cast<int>(kBarRange));
    showValue();
    mSetProgressTimer(Timer::scheduled(TimerInterval::kProgressRedraw, true, [this] { mUpdateProgress(); }));
}

bool mfpProgressSheetDelegate::mProgress(qint64 steps)
{
    return mSetValue(static_cast<qint64>(mCrntValue) + steps);
}

bool mfpProgressSheetDelegate::mSetValue(qint64 value)
{
    const double wanted = static_cast<double>(value);
    // At 4 with a maximum of 10, a value of 3 leaves 4 and a value of 12 gives 10.
    if (wanted >= mCrntValue)
        mCrntValue = std::min(wanted, mMaxValue);
    showValue();
    return mIdle();
}

bool mfpProgressSheetDelegate::mIdle()
{
    // The callers write files between the steps without returning to the
    // event loop: the whole sheet is drawn now, its lines with the bar.
    if (mDialog->isVisible())
        mDialog->repaint();
    return mContinue;
}

void mfpProgressSheetDelegate::mSetPrompt(const QString& text)
{
    mProgress_MSG->setText(text);
}

void mfpProgressSheetDelegate::mSetSubPrompt1(const QString& text)
{
    // The label may hold a shortened text, so subPrompt1 reads the full one back from the tooltip.
    mProgress_SUBMSG1->setText(fitted(mProgress_SUBMSG1, text));
    mProgress_SUBMSG1->setToolTip(text);
}

void mfpProgressSheetDelegate::mSetSubPrompt2(const QString& text)
{
    mProgress_SUBMSG2->setText(fitted(mProgress_SUBMSG2, text));
    mProgress_SUBMSG2->setToolTip(text);
}

QString mfpProgressSheetDelegate::subPrompt1() const
{
    return mProgress_SUBMSG1->toolTip();
}

QString mfpProgressSheetDelegate::subPrompt2() const
{
    return mProgress_SUBMSG2->toolTip();
}

void mfpProgressSheetDelegate::mSetCopyProgress(bool copy)
{
    // Qt draws a 0 to 0 range as a busy indicator. Leaving this mode restores the range first, so
    // that showValue can place the bar again.
    if (copy)
        mProgressBar->setRange(0, 0);
    else
        mProgressBar->setRange(0, static_cast<int>(kBarRange));
    mBreakButton->setVisible(!copy);
    showValue();
}

void mfpProgressSheetDelegate::mAct_Break()
{
    mContinue = false;
}

void mfpProgressSheetDelegate::mAct_End()
{
    // Draws the last value at once, before the dialog is hidden.
    mProgressBar->repaint();
    mSetProgressTimer(TimerHandle());
    mDialog->hide();
}

void mfpProgressSheetDelegate::mSetProgressTimer(TimerHandle timer)
{
    // Keeps a repeated mInit from leaving two timers running; an empty handle just stops the old
    // one.
    mProgressTimer.cancel();
    mProgressTimer = timer;
}

void mfpProgressSheetDelegate::mUpdateProgress()
{
    mProgress(0);
}

void mfpProgressSheetDelegate::showValue()
{
    if (mProgressBar->maximum() == 0)
        return;
    // With a range of 0 to 4 and a value of 1, the fraction is 0.25 and the bar stands at 250000.
    const double span = mMaxValue - mMiniValue;
    // A one-step job (maximum equal to minimum) shows a full bar.
    const double fraction = span > 0 ? (mCrntValue - mMiniValue) / span : 1.0;
    mProgressBar->setValue(static_cast<int>(fraction * kBarRange));
}

mfpProgressSheetDelegate*& mfpProgressSheetDelegate::registered()
{
    static mfpProgressSheetDelegate* slot = nullptr;
    return slot;
}
