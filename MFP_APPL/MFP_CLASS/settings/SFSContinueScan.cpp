/*
 * Runs the question between two pages of a PDF job: go on or finish. setButtonImage picks the
 * pictures and the device code for "next", startDialog shows the sheet and returns at once, and
 * the answer arrives later through the callback. Clicks, Escape and device codes all lead to
 * end(), which hides the sheet and hands over 1 or 0. The sheet may be destroyed along with its
 * parent window, so the label and button pointers are used only while mDialog is not null.
 */
#include "SFSContinueScan.h"

#include "MFPAlertPanel.h"
#include "OutputLimits.h"
#include "mfpAlert.h"

#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The quit sequence releases the sheet; the holder itself is never
// destroyed, so no static destructor deletes a widget after the application.
std::unique_ptr<SFSContinueScan>& continueSlot()
{
    static auto* sheet = new std::unique_ptr<SFSContinueScan>();
    return *sheet;
}

QString continueText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

// Kinds of the seven-button layout's PDF jobs.
constexpr std::int32_t kPdfKind = 1;
constexpr std::int32_t kPdfMonoKind = 10;
constexpr std::int32_t kPdfCustomKind = 11;
// The layout whose sheet shows start and finish pictures.
constexpr std::int32_t kFiveButtons = 5;

} // namespace

// Made on first use; a call after releaseShared makes a new object with the starting pictures and
// code.
SFSContinueScan& SFSContinueScan::getCurrentControl()
{
    if (!continueSlot())
        continueSlot() = std::make_unique<SFSContinueScan>();
    return *continueSlot();
}

SFSContinueScan* SFSContinueScan::existing()
{
    return continueSlot().get();
}

void SFSContinueScan::releaseShared()
{
    continueSlot().reset();
}

SFSContinueScan::SFSContinueScan()
{
    // Gives the object valid pictures and a "next" code (32) before any job sets them. No sheet
    // exists yet, so only the members change.
    setButtonImage(kPdfKind);
}

SFSContinueScan::~SFSContinueScan()
{
    // The parent window may already have deleted the sheet; the QPointer is null then, and
    // deleting null does nothing.
    delete mDialog.data();
}

