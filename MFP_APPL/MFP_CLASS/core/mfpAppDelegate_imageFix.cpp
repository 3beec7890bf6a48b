// What the image-fix bridge (below the windows) asks of the picture-view
// manager and the selected-image list.

#include "mfpAppDelegate.h"

#include "BrowserController.h"
#include "ImageListView.h"
#include "PicData.h"
#include "mfpPicViewManage.h"

bool mfpAppDelegate::isColorCorrectAvailableByPicData(const QUrl& url)
{
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager)
        return false;
    PicData record;
    record.url = url;
    record.path = url.toLocalFile();
    return manager->isColorCorrectAvailableByPicData(&record);
}

QString mfpAppDelegate::selectedImagePath()
{
    return ImageListView::sharedImageListView().selectedImagePath();
}

std::int32_t mfpAppDelegate::indexAtPath(const QString& path)
{
    return std::int32_t(ImageListView::sharedImageListView().indexAtPath(path));
}

void mfpAppDelegate::clearListViewItemAction(const QString& path, std::int32_t* prepareInsertion)
{
    QVariantMap request { { QStringLiteral("path"), path } };
    BrowserController::sharedBrowserController().clearSelectedImage(request);
    if (prepareInsertion)
        *prepareInsertion = request.contains(QStringLiteral("prepareInsertion"))
            ? request.value(QStringLiteral("prepareInsertion")).toInt()
            : -1;
}

void mfpAppDelegate::setDropDest(std::int32_t index, bool drawIndication)
{
    ImageListView::sharedImageListView().setDropDest(index, drawIndication);
}

void mfpAppDelegate::mRefreshAfterColorCorrection(const QString& newPath)
{
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->mRefreshAfterColorCorrection(newPath);
}
