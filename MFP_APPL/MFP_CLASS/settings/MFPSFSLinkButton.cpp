#include "MFPSFSLinkButton.h"

#include "ImageNamed.h"

#include "LocalizedString.h"
#include "NotificationCenter.h"

#include <QPainter>

namespace {

// Images of the link types 1 (copy) to 4 (PDF).
constexpr const char* kLinkImages[] = {"ScannerButton_Copy", "ScannerButton_Mail", "ScannerButton_Photo",
                                       "ScannerButton_PDF"};

} // namespace

MFPSFSLinkButton::MFPSFSLinkButton(std::int32_t buttonType, QWidget* parent) :
    QWidget(parent), mButtonType(buttonType)
{
}

void MFPSFSLinkButton::setPushButtonEvent(std::int32_t linkType)
{
    _linkImage = {};
    if (linkType >= 1 && linkType <= 4) {
        _linkImage = imageNamed(QLatin1String(kLinkImages[linkType - 1]));
        setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_24")));
    } else {
        setToolTip({});
    }
    update();
    _linkType = linkType;
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPPushButtonLinkChanged), this);
}

void MFPSFSLinkButton::paintEvent(QPaintEvent*)
{
    if (_linkImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), _linkImage);
}