void SFSContinueScan::build(QWidget* parent)
{
    mDialog = new QDialog(parent, Qt::Sheet);
    mDialog->setObjectName(QStringLiteral("SFSContinueScan"));
    mDialog->setWindowTitle(QString());
    auto* layout = new QVBoxLayout(mDialog);
    oGuideText = new QLabel(continueText("IDS_DLG5_MSG_2") + QLatin1Char('\n') + continueText("IDS_DLG5_MSG_3"),
                            mDialog);
    oGuideText->setWordWrap(true);
    oGuideText->setMinimumWidth(380);
    layout->addWidget(oGuideText);
    oResultText = new QLabel(mDialog);
    oResultText->setObjectName(QStringLiteral("resultText"));
    layout->addWidget(oResultText);
    auto* buttons = new QHBoxLayout;
    oCompleteButton = new QPushButton(continueText("IDS_DLG5_MSG_6"), mDialog);
    oCompleteButton->setObjectName(QStringLiteral("completeButton"));
    oNextButton = new QPushButton(continueText("IDS_DLG5_MSG_5"), mDialog);
    oNextButton->setObjectName(QStringLiteral("nextButton"));
    oNextButton->setDefault(true);
    for (QPushButton* button : {oCompleteButton, oNextButton}) {
        button->setIconSize(QSize(32, 32));
        button->setMinimumHeight(48);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The sheet is the context object of these connections, so they end with it.
    QObject::connect(oCompleteButton, &QPushButton::clicked, mDialog, [this] { completeButton(); });
    QObject::connect(oNextButton, &QPushButton::clicked, mDialog, [this] { nextButton(); });
    // Escape or the window's close box finishes, as the finish button does.
    QObject::connect(mDialog, &QDialog::rejected, mDialog, [this] {
        if (mEnded)
            end(0);
    });
}

// In the seven-button layout kinds 1, 10 and 11 wait for codes 32, 48 and 64; in the five-button
// layout kind 1 waits for 128. For other kinds the "next" code equals kFinishCode, which
// sendButtonEvent tests first, so only the sheet's own button can go on.
void SFSContinueScan::setButtonImage(std::int32_t operation, std::int32_t buttonCount)
{
    if (buttonCount == kFiveButtons) {
        mCompleteImage = QStringLiteral("pdf_finish");
        mNextImage = QStringLiteral("pdf_start");
        mPdfMode = operation == kPdfKind ? 128 : kFinishCode;
    } else {
        mCompleteImage = QStringLiteral("pdf_yomikomi_32");
        switch (operation) {
        case kPdfKind:
            mNextImage = QStringLiteral("pdf_color_32");
            mPdfMode = 32;
            break;
        case kPdfMonoKind:
            mNextImage = QStringLiteral("pdf_mono_32");
            mPdfMode = 48;
            break;
        case kPdfCustomKind:
            mNextImage = QStringLiteral("pdf_okini_32");
            mPdfMode = 64;
            break;
        default:
            mNextImage = QStringLiteral("pdf_yomikomi_32");
            mPdfMode = kFinishCode;
            break;
        }
    }
    // A sheet that already exists takes the new pictures at once; otherwise startDialog sets them.
    if (mDialog) {
        oCompleteButton->setIcon(QPixmap::fromImage(imageNamed(mCompleteImage)));
        oNextButton->setIcon(QPixmap::fromImage(imageNamed(mNextImage)));
    }
}

// The sheet is built on the first start and again if its parent took it down. Otherwise it is
// reused and moved to the new parent; the window flags are passed along because setParent without
// them would turn the sheet into a plain child widget.
void SFSContinueScan::startDialog(int pages, const QString& pageFolder, QWidget* parent, Ended ended)
{
    if (!mDialog)
        build(parent);
    else if (mDialog->parentWidget() != parent)
        mDialog->setParent(parent, mDialog->windowFlags());
    oCompleteButton->setIcon(QPixmap::fromImage(imageNamed(mCompleteImage)));
    oNextButton->setIcon(QPixmap::fromImage(imageNamed(mNextImage)));
    oResultText->setText(LocalizedCount(QStringLiteral("IDS_DLG5_MSG_1"), pages));
    mPageFolder = pageFolder;
    mEnded = std::move(ended);
    // Modality has to be set before show(), as Qt ignores a change on a visible window.
    mDialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    mDialog->adjustSize();
    mDialog->show();
}

bool SFSContinueScan::isVisibleDialog() const
{
    return mDialog && mDialog->isVisible();
}

QString SFSContinueScan::resultText() const
{
    return mDialog ? oResultText->text() : QString();
}

// The callback is moved out and mEnded cleared before the call, so it runs at most once and may
// itself call startDialog without its new callback being wiped. The sheet is hidden first for the
// same reason.
void SFSContinueScan::end(int returnCode)
{
    Ended ended = std::move(mEnded);
    mEnded = nullptr;
    if (mDialog)
        mDialog->hide();
    if (ended)
        ended(returnCode);
}

void SFSContinueScan::completeButton()
{
    if (isVisibleDialog())
        end(0);
}

void SFSContinueScan::nextButton()
{
    if (!isVisibleDialog())
        return;
    // The room is measured where the next pages are written, not on the
    // system volume.
    if (OutputLimits::freeBytes(mPageFolder) <= kLowSpaceBytes) {
        // Asked when the free space is 891,289,600 bytes (850 MiB) or less. Declining leaves the
        // sheet up, so the user can make room or finish.
        const bool goOn = MFPAlertPanel::sharedPanel().runAlertWithMessage(continueText("IDS_TESRX_MSG_133"), QString(),
            continueText("IDS_TESRX_MSG_17"), continueText("IDS_TESRX_MSG_18"), QString(), 2, mDialog,
            QStringLiteral("IDS_TESRX_MSG_133"));
        // The sheet may have been ended while the alert was up, so it is checked again before
        // answering.
        if (!goOn || !isVisibleDialog())
            return;
    }
    end(1);
}

// With kind 10 on seven buttons, 48 goes on, 80 finishes, and 32 or -1 brings up an alert over the
// sheet, which keeps waiting.
void SFSContinueScan::sendButtonEvent(std::int32_t code)
{
    if (!isVisibleDialog())
        return;
    if (code == kFinishCode)
        completeButton();
    else if (code == mPdfMode)
        nextButton();
    else
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_DLG5_MSG_4"), {}, mDialog, nullptr);
}
