// What the image-fix bridge (below the windows) asks of the picture-view
// manager and the browser.

#include "mfpAppDelegate.h"

#include "BrowserController.h"
#include "PicData.h"
#include "mfpPicViewManage.h"

void mfpAppDelegate::clearListViewItemAction(const QString& path, std::int32_t* prepareInsertion)
{
    // The map carries the path in and the answer out: after the call it is searched for
    // "prepareInsertion". A missing key is reported as -1, which keeps it apart from an answer of
    // 0.
    QVariantMap request { { QStringLiteral("path"), path } };
    BrowserController::sharedBrowserController().clearSelectedImage(request);
    if (prepareInsertion)
        *prepareInsertion = request.contains(QStringLiteral("prepareInsertion"))
            ? request.value(QStringLiteral("prepareInsertion")).toInt()
            : -1;
}

void mfpAppDelegate::mRefreshAfterColorCorrection(const QString& newPath)
{
    // Without a registered manager there is no view to refresh, and the call does nothing.
    if (mfpPicViewManage* manager = mfpPicViewManage::registered())
        manager->mRefreshAfterColorCorrection(newPath);
}
