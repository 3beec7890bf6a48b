/*
 * Shows a three-step picture guide for turning a paper stack over and reports whether the user
 * wants to go on. mStartDlogR() has duplexGuideContent() turn the two direction codes into picture
 * names and text keys, puts them into the labels the constructor laid out, and runs the dialog
 * modally. The page folder is kept in a member because ok() needs it while the dialog is up, to
 * check disk space before closing. The shared instance is held by a slot, while registered() is a
 * plain pointer that the destructor clears.
 */
#include "mfpScanADFDuplexDlogDelegate.h"

#include "MFPGlobalRecord.h"
#include "OutputLimits.h"
#include "ScanSheetButtons_p.h"
#include "SharedSlot.h"
#include "mfpAlert.h"

#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpScanADFDuplexDlogDelegate> sharedMfpScanADFDuplexDlogDelegateSlot;

} // namespace

// Any nonzero code counts as row 1. The pictures depend on both codes, the two texts on the
// binding alone. For example, feeder 1 with binding 0 gives Land_LSStapling_Top1.tif to
// Land_LSStapling_Top3.tif, with IDS_DUPLEX1_MSG_5 and IDS_DUPLEX1_MSG_60.
DuplexGuideContent duplexGuideContent(std::int64_t feederDirection, std::int64_t bindDirection)
{
    QString stem;
    if (bindDirection != 0)
        stem = feederDirection != 0 ? QStringLiteral("Land_SSStapling_Left") : QStringLiteral("Port_SSStapling_Top");
    else
        stem = feederDirection != 0 ? QStringLiteral("Land_LSStapling_Top") : QStringLiteral("Port_LSStapling_Left");
    DuplexGuideContent content;
    for (int step = 1; step <= 3; ++step)
        content.pictures << QStringLiteral("%1%2.tif").arg(stem).arg(step);
    content.step2Key = bindDirection != 0 ? QStringLiteral("IDS_DUPLEX1_MSG_4") : QStringLiteral("IDS_DUPLEX1_MSG_5");
    content.step3Key = bindDirection != 0 ? QStringLiteral("IDS_DUPLEX1_MSG_6") : QStringLiteral("IDS_DUPLEX1_MSG_60");
    return content;
}

// The || stops at the first true value, so the question appears only when the space check fails;
// any nonzero answer then counts as going on.
bool mfpConfirmScanWithLowDiskSpace(const QString& pageFolder)
{
    return OutputLimits::scanSpaceAvailable(pageFolder)
        || mfp_Alert_CustomOkCabcelAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_133"), {},
                                                LocalizedString(QStringLiteral("IDS_TESRX_MSG_17")),
                                                LocalizedString(QStringLiteral("IDS_TESRX_MSG_18")));
}

// The pointer is registered only while the slot is still empty, so later calls leave the
// registration as it is.
mfpScanADFDuplexDlogDelegate& mfpScanADFDuplexDlogDelegate::shared()
{
    if (!sharedMfpScanADFDuplexDlogDelegateSlot.peek())
        mfpScanADFDuplexDlogDelegate::registered() = &sharedMfpScanADFDuplexDlogDelegateSlot.get();
    return sharedMfpScanADFDuplexDlogDelegateSlot.get();
}

// The slot takes the new dialog before the pointer is assigned, so if the old dialog's destructor
// clears registered() during set(), the new value still wins.
void mfpScanADFDuplexDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanADFDuplexDlogDelegate> dialog)
{
    mfpScanADFDuplexDlogDelegate::registered() = sharedMfpScanADFDuplexDlogDelegateSlot.set(std::move(dialog));
}

void mfpScanADFDuplexDlogDelegate::releaseShared()
{
    sharedMfpScanADFDuplexDlogDelegateSlot.reset();
}

mfpScanADFDuplexDlogDelegate::mfpScanADFDuplexDlogDelegate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mfpScanADFDuplexDlogDelegate"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_DUPLEX1_MSG_1")));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    mGuideText_Main = new QLabel(LocalizedString(QStringLiteral("IDS_DUPLEX1_MSG_2")), this);
    mGuideText_Main->setWordWrap(true);
    layout->addWidget(mGuideText_Main);

    auto* steps = new QGridLayout;
    mGuideText_Step1 = new QLabel(LocalizedString(QStringLiteral("IDS_DUPLEX1_MSG_3")), this);
    mGuideText_Step2 = new QLabel(this);
    mGuideText_Step3 = new QLabel(this);
    mGuideImageView_Step1 = new QLabel(this);
    mGuideImageView_Step2 = new QLabel(this);
    mGuideImageView_Step3 = new QLabel(this);
    QLabel* texts[] = {mGuideText_Step1, mGuideText_Step2, mGuideText_Step3};
    QLabel* pictures[] = {mGuideImageView_Step1, mGuideImageView_Step2, mGuideImageView_Step3};
    for (int i = 0; i < 3; ++i) {
        texts[i]->setWordWrap(true);
        steps->addWidget(pictures[i], 0, i);
        steps->addWidget(texts[i], 1, i);
    }
    layout->addLayout(steps);

    addOkCancelRow(this, layout, QStringLiteral("IDS_DUPLEX1_MSG_7"), QStringLiteral("IDS_DUPLEX1_MSG_8"), [this] { ok(); },
                   [this] { cancel(); }, &mOK, &mCancel);
}

// Compares with this first, so destroying a separately made instance does not unregister another
// one.
mfpScanADFDuplexDlogDelegate::~mfpScanADFDuplexDlogDelegate()
{
    if (mfpScanADFDuplexDlogDelegate::registered() == this)
        mfpScanADFDuplexDlogDelegate::registered() = nullptr;
}

int mfpScanADFDuplexDlogDelegate::mStartDlogR(std::int64_t feederDirection, std::int64_t bindDirection,
                                              const QString& pageFolder)
{
    // Must be stored before runModal(), since ok() reads it from inside the modal run.
    mPageFolder = pageFolder;
    const DuplexGuideContent content = duplexGuideContent(feederDirection, bindDirection);
    mShown = content.pictures;
    QLabel* pictures[] = {mGuideImageView_Step1, mGuideImageView_Step2, mGuideImageView_Step3};
    for (int i = 0; i < 3; ++i)
        pictures[i]->setPixmap(QPixmap::fromImage(imageNamed(content.pictures[i])));
    mGuideText_Step2->setText(LocalizedString(content.step2Key));
    mGuideText_Step3->setText(LocalizedString(content.step3Key));
    const int result = DialogService::shared().runModal(*this);
    hide();
    return result;
}

// When the user declines the low-space question, done() is not called and the guide stays open, so
// OK can be tried again or the guide cancelled.
void mfpScanADFDuplexDlogDelegate::ok()
{
    if (mfpConfirmScanWithLowDiskSpace(mPageFolder))
        done(1);
}

void mfpScanADFDuplexDlogDelegate::cancel()
{
    done(0);
}

QString mfpScanADFDuplexDlogDelegate::step2Text() const
{
    return mGuideText_Step2->text();
}

QString mfpScanADFDuplexDlogDelegate::step3Text() const
{
    return mGuideText_Step3->text();
}

mfpScanADFDuplexDlogDelegate*& mfpScanADFDuplexDlogDelegate::registered()
{
    static mfpScanADFDuplexDlogDelegate* slot = nullptr;
    return slot;
}
