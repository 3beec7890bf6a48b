/*
 * Shows a message in a dialog that is shared and reused between scans. mInit sets the text, and
 * mAct_End hides the dialog without deleting it, so it can be shown again. registered() lets
 * callers find the dialog without creating it, whereas shared() makes and registers it when there
 * is none.
 */
#include "mfpScanningDlogDelegate.h"

#include "MFPGlobalRecord.h"
#include "SharedSlot.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpScanningDlogDelegate> sharedMfpScanningDlogDelegateSlot;

} // namespace

mfpScanningDlogDelegate& mfpScanningDlogDelegate::shared()
{
    if (!sharedMfpScanningDlogDelegateSlot.peek())
        mfpScanningDlogDelegate::registered() = &sharedMfpScanningDlogDelegateSlot.get();
    return sharedMfpScanningDlogDelegateSlot.get();
}

void mfpScanningDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanningDlogDelegate> dialog)
{
    // set() runs before the assignment, so the new pointer is stored even if the replaced dialog's
    // destructor has just cleared the entry.
    mfpScanningDlogDelegate::registered() = sharedMfpScanningDlogDelegateSlot.set(std::move(dialog));
}

void mfpScanningDlogDelegate::releaseShared()
{
    sharedMfpScanningDlogDelegateSlot.reset();
}

mfpScanningDlogDelegate::mfpScanningDlogDelegate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mfpScanningDlogDelegate"));
    auto* layout = new QVBoxLayout(this);
    mMessage = new QLabel(this);
    mMessage->setWordWrap(true);
    layout->addWidget(mMessage);
}

mfpScanningDlogDelegate::~mfpScanningDlogDelegate()
{
    // Another dialog may be registered by now; its entry must survive this one's end.
    if (mfpScanningDlogDelegate::registered() == this)
        mfpScanningDlogDelegate::registered() = nullptr;
}

void mfpScanningDlogDelegate::mInit(const QString& message)
{
    mMessage->setText(message);
}

void mfpScanningDlogDelegate::mAct_End()
{
    hide();
}

QString mfpScanningDlogDelegate::message() const
{
    return mMessage->text();
}

mfpScanningDlogDelegate*& mfpScanningDlogDelegate::registered()
{
    static mfpScanningDlogDelegate* slot = nullptr;
    return slot;
}
