/*
 * Makes a page item for a picture file or for one PDF page and keeps its pictures turned by the
 * page's angle. A PDF page hands the file manager two callbacks, one that renders the thumbnail
 * and one that takes the reply; other files use the plain request of the base class. Pictures are
 * loaded unturned, so the angle has to be applied wherever one arrives or is read: in both reply
 * handlers, in imageToFit and in image.
 */
#include "WDCImagePage.h"

#include "ImageExt.h"
#include "NSImageImporter.h"
#include "NotificationCenter.h"
#include "PDFSheafUtility.h"
#include "WDCFileManager.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr std::int16_t kNoFileStatus = -43;

float screenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? float(screen->availableGeometry().width()) : 0.0f;
}

} // namespace

bool WDCImagePage::isPdfPath(const QString& path)
{
    return path.toLower().endsWith(QStringLiteral(".pdf"));
}

std::shared_ptr<WDCImagePage> WDCImagePage::imagePageAtPath(const QString& path, std::int32_t pdfPageNo)
{
    // The constructor is protected, out of reach of make_shared, and the weak pointer below needs
    // a shared owner to exist first.
    std::shared_ptr<WDCImagePage> page(new WDCImagePage(path, pdfPageNo));
    if (isPdfPath(path)) {
        // The reply may come after the page went: it reaches only a living page.
        std::weak_ptr<WDCImagePage> weak = page;
        WDCFileManager::defaultManager().requireData(
            page.get(),
            [weak](const QVariantMap& reply) {
                if (auto alive = weak.lock())
                    alive->pdfDataPrepared(reply);
            },
            [weak](QVariantMap& data) {
                if (auto alive = weak.lock())
                    alive->performMakingPreview(data);
            },
            pageNoString(pdfPageNo));
    } else {
        page->requireData();
    }
    return page;
}

WDCImagePage::WDCImagePage(const QString& path, std::int32_t pageNo)
    : WDCImageFile(path)
    , _pageNo(pageNo)
{
}

float WDCImagePage::rotatedAngle(float angle, bool right)
{
    float turned = angle + (right ? -90.0f : 90.0f);
    // Brings the result back into -180 to 180: a right turn from -180 gives -270, which becomes
    // 90. Both 180 and -180 can occur and mean the same half turn.
    if (turned <= -270.0f)
        turned += 360.0f;
    else if (turned >= 270.0f)
        turned -= 360.0f;
    return turned;
}

void WDCImagePage::setRotate(bool right)
{
    const QImage thumb = thumbnail();
    // With no thumbnail yet only the angle changes, and the reply handlers turn the picture when
    // it comes.
    if (!thumb.isNull())
        setThumbnail(ImageExt::rotateImage(thumb, right ? -90.0 : 90.0));
    _angle = rotatedAngle(_angle, right);
}

void WDCImagePage::performMakingPreview(QVariantMap& data) const
{
    const QImage image = PDFSheafUtility::loadImageToFit(path(), _pageNo, kThumbnailSide);
    if (image.isNull()) {
        // A failed rendering adds just a nonzero result and no picture; pdfDataPrepared then
        // leaves the turning out.
        data.insert(QStringLiteral("result"), int(kNoFileStatus));
        return;
    }
    data.insert(QStringLiteral("thumbnail"), image);
    data.insert(QStringLiteral("width"), image.width());
    data.insert(QStringLiteral("height"), image.height());
    data.insert(QStringLiteral("result"), 0);
}

void WDCImagePage::pdfDataPrepared(const QVariantMap& reply)
{
    const auto status = std::int16_t(reply.value(QStringLiteral("result"), int(kNoFileStatus)).toInt());
    // The base version is called by name: this class's own dataPrepared applies the angle too, and
    // the thumbnail would be turned twice.
    WDCImageFile::dataPrepared(reply);
    if (status == 0 && _angle != 0) {
        // A thumbnail arriving after a turn shows the page as turned.
        const QImage thumb = thumbnail();
        if (!thumb.isNull())
            setThumbnail(ImageExt::rotateImage(thumb, _angle));
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kWDCImageFilePrepared), this);
    }
}

void WDCImagePage::dataPrepared(const QVariantMap& reply)
{
    WDCImageFile::dataPrepared(reply);
    if (_angle != 0) {
        const QImage thumb = thumbnail();
        if (!thumb.isNull()) {
            setThumbnail(ImageExt::rotateImage(thumb, _angle));
            // The thumbnail changed after the base class took the reply, so observers are told
            // again.
            NotificationCenter::defaultCenter().post(QString::fromLatin1(kWDCImageFilePrepared), this);
        }
    }
}

QImage WDCImagePage::imageToFit(int longerSide) const
{
    QImage picture;
    if (_pageNo < 1)
        picture = NSImageImporter::scaleDownImageWithQuality(imageWithLimit(float(longerSide)), float(longerSide));
    else
        picture = PDFSheafUtility::loadImageToFit(path(), _pageNo, longerSide);
    if (picture.isNull() || _angle == 0)
        return picture;
    // Turned after fitting: a quarter turn only swaps the sides, so the longer one keeps its
    // length.
    return ImageExt::rotateImage(picture, _angle);
}

QImage WDCImagePage::image() const
{
    // Read at the screen's width, never whole first.
    const int limit = int(screenWidth());
    QImage picture;
    if (limit <= 0)
        picture = QImage();
    else if (_pageNo < 1)
        picture = NSImageImporter::scaleDownImageWithQuality(imageWithLimit(float(limit)), float(limit));
    else
        picture = PDFSheafUtility::loadImageToFit(path(), _pageNo, limit);
    if (picture.isNull()) {
        // Reading is const to callers, but the failure has to stay on the item, where cells and
        // the table look it up through isInvalid.
        const_cast<WDCImagePage*>(this)->markInvalid();
        return {};
    }
    if (_angle == 0)
        return picture;
    return ImageExt::rotateImage(picture, _angle);
}
