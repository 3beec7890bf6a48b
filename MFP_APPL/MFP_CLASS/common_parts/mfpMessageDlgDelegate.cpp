/*
 * Runs one reusable modal message panel and a separate one-line sheet. mStart fills and lays out
 * the panel, stores the two callbacks and blocks in DialogService until ok() or cancel() ends the
 * dialog; those two run the callback first and may return with the panel still open. The panel in
 * use is found through registered(), which the constructor sets and the destructor clears, whoever
 * owns the object. The sheet has its own dialog and returns at once, so it must be taken down with
 * endSheetPanel.
 */
#include "mfpMessageDlgDelegate.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "MFPAlertPanel.h"
#include "MFPGlobalRecord.h"
#include "OutputLimits.h"
#include "SharedSlot.h"
#include "mfpUtil.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constinit SharedSlot<mfpMessageDlgDelegate> sharedMfpMessageDlgDelegateSlot;

QString text(const QString& key)
{
    return HasLocalizedString(key) ? LocalizedString(key) : key;
}

// The buttons' right edge and least width, as the panel is laid out.
constexpr int kButtonsRightEdge = 452;
constexpr int kButtonMinWidth = 80;

} // namespace

// The constructor registers the new panel, so the pointer is valid after set(). A panel registered
// by another owner is used as it is.
mfpMessageDlgDelegate& mfpMessageDlgDelegate::sharedMessageDlg()
{
    if (!mfpMessageDlgDelegate::registered())
        sharedMfpMessageDlgDelegateSlot.set(std::make_unique<mfpMessageDlgDelegate>());
    return *mfpMessageDlgDelegate::registered();
}

// The old panel goes first; the assignment then makes the given one current, whichever panel was
// constructed last.
void mfpMessageDlgDelegate::setSharedForTest(std::unique_ptr<mfpMessageDlgDelegate> panel)
{
    sharedMfpMessageDlgDelegateSlot.reset();
    mfpMessageDlgDelegate::registered() = sharedMfpMessageDlgDelegateSlot.set(std::move(panel));
}

void mfpMessageDlgDelegate::releaseMessageDlg()
{
    sharedMfpMessageDlgDelegateSlot.reset();
}

mfpMessageDlgDelegate::mfpMessageDlgDelegate()
    : mDialog(std::make_unique<QDialog>()), mSheetPanel(std::make_unique<QDialog>())
{
    mDialog->setObjectName(QStringLiteral("MessagePanel"));
    mDialog->setWindowTitle(QString());
    mDialog->setFixedWidth(kButtonsRightEdge + 20);
    mMessage = new QLabel(mDialog.get());
    mMessage->setWordWrap(true);
    mMessage->setTextFormat(Qt::PlainText);
    mMessage->setGeometry(20, 20, kButtonsRightEdge - 20, 60);
    mOK = new QPushButton(mDialog.get());
    mOK->setObjectName(QStringLiteral("okButton"));
    mOK->setDefault(true);
    mCancel = new QPushButton(mDialog.get());
    mCancel->setObjectName(QStringLiteral("cancelButton"));
    // The dialog is the connection's context and is owned by this object, so the captured pointer
    // does not outlive it.
    QObject::connect(mOK, &QPushButton::clicked, mDialog.get(), [this] { ok(); });
    QObject::connect(mCancel, &QPushButton::clicked, mDialog.get(), [this] { cancel(); });

    mSheetPanel->setObjectName(QStringLiteral("MessageSheetPanel"));
    mSheetText = new QLabel(mSheetPanel.get());
    mSheetText->setTextFormat(Qt::PlainText);
    (new QVBoxLayout(mSheetPanel.get()))->addWidget(mSheetText);

    mfpMessageDlgDelegate::registered() = this;
}

// A newer panel may have registered meanwhile; its entry must stay.
mfpMessageDlgDelegate::~mfpMessageDlgDelegate()
{
    if (mfpMessageDlgDelegate::registered() == this)
        mfpMessageDlgDelegate::registered() = nullptr;
}

