// The add view of the save preview (kind 4): the user chooses an existing
// PDF of ours, its pages come first on a grey band, and the pictures follow,
// labelled with the page numbers they will get.

#include "mfpSavePDFPreviewController.h"

#include "PreviewLabelMatrix.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFZoomController.h"

#include "mfpAlert.h"

#include "CPDFImport.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "mfpStr.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QString pdfPreviewAddText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Every way of writing the extension, as the chooser filters by name.
QStringList pdfNameFilters()
{
    return {QStringLiteral("PDF (*.PDF *.PDf *.PdF *.Pdf *.pDF *.pDf *.pdF *.pdf)")};
}

} // namespace

// A missing file and a negative result both come back as 0, so the count can be used directly as a
// column count and loop bound.
std::int32_t mfpSavePDFPreviewController::numberOfPDFPages(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    return std::max(0, NSImageImporter::getPDFNumOfPagesNA(path));
}

// Existence is tested on every call, so a PDF deleted after it was chosen gives an empty path
// although _sourcePDFPath still holds the old one.
QString mfpSavePDFPreviewController::sourcePDFPath() const
{
    return !_sourcePDFPath.isEmpty() && QFileInfo::exists(_sourcePDFPath) ? _sourcePDFPath : QString();
}

// An accepted PDF returns from inside the last branch. Cancelling, an unusable path and a PDF that
// fails the origin query all fall through to the end, where the add view is either kept as it is
// or left.
void mfpSavePDFPreviewController::open()
{
    FileChooserRequest request;
    request.nameFilters = pdfNameFilters();
    request.parent = savePDFDelegate;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    if (!chosen.isEmpty()) {
        const QString path = chosen.first();
        const QUrl url = QUrl::fromLocalFile(path);
        if (path.isEmpty() || !QFileInfo::exists(path) || !url.isValid()) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        } else if (!CPDFImport::PDFQueryOriginalFromURL(url)) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_SAVEPDF_MSG_26"), QString(), savePDFDelegate, nullptr);
        } else {
            // Cleared only once a PDF is accepted: until then the check at the end must still see
            // that the strip on show is invalid.
            _invalidPDF = false;
            _sourcePDFPath = path;
            showNormalHeader(false);
            previewFooterTextField->setText(pdfPreviewAddText("IDS_SAVEPDF_MSG_10"));
            savePDFDelegate->putFileNameFieldInWindow();
            savePDFDelegate->filenameTextField()->setFocus();
            // At least 40 pixels are assumed, so that a very narrow field still gets a usable
            // width for shortening. The tooltip keeps the full path.
            const int width = std::max(40, sourcePDFPathTextField->width());
            sourcePDFPathTextField->setText(mfp_Str_NSStrEllipsedPath(width, path, sourcePDFPathTextField->font()));
            sourcePDFPathTextField->setToolTip(path);
            const QFileInfo file(path);
            // Only the last suffix is dropped: "plan.v2.pdf" suggests "plan.v2_NEW". Any other
            // suffix leaves the name field as it was.
            if (file.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
                savePDFDelegate->filenameTextField()->setText(file.completeBaseName() + QStringLiteral("_NEW"));
            // Must come before initAddView, which takes the number of columns to build from this
            // count.
            _sourcePDFPages = numberOfPDFPages(path);
            initAddView();
            savePDFDelegate->raise();
            savePDFDelegate->activateWindow();
            const float pitch = float(_addImageMatrix->cellSize().width() + _addImageMatrix->intercellSpacing());
            // Aims at the last existing page, where the added pictures join on: with 4 pages that
            // is 3 pitches plus 5.
            scrollToX(float(_sourcePDFPages - 1) * pitch + 5);
            _previewScrollView->update();
            return;
        }
    }
    // Cancelling while a good PDF is shown keeps it. Without an add view, or after invalidPDF,
    // there is nothing to return to, so the earlier file kind comes back.
    if (addViewShown() && !_invalidPDF)
        return;
    backToPreviousMode();
}

