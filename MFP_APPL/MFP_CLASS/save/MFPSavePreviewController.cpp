/*
 * Feeds the strip with the running job's scans and keeps the user's turns as numbers until they
 * are written. setupDataArray makes one element per page, whose itemID goes on naming the scan
 * after the strip is reordered. setRotate changes only the element's rotate value; turned
 * thumbnails and the zoom are made from the file plus that value, and rotateImage finally writes
 * it into the file and sets it back to 0. The job is looked up at each use, so each user of it has
 * to cope with there being none.
 */
#include "MFPSavePreviewController.h"

#include "MFPExifListManager.h"
#include "MFPSaveImageMatrix.h"
#include "OneClickJobAccess.h"
#include "PreviewLabelMatrix.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFZoomController.h"

#include "mfpAlert.h"

#include "ImageExt.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "Outfoldry.h"

#include <QLineEdit>

namespace {

const QRectF kWholePicture(0, 0, 1, 1);

QString savePreviewText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

// The name given to the base has to be the one MFPSaveImageMatrix posts, otherwise the preview
// would not hear its own strip being rearranged.
MFPSavePreviewController::MFPSavePreviewController(mfpSavePDFDlog* dialog)
    : mfpSavePDFPreviewController(dialog, std::make_unique<MFPSaveImageMatrix>(),
                                  std::make_unique<MFPSaveZoomController>(),
                                  QString::fromLatin1(kMFPThumbnailArrangedEX))
{
}

bool MFPSavePreviewController::isPreviewKind(SaveFileKind kind) const
{
    return kind == SaveFileKind::Jpeg || kind == SaveFileKind::Tiff || kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf
        || kind == SaveFileKind::Pict;
}

bool MFPSavePreviewController::hasFileNamePreview(SaveFileKind kind) const
{
    return kind == SaveFileKind::Jpeg || kind == SaveFileKind::Tiff || kind == SaveFileKind::Pdf || kind == SaveFileKind::Pict;
}

bool MFPSavePreviewController::remembersFileName(SaveFileKind) const
{
    return true;
}

bool MFPSavePreviewController::zoomTitledForKind(SaveFileKind kind) const
{
    return isPreviewKind(kind) || kind == SaveFileKind::AddPdf;
}

// JPEG, TIFF and PICT are settled here and return early. The other kinds go on to the base's
// handling, with the name field already put in the window.
void MFPSavePreviewController::modeChangeForKind(SaveFileKind kind)
{
    if (QLineEdit* signame = savePDFDelegate->signameTextField())
        signame->hide();
    savePDFDelegate->putFileNameFieldInWindow();
    QLineEdit* name = savePDFDelegate->filenameTextField();
    if (kind == SaveFileKind::Jpeg || kind == SaveFileKind::Tiff || kind == SaveFileKind::Pict) {
        name->setFocus();
        // Without a kept name the field is left with the text it has.
        if (_hasMultiFileName)
            name->setText(_multiFileName);
        setHeaderTexts(QString(), savePreviewText("IDS_SAVEPDF_MSG_8"));
        return;
    }
    mfpSavePDFPreviewController::modeChangeForKind(kind);
    if (kind == SaveFileKind::Pdf)
        name->setFocus();
}

void MFPSavePreviewController::beforeInitPreviewView()
{
    // Image info read earlier is dropped before the strip is built, because rotateImage may have
    // rewritten page files in place since then.
    NSImageImporter::clearCachedImageInfo();
}

// A negative count from the job is taken as 0, so setupDataArray then makes no elements.
std::int32_t MFPSavePreviewController::numberOfCheckedItems() const
{
    const OneClickJobAccess* job = OneClickJobAccess::running();
    return job ? std::max(0, job->scannedFileCount()) : 0;
}

// Rebuilding discards the order, the selection and all turns not yet written. Three scanned pages
// give the ids 0, 1 and 2, each with rotate 0.
void MFPSavePreviewController::setupDataArray()
{
    _dataArray.clear();
    for (std::int32_t page = 0; page < numberOfCheckedItems(); ++page)
        _dataArray.append({page, false, 0});
}

// `item` is a scan position, not a strip column, and is passed on unchecked. A null image means
// that there is no job or that the file gave no thumbnail.
QImage MFPSavePreviewController::getImageThumbnail(std::int32_t item)
{
    const OneClickJobAccess* job = OneClickJobAccess::running();
    QImage image;
    if (!job || NSImageImporter::getNSImageThumbnailFromURL(job->scannedFileURL(item), &image) != kNoErr)
        return {};
    return fitted(image, mfpSavePDFThumbnailCell::imageFrameSize());
}

// `rotateKind` is the whole turn measured from the file on disk, not the latest step: after two
// clicks to the right it is 2.
QImage MFPSavePreviewController::getRotateImageThumbnail(std::int32_t item, std::int32_t rotateKind)
{
    const OneClickJobAccess* job = OneClickJobAccess::running();
    QImage image;
    if (!job
        || NSImageImporter::getRetouchedNSImage(job->scannedFileURL(item), kWholePicture, true, rotateKind, false,
                                                false, &image)
            != kNoErr)
        return {};
    return fitted(image, mfpSavePDFThumbnailCell::imageFrameSize());
}

void MFPSavePreviewController::previewImageDoubleAction()
{
    const int column = previewImageMatrix()->selectedColumn();
    const mfpSavePDFThumbnailCell* cell = previewImageMatrix()->cellAtColumn(column);
    if (column < 0 || !cell)
        return;
    if (cell->isInvalid()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        return;
    }
    const OneClickJobAccess* job = OneClickJobAccess::running();
    if (!job || column >= _dataArray.size())
        return;
    QImage image;
    // The page is found by its itemID, since after reordering column 0 may hold scan 2. The
    // pending turn is applied to the loaded image only.
    if (NSImageImporter::getRetouchedNSImage(job->scannedFileURL(_dataArray.at(column).itemID), kWholePicture, false,
                                             _dataArray.at(column).rotate, false, false, &image)
        != kNoErr)
        return;
    showZoom(image, column, previewTextMatrix(), zoomTitledForKind(savePDFDelegate->savePDFFileKind()));
}

void MFPSavePreviewController::setRotate(std::int32_t quarterTurns, SaveFileKind kind)
{
    const int column = previewImageMatrix()->selectedColumn();
    if (column < 0 || column >= _dataArray.size())
        return;
    const std::int32_t item = _dataArray.at(column).itemID;
    // The stored turn is 0 to 3 and the step 1 or 3, so one subtraction is enough: 2 + 3 = 5
    // becomes 1, and 3 + 1 = 4 becomes 0.
    std::int32_t turns = _dataArray.at(column).rotate + quarterTurns;
    if (turns > 3)
        turns -= 4;
    if (OneClickJobAccess* job = OneClickJobAccess::running()) {
        // The limits are tested with the new turn before it is stored, so a refusal leaves the
        // element, its thumbnail and the dialog's limits as they were.
        QList<int> rotations;
        for (int i = 0; i < _dataArray.size(); ++i)
            rotations.append(i == column ? turns : _dataArray.at(i).rotate);
        const bool pictOK = job->fitsFileKind(SaveFileKind::Pict, nullptr, &rotations);
        if (kind == SaveFileKind::Pict && !pictOK) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), savePDFDelegate, nullptr);
            return;
        }
        const bool pdfOK = job->fitsFileKind(SaveFileKind::Pdf, nullptr, nullptr);
        savePDFDelegate->mSetLimitSize(pictOK, pdfOK);
    }
    _dataArray[column].rotate = turns;
    if (mfpSavePDFThumbnailCell* cell = previewImageMatrix()->cellAtColumn(column)) {
        // If no turned thumbnail can be made, the cell keeps its old picture while the turn stays
        // pending.
        const QImage turned = getRotateImageThumbnail(item, turns);
        if (!turned.isNull())
            cell->setImage(turned);
    }
    previewImageMatrix()->update();
}