int mfpMessageDlgDelegate::mStart(void*, const QString& message, const QString& ok, const QString& cancel,
                                  mfpMessageDlgFunc okFunc, mfpMessageDlgFunc cancelFunc)
{
    mMessage->setText(text(message));
    mMessage->adjustSize();
    // Buttons sit 20 below the text but never above 90. A label 60 high ends at 79, which gives
    // 99; one 17 high ends at 36, and 56 is raised to 90.
    const int buttonTop = std::max(mMessage->geometry().bottom() + 20, 90);
    int rightEdge = kButtonsRightEdge;
    mOK->setVisible(!ok.isNull());
    if (!ok.isNull()) {
        mOK->setText(text(ok));
        const int width = std::max(mOK->sizeHint().width(), kButtonMinWidth);
        mOK->setGeometry(rightEdge - width, buttonTop, width, mOK->sizeHint().height());
        // Cancel ends where OK begins: with OK 80 wide, at 372. Without OK it takes the right
        // edge, 452.
        rightEdge -= width;
    }
    mCancel->setVisible(!cancel.isNull());
    if (!cancel.isNull()) {
        mCancel->setText(text(cancel));
        const int width = std::max(mCancel->sizeHint().width(), kButtonMinWidth);
        mCancel->setGeometry(rightEdge - width, buttonTop, width, mCancel->sizeHint().height());
    }
    mDialog->setFixedHeight(buttonTop + mOK->sizeHint().height() + 20);
    mOkFunc = okFunc;
    mCancelFunc = cancelFunc;
    const int result = DialogService::shared().runModal(*mDialog);
    mDialog->hide();
    return result == QDialog::Accepted ? 1 : 0;
}

// The callback comes first, so a refusal skips the space question. When the user declines that
// question, the check stays armed for the next OK.
void mfpMessageDlgDelegate::ok()
{
    if (mOkFunc && !mOkFunc(this))
        return;
    if (!mDiskSpaceCheckFolder.isNull() && !OutputLimits::scanSpaceAvailable(mDiskSpaceCheckFolder)) {
        const bool goOn = MFPAlertPanel::sharedPanel().runAlertWithMessage(
            LocalizedString(QStringLiteral("IDS_TESRX_MSG_133")), QString(),
            LocalizedString(QStringLiteral("IDS_TESRX_MSG_17")), LocalizedString(QStringLiteral("IDS_TESRX_MSG_18")),
            QString(), 2, mDialog.get(), QStringLiteral("IDS_TESRX_MSG_133"));
        if (!goOn)
            return;
    }
    // Only a null folder disarms the check; an empty, non-null one would not.
    mDiskSpaceCheckFolder = QString();
    mDialog->done(QDialog::Accepted);
}

void mfpMessageDlgDelegate::cancel()
{
    if (mCancelFunc && !mCancelFunc(this))
        return;
    mDiskSpaceCheckFolder = QString();
    mDialog->done(QDialog::Rejected);
}

QDialog* mfpMessageDlgDelegate::sheetPanel(const QString& text)
{
    if (!text.isNull())
        mSheetText->setText(text);
    return mSheetPanel.get();
}

// The text is replaced even when the sheet is already up; only showing it again is skipped.
void mfpMessageDlgDelegate::beginSheetPanel(const QString& text, QWidget* parent)
{
    QDialog* sheet = sheetPanel(text);
    if (sheet->isVisible())
        return;
    // The window owns nothing of the panel: it is only the panel's transient
    // parent, which window modality blocks.
    QWindow* over = parent ? parent->window()->windowHandle() : nullptr;
    sheet->setWindowModality(over ? Qt::WindowModal : Qt::NonModal);
    // Forces the native window into being; before that, windowHandle() would be null.
    sheet->winId();
    sheet->windowHandle()->setTransientParent(over);
    sheet->show();
}

void mfpMessageDlgDelegate::endSheetPanel()
{
    mSheetPanel->hide();
    if (mSheetPanel->windowHandle())
        mSheetPanel->windowHandle()->setTransientParent(nullptr);
}

mfpMessageDlgDelegate*& mfpMessageDlgDelegate::registered()
{
    static mfpMessageDlgDelegate* slot = nullptr;
    return slot;
}
