#include "mfpScanningDlogDelegate.h"

#include "MFPGlobalRecord.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

std::unique_ptr<mfpScanningDlogDelegate>& instance()
{
    static std::unique_ptr<mfpScanningDlogDelegate> dialog;
    return dialog;
}

} // namespace

mfpScanningDlogDelegate& mfpScanningDlogDelegate::shared()
{
    if (!instance()) {
        instance() = std::make_unique<mfpScanningDlogDelegate>();
        gMFPGlobal.scanningDlogDelegate = instance().get();
    }
    return *instance();
}

void mfpScanningDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanningDlogDelegate> dialog)
{
    instance() = std::move(dialog);
    gMFPGlobal.scanningDlogDelegate = instance().get();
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
    if (gMFPGlobal.scanningDlogDelegate == this)
        gMFPGlobal.scanningDlogDelegate = nullptr;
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