StatusCode MFPSavePreviewController::rotateImage()
{
    const OneClickJobAccess* job = OneClickJobAccess::running();
    // No job counts as success, so ok() can go on to close the dialog.
    if (!job)
        return kNoErr;
    for (PreviewItem& element : _dataArray) {
        if (element.rotate == 0)
            continue;
        QUrl page = job->scannedFileURL(element.itemID);
        // The export writes the turned page beside it and replaces the page
        // only once complete: a failure leaves the scan as it was.
        const StatusCode status =
            Outfoldry::exportRetouchedFileFromURL(page, kWholePicture, false, element.rotate, false, false, page);
        if (status != kNoErr) {
            mfp_Alert_ForWriteFile(status, savePDFDelegate);
            return status;
        }
        // Cleared page by page, so that an OK repeated after a later page failed does not turn
        // this one again.
        element.rotate = 0;
        // The size is read from the replaced file, because one quarter turn swaps the sides: 2480
        // x 3508 becomes 3508 x 2480.
        if (MFPEXIFManager* exif = MFPExifListManager::sharedMFPExifListManager().exifDataAtItemID(element.itemID))
            exif->setImageSize(QSizeF(ImageExt::pixelSize(page.toLocalFile())));
    }
    return kNoErr;
}

QStringList MFPSavePreviewController::getFileNames() const
{
    return previewTextMatrix()->labels();
}