// Builds the page strip afresh from _sourcePDFPages, so that count and the source path must be set
// first.
void mfpSavePDFPreviewController::initAddView()
{
    // cancelRequests stops delayed loads without lowering this count. Left at 1, it would keep
    // firedByTimer from asking for any page of the new strip.
    _addThumbnailLoadingCount = 0;
    _addRequests.clear();
    const int columns = _addImageMatrix->numberOfColumns();
    // Runs from the last column down, so removing one does not shift the indexes still to be
    // removed.
    for (int column = columns - 1; column >= 0; --column) {
        _addImageMatrix->removeColumn(column);
        _addTextMatrix->removeColumn(column);
    }
    resizeDocumentView(_checkedItems, _sourcePDFPages);
    const QString format = pdfPreviewAddText("IDS_SAVEPDF_MSG_14");
    // Labels count from 1: column 0 is labelled as page 1. Each image column needs its text
    // column, as both are addressed by the same index.
    for (int page = 0; page < _sourcePDFPages; ++page) {
        _addImageMatrix->addColumn()->setPrepare(true);
        _addTextMatrix->addColumn(format.arg(QString::number(page + 1)));
    }
    _addImageMatrix->sizeToCells();
    _addTextMatrix->sizeToCells();
    setPreviewMatrixText(savePDFDelegate->savePDFFileKind());
    _addImageMatrix->update();
    _addTextMatrix->update();
    // Comes last because it numbers the cells and marks the visible ones, so the columns must
    // already exist.
    startAddThumbnailLoading();
}

// Gives up the whole PDF, not just one page, and asks for another. The flag is raised first
// because open reads it: if the user cancels there, the dialog goes back to the previous kind.
void mfpSavePDFPreviewController::invalidPDF()
{
    _invalidPDF = true;
    // Must precede the loop: cancelling turns waiting and loading cells idle, which would undo the
    // done state set below.
    stopAddThumbnailLoading();
    for (int column = 0; column < _addImageMatrix->numberOfColumns(); ++column) {
        mfpSavePDFThumbnailCell* cell = _addImageMatrix->cellAtColumn(column);
        cell->setInvalid(true);
        // markVisibleCells leaves done cells alone, so scrolling cannot start new loads from the
        // unusable file.
        cell->setLoadingState(kThumbnailDone);
    }
    _addImageMatrix->update();
    const QString key = QStringLiteral("IDS_ERROR11_MSG_1");
    mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(QFileInfo(_sourcePDFPath).fileName()),
                                savePDFDelegate);
    open();
}

// A negative _lastMenuItem means there is no kind to go back to. The name is restored after the
// kind change, so the kept name stands whatever that change does to the field.
void mfpSavePDFPreviewController::backToPreviousMode()
{
    if (_lastMenuItem >= 0) {
        savePDFDelegate->fileTypePopUp()->setCurrentIndex(_lastMenuItem);
        savePDFDelegate->mAct_ChangeFileKindPop();
    }
    if (_hasMultiFileName) {
        savePDFDelegate->filenameTextField()->setText(_multiFileName);
        savePDFDelegate->filenameTextField()->update();
    }
}

void mfpSavePDFPreviewController::addImageDoubleAction()
{
    const int column = _addImageMatrix->selectedColumn();
    const mfpSavePDFThumbnailCell* cell = _addImageMatrix->cellAtColumn(column);
    if (column < 0 || !cell)
        return;
    if (cell->isInvalid()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        return;
    }
    const QFileInfo file(_sourcePDFPath);
    QImage page;
    // PDF pages count from 1, hence column + 1. A missing file, a failed read and an empty picture
    // all end in invalidPDF, whereas a thumbnail that cannot be drawn marks only its own cell.
    if (!_sourcePDFPath.isEmpty() && file.exists() && !file.isDir()
        && NSImageImporter::getNSImageFromPDFFromURL(QUrl::fromLocalFile(_sourcePDFPath), &page, column + 1, -1)
            == kNoErr
        && !page.isNull()) {
        _zoomController->setWindowTitle(_addTextMatrix->labelAtColumn(column));
        _zoomController->showZoomWindow(page);
        return;
    }
    invalidPDF();
}
