/*
 * Builds a scrolling strip of picture thumbnails with a label under each, and keeps it in step
 * with the dialog's file kind, name field and folder. A kind change enters at changeMode, which
 * swaps header texts and either rebuilds the strip through initPreviewView or resizes and relabels
 * the existing one. _dataArray holds the order of the pictures, and its entry i must describe the
 * same picture as column i of the image matrix, so a reorder changes both. Labels belong to
 * positions rather than pictures and are recomputed from the kind, name and folder. Double clicks
 * load the picture again from its URL for the zoom window.
 */
#include "mfpSavePDFPreviewController.h"

#include "PreviewLabelMatrix.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFScrollDocumentView.h"
#include "mfpSavePDFZoomController.h"

#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "FileOps.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "mfpFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

QString pdfPreviewText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// One point below the application font, but not under 6: a 13 point font gives 12. Qt reports a
// point size of -1 for a font set in pixels, and the lower bound turns that into 6 as well.
QFont smallerFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    return font;
}

// The label matrices sit under the cards (which end 108 below the top).
constexpr qreal kLabelTop = 112;

} // namespace

// Supplies the standard parts to the protected constructor. A subclass passes its own there,
// because a virtual call made while the base class is being constructed would not reach the
// subclass.
mfpSavePDFPreviewController::mfpSavePDFPreviewController(mfpSavePDFDlog* dialog)
    : mfpSavePDFPreviewController(dialog, std::make_unique<mfpSavePDFImageMatrix>(),
                                  std::make_unique<mfpSavePDFZoomController>(),
                                  QString::fromLatin1(kMFPThumbnailArranged))
{
}

mfpSavePDFPreviewController::mfpSavePDFPreviewController(mfpSavePDFDlog* dialog,
                                                         std::unique_ptr<mfpSavePDFImageMatrix> imageMatrix,
                                                         std::unique_ptr<mfpSavePDFZoomController> zoom,
                                                         const QString& arrangedName)
    : savePDFDelegate(dialog)
{
    awakeFromNib(std::move(imageMatrix), std::move(zoom), arrangedName);
}

// The observer added in awakeFromNib captures this, so it has to be removed before the object is
// gone, or a later drop would call into freed memory.
mfpSavePDFPreviewController::~mfpSavePDFPreviewController()
{
    stopTimer();
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Creates the widgets once, from the constructor. It must stay free of calls to the virtual kind
// rules, since the subclass part does not exist yet at that point. The strip has no columns when
// it returns; they come with the first changeMode that reloads.
void mfpSavePDFPreviewController::awakeFromNib(std::unique_ptr<mfpSavePDFImageMatrix> imageMatrix,
                                               std::unique_ptr<mfpSavePDFZoomController> zoom,
                                               const QString& arrangedName)
{
    _multiFileName.clear();
    _hasMultiFileName = false;
    _isPreviewThumbnailLoadCanceling = false;
    _isAddThumbnailLoadCanceling = false;

    _previewArea = new QWidget;
    _previewArea->setObjectName(QStringLiteral("previewArea"));
    auto* layout = new QVBoxLayout(_previewArea);
    layout->setContentsMargins(0, 0, 0, 0);

    previewHeaderView = new QWidget(_previewArea);
    auto* header = new QVBoxLayout(previewHeaderView);
    header->setContentsMargins(0, 0, 0, 0);
    normalHeaderView = new QWidget(previewHeaderView);
    auto* normal = new QHBoxLayout(normalHeaderView);
    normal->setContentsMargins(0, 0, 0, 0);
    normalHeaderTextField = new QLabel(pdfPreviewText("IDS_SAVEPDF_MSG_5"), normalHeaderView);
    normal->addWidget(normalHeaderTextField, 1);
    addHeaderView = new QWidget(previewHeaderView);
    auto* add = new QGridLayout(addHeaderView);
    add->setContentsMargins(0, 0, 0, 0);
    addHeaderTextField = new QLabel(pdfPreviewText("IDS_SAVEPDF_MSG_7"), addHeaderView);
    addHeaderTextField->setFont(smallerFont());
    addHeaderTextField->setWordWrap(true);
    sourcePDFTitleTextField = new QLabel(pdfPreviewText("IDS_SAVEPDF_MSG_11"), addHeaderView);
    sourcePDFPathTextField = new QLabel(addHeaderView);
    sourcePDFPathTextField->setObjectName(QStringLiteral("sourcePDFPathTextField"));
    sourcePDFPathTextField->setMinimumWidth(200);
    sourcePDFOpenButton = new QPushButton(pdfPreviewText("IDS_SAVEPDF_MSG_19"), addHeaderView);
    sourcePDFOpenButton->setToolTip(pdfPreviewText("IDS_SAVEPDF2_MSG_1"));
    add->addWidget(addHeaderTextField, 0, 0, 1, 3);
    add->addWidget(sourcePDFTitleTextField, 1, 0);
    add->addWidget(sourcePDFPathTextField, 1, 1);
    add->addWidget(sourcePDFOpenButton, 1, 2);
    add->setColumnStretch(1, 1);
    header->addWidget(normalHeaderView);
    header->addWidget(addHeaderView);
    layout->addWidget(previewHeaderView);

    _previewScrollView = new QScrollArea(_previewArea);
    _previewScrollView->setObjectName(QStringLiteral("previewScrollView"));
    _previewScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _previewScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document view keeps the size resizeDocumentView gives it. Were it resizable, the scroll
    // area would stretch it to the viewport and override the computed width.
    _previewScrollView->setWidgetResizable(false);
    _previewScrollView->setToolTip(pdfPreviewText("IDS_SAVEPDF2_MSG_2"));
    const int frame = _previewScrollView->frameWidth();
    // The frame is added on both sides and the scroll bar's height below, so that the viewport
    // itself measures kStripWidth by kStripHeight. contentWidth subtracts the same frame again and
    // gives 520.
    _previewScrollView->setFixedSize(kStripWidth + 2 * frame,
                                     kStripHeight + 2 * frame
                                         + _previewScrollView->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(_previewScrollView);

    previewFooterTextField = new QLabel(_previewArea);
    previewFooterTextField->setFont(smallerFont());
    previewFooterTextField->setWordWrap(true);
    layout->addWidget(previewFooterTextField);

    // The document view fills the visible strip; the matrices lie in it.
    _previewScrollDocumentView = new mfpSavePDFScrollDocumentView;
    _previewScrollDocumentView->resize(kStripWidth, kStripHeight);
    // Ownership passes from the unique_ptr to the Qt parent set on the next line; the member is
    // then a plain pointer that must not be deleted here.
    _previewImageMatrix = imageMatrix.release();
    _previewImageMatrix->setParent(_previewScrollDocumentView);
    _previewTextMatrix = new PreviewLabelMatrix(_previewScrollDocumentView);
    _addImageMatrix = new mfpSavePDFAddImageMatrix(_previewScrollDocumentView);
    _addTextMatrix = new PreviewLabelMatrix(_previewScrollDocumentView);
    _previewScrollView->setWidget(_previewScrollDocumentView);

    for (ThumbnailMatrix* matrix : {static_cast<ThumbnailMatrix*>(_previewImageMatrix),
                                    static_cast<ThumbnailMatrix*>(_addImageMatrix)}) {
        matrix->setCellSize(QSizeF(kCellWidth, contentWidth() > 0 ? kStripHeight : kStripHeight));
        matrix->setIntercellSpacing(0);
        matrix->move(0, 0);
    }
    // A label and its gap take 78 + 10 = 88, the width of one image cell, so column c of the
    // labels stays under column c of the images. Changing one of these constants alone would make
    // the labels drift along the strip.
    for (PreviewLabelMatrix* labels : {_previewTextMatrix, _addTextMatrix}) {
        labels->setCellSize(QSizeF(kLabelWidth, 16));
        labels->setIntercellSpacing(kLabelSpacing);
        labels->move(int(kLabelSpacing), int(kLabelTop));
    }
    // resizeDocumentView places both label matrices relative to this origin.
    _textMatrixBaseOrigin = QPointF(kLabelSpacing, kLabelTop);

    _previewImageMatrix->setAction([this] { selectThumbnail(); });
    _addImageMatrix->setAction([this] { selectAddThumbnail(); });
    _addImageMatrix->setDoubleAction([this] { addImageDoubleAction(); });
    _zoomController = std::move(zoom);

    sourcePDFPathTextField->clear();
    showNormalHeader(true);
    showAddMatrices(false);

    NotificationCenter::defaultCenter().addObserver(this, arrangedName, nullptr,
                                                    [this](const Notification& note) { thumbnailArranged(note); });
    // Scrolling brings other cells into view, including when scrollToX moves the bar from code, so
    // both go through viewBoundsChanged.
    connect(_previewScrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { viewBoundsChanged(); });
    connect(sourcePDFOpenButton, &QPushButton::clicked, this, [this] { open(); });
}

float mfpSavePDFPreviewController::contentWidth() const
{
    return float(_previewScrollView->width() - 2 * _previewScrollView->frameWidth());
}

QString mfpSavePDFPreviewController::footerText() const
{
    return previewFooterTextField->text();
}

QString mfpSavePDFPreviewController::headerText() const
{
    return normalHeaderTextField->text();
}

void mfpSavePDFPreviewController::showNormalHeader(bool normal)
{
    normalHeaderView->setVisible(normal);
    addHeaderView->setVisible(!normal);
}

// Asks for the explicit hidden state rather than isVisible, which is also false while a parent
// window is not on screen. The answer is therefore right before the dialog is shown.
bool mfpSavePDFPreviewController::addHeaderShown() const
{
    return !addHeaderView->isHidden();
}

// Also sets the state that addViewShown reports, which changeMode uses to decide whether to
// remember the file name and whether the add view may stay.
void mfpSavePDFPreviewController::showAddMatrices(bool show)
{
    _addImageMatrix->setVisible(show);
    _addTextMatrix->setVisible(show);
}

bool mfpSavePDFPreviewController::addViewShown() const
{
    return !_addImageMatrix->isHidden();
}

void mfpSavePDFPreviewController::setHeaderTexts(const QString& header, const QString& footer)
{
    normalHeaderTextField->setText(header);
    previewFooterTextField->setText(footer);
}

// ---- Kinds ---------------------------------------------------------------------

bool mfpSavePDFPreviewController::isPreviewKind(SaveFileKind kind) const
{
    // AddPdf is left out because changeMode deals with it in a branch of its own, before this
    // test.
    return kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf;
}

// Kinds accepted here get file names as labels, which depend on the folder and the name field;
// setPreviewMatrixText gives the page kinds numbers instead.
bool mfpSavePDFPreviewController::hasFileNamePreview(SaveFileKind kind) const
{
    return kind == SaveFileKind::Pdf;
}

bool mfpSavePDFPreviewController::remembersFileName(SaveFileKind previousKind) const
{
    return previousKind == SaveFileKind::Pdf || previousKind == SaveFileKind::MultiPdf;
}

bool mfpSavePDFPreviewController::zoomTitledForKind(SaveFileKind kind) const
{
    return kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf || kind == SaveFileKind::AddPdf;
}

// Must run before the labels are set: it puts the remembered name back into the name field, and
// the sequential labels are made from that field's text.
void mfpSavePDFPreviewController::modeChangeForKind(SaveFileKind kind)
{
    QLineEdit* name = savePDFDelegate->filenameTextField();
    if (kind == SaveFileKind::Pdf) {
        // The flag tells a name that was remembered as empty from no name remembered yet; in the
        // second case the field keeps its text.
        if (_hasMultiFileName)
            name->setText(_multiFileName);
        setHeaderTexts(pdfPreviewText("IDS_SAVEPDF_MSG_5"), pdfPreviewText("IDS_SAVEPDF_MSG_8"));
    } else if (kind == SaveFileKind::MultiPdf) {
        savePDFDelegate->putFileNameFieldInWindow();
        name->setFocus();
        if (_hasMultiFileName)
            name->setText(_multiFileName);
        setHeaderTexts(pdfPreviewText("IDS_SAVEPDF_MSG_6"), pdfPreviewText("IDS_SAVEPDF_MSG_9"));
    }
}

// Switches the strip to another file kind. With needReloadPreview the items are read anew from the
// list, which drops the user's order; without it the columns, their order and their thumbnails
// stay, and just the layout and labels change.
void mfpSavePDFPreviewController::changeMode(SaveFileKind kind, bool needReloadPreview)
{
    if (needReloadPreview)
        _sourcePDFPath.clear();
    // Taken before modeChangeForKind writes to the field, so a name typed under Pdf carries over
    // to MultiPdf and back. While the add view is up the field is not read, and the earlier
    // remembered name is kept.
    if (!addViewShown() && remembersFileName(savePDFDelegate->prevSavePDFFileKind())) {
        _multiFileName = savePDFDelegate->filenameTextField()->text();
        _hasMultiFileName = true;
    }
    if (kind == SaveFileKind::AddPdf) {
        const bool choose = mfp_Alert_CustomOkCabcelAlert_ResStr(
            2, QStringLiteral("IDS_SAVEPDF_MSG_23"), QString(), pdfPreviewText("IDS_SAVEPDF_MSG_24"), pdfPreviewText("IDS_SAVEPDF_MSG_25"));
        // Declining the choice returns to the previous mode, unless the add view already shows a
        // valid PDF, in which case that view simply stays.
        if (choose)
            open();
        else if (!(addViewShown() && !_invalidPDF))
            backToPreviousMode();
        return;
    }
    if (!isPreviewKind(kind))
        return;
    showNormalHeader(true);
    modeChangeForKind(kind);
    showAddMatrices(false);
    if (needReloadPreview) {
        beforeInitPreviewView();
        initPreviewView();
    } else {
        // _checkedItems is the count from the last initPreviewView. Passing 0 PDF pages moves the
        // pictures back to the left edge if the add view had pushed them right.
        resizeDocumentView(_checkedItems, 0);
        setPreviewMatrixText(kind);
    }
    _previewScrollView->update();
    // Reached for the preview kinds alone; the AddPdf branch returns earlier and does not record
    // its menu index here.
    _lastMenuItem = savePDFDelegate->fileTypePopUp()->currentIndex();
}

// ---- The preview view ----------------------------------------------------------

std::int32_t mfpSavePDFPreviewController::numberOfCheckedItems() const
{
    const Rosterkeep* list = Rosterkeep::currentRosterkeep();
    return list ? static_cast<std::int32_t>(std::max<qint64>(0, list->numOfCheckedItems())) : 0;
}

// Collects the checked pictures in list order, storing each one's index in the whole list. With
// the first and third of three pictures checked, the items get itemID 0 and 2 at columns 0 and 1,
// so a column must go through itemIDFromInfoArray before it is used on the list.
void mfpSavePDFPreviewController::setupDataArray()
{
    _dataArray.clear();
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    Handle<PicData>* records = list ? list->getPicDataH() : nullptr;
    if (!records)
        return;
    // The span is used strictly between lock and unlock. The early return above comes before the
    // lock, so each lock has its unlock.
    const std::span<PicData> pictures = records->lock();
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        if (pictures[index].checked)
            _dataArray.append({static_cast<std::int32_t>(index), false, 0});
    }
    records->unlock();
}

// Rebuilds the strip from the current list. Columns must exist before they are labelled, and the
// document must have its width before scrollToX works out the scroll range, so loading starts
// last.
void mfpSavePDFPreviewController::initPreviewView()
{
    _checkedItems = numberOfCheckedItems();
    if (_checkedItems < 1)
        return;
    _previewThumbnailLoadingCount = 0;
    _previewImageMatrix->setDragging(false);
    // Removed from the last to the first, so that the indexes still to be visited do not shift.
    for (int column = _previewImageMatrix->numberOfColumns() - 1; column >= 0; --column)
        _previewImageMatrix->removeColumn(column);
    for (int column = _previewTextMatrix->numberOfColumns() - 1; column >= 0; --column)
        _previewTextMatrix->removeColumn(column);
    // The keys hold column numbers of the strip just removed, which mean nothing for the new
    // columns.
    _previewRequests.clear();

    setupDataArray();
    resizeDocumentView(static_cast<int>(_dataArray.size()), 0);
    for (qsizetype i = 0; i < _dataArray.size(); ++i) {
        // Each image column starts as a placeholder, to be filled when its thumbnail is loaded;
        // its label column is added in the same pass so the counts match.
        _previewImageMatrix->addColumn()->setPrepare(true);
        _previewTextMatrix->addColumn();
    }
    _previewImageMatrix->sizeToCells();
    _previewTextMatrix->sizeToCells();
    setPreviewMatrixText(savePDFDelegate->savePDFFileKind());
    scrollToX(0);
    _previewScrollDocumentView->update();
    startPreviewThumbnailLoading();
}

std::optional<float> mfpSavePDFPreviewController::documentWidth(int pictures, int pdfPages, float contentWidth,
                                                                float cellWidth)
{
    if (pictures < 1 || pdfPages < 0)
        return std::nullopt;
    // The added 10 leaves 5 on either side of the cells: 3 pictures of 88 give 274.
    if (pdfPages == 0)
        return float(pictures * cellWidth + 10);
    // Enough pictures to fill the view need no extra room. With 520 visible, 520 / 88 is cut to 5,
    // so 2 pages and 5 pictures give 7 * 88 + 10 = 626.
    if (static_cast<int>(contentWidth / cellWidth) <= pictures)
        return float((pictures + pdfPages) * cellWidth + 10);
    // One page and a few pictures fit into the visible width, so there is nothing to scroll.
    if (pdfPages == 1)
        return contentWidth;
    // Widens the document so that scrolling to the end leaves the last page at the left edge with
    // the pictures after it. For 3 pages, 2 pictures and 520 visible: 264 + 432 + 5 = 701, so the
    // furthest scroll is 181, which is 5 + 2 * 88, where the third page begins.
    return float(pdfPages * cellWidth + (contentWidth - cellWidth) + 5);
}

// Sets the document's width and lays the matrices side by side. Counts that documentWidth rejects
// leave size and positions untouched.
void mfpSavePDFPreviewController::resizeDocumentView(int pictures, int pdfPages)
{
    const float cellWidth = float(_previewImageMatrix->cellSize().width());
    const std::optional<float> width = documentWidth(pictures, pdfPages, contentWidth(), cellWidth);
    if (!width)
        return;
    _previewScrollDocumentView->resize(static_cast<int>(std::ceil(*width)), _previewScrollDocumentView->height());
    if (pdfPages > 0) {
        showAddMatrices(true);
        _addImageMatrix->move(5, _addImageMatrix->y());
        _addTextMatrix->move(_textMatrixBaseOrigin.toPoint());
        // For 2 pages this is 176: the pictures start at 181, their labels at 186, and the grey
        // band ends at 181, exactly where the pictures begin.
        const float pages = float(pdfPages) * cellWidth;
        _previewImageMatrix->move(static_cast<int>(_addImageMatrix->x() + pages), _previewImageMatrix->y());
        _previewTextMatrix->move(static_cast<int>(pages + _textMatrixBaseOrigin.x()), _previewTextMatrix->y());
        _previewScrollDocumentView->setGrayAndWhiteDraw(pages + 5);
    } else {
        showAddMatrices(false);
        _previewImageMatrix->move(5, 0);
        _previewTextMatrix->move(_textMatrixBaseOrigin.toPoint());
        _previewScrollDocumentView->setGrayAndWhiteDraw(0);
    }
    _previewTextMatrix->raise();
    _addTextMatrix->raise();
    _previewScrollDocumentView->update();
    _previewScrollView->update();
}

// Scrolls to x, cut to the valid range. The range is set first because a scroll bar limits its
// value to the current range; 10 pictures make the document 890 wide, so x may go up to 370.
void mfpSavePDFPreviewController::scrollToX(qreal x)
{
    QScrollBar* bar = _previewScrollView->horizontalScrollBar();
    // The range follows the document at once, also before the strip is shown.
    bar->setRange(0, std::max(0, _previewScrollDocumentView->width() - static_cast<int>(contentWidth())));
    bar->setPageStep(static_cast<int>(contentWidth()));
    bar->setValue(static_cast<int>(std::clamp<qreal>(x, 0, bar->maximum())));
}

// ---- Labels ------------------------------------------------------------------------

void mfpSavePDFPreviewController::setPreviewMatrixText(SaveFileKind kind)
{
    if (hasFileNamePreview(kind)) {
        setPreviewMatrixTextSequential();
        return;
    }
    // The added pictures continue the numbering of the source PDF: after 4 pages the first picture
    // is page 5.
    const int first = kind == SaveFileKind::AddPdf ? _sourcePDFPages : 0;
    if (kind != SaveFileKind::MultiPdf && kind != SaveFileKind::AddPdf)
        return;
    const QString format = pdfPreviewText("IDS_SAVEPDF_MSG_14");
    for (int column = 0; column < _previewTextMatrix->numberOfColumns(); ++column)
        _previewTextMatrix->setLabelAtColumn(column, format.arg(QString::number(first + column + 1)));
    _previewTextMatrix->update();
}

QStringList mfpSavePDFPreviewController::sequentialNames(const QString& folder, const QString& name, int count)
{
    // A base name counts as taken if a file with any one of the four extensions exists, whatever
    // kind is about to be saved.
    const auto isFree = [&folder](const QString& base) {
        for (const char* extension : {"pdf", "jpg", "tif", "pct"}) {
            if (QFileInfo::exists(QStringLiteral("%1/%2.%3").arg(folder, base, QLatin1String(extension))))
                return false;
        }
        return true;
    };
    QStringList names;
    // Shared by all pictures and never set back, so a number once tried is not offered again. If
    // Scan.jpg and Scan_0001.pdf exist, three pictures get Scan_0002, Scan_0003 and Scan_0004.
    quint32 counter = 1;
    QString tried = name;
    for (int picture = 0; picture < count; ++picture) {
        if (picture == 0 && isFree(name)) {
            names.append(name);
            continue;
        }
        while (true) {
            // Ends the search before the counter could wrap to 0 and loop without end.
            if (counter == std::numeric_limits<quint32>::max())
                break;
            tried = FileOps::sequenceName(name, counter++);
            if (isFree(tried))
                break;
        }
        names.append(tried);
    }
    return names;
}

// Each run looks at the disk for every label, up to four files per name tried, and in the Pdf kind
// it runs again at each change of the name.
void mfpSavePDFPreviewController::setPreviewMatrixTextSequential()
{
    QString folder = savePDFDelegate->mGetDestPath();
    // The names have to be tested in the dated subfolder when that option is on, since names taken
    // in the parent folder do not matter there.
    if (savePDFDelegate->todaysSubDirButton()->isChecked())
        folder = mfp_File_MakePathTodaySubDir(0, folder);
    const QStringList names = sequentialNames(folder, savePDFDelegate->filenameTextField()->text(),
                                              _previewTextMatrix->numberOfColumns());
    for (int column = 0; column < names.size(); ++column)
        _previewTextMatrix->setLabelAtColumn(column, names.at(column));
    _previewTextMatrix->update();
}

// Turning the dated subfolder on or off changes which names are free, so the file name labels are
// made again.
void mfpSavePDFPreviewController::checkSubDir()
{
    if (savePDFDelegate->savePDFFileKind() == SaveFileKind::Pdf)
        setPreviewMatrixTextSequential();
}

void mfpSavePDFPreviewController::controlTextDidChange()
{
    setPreviewMatrixText(savePDFDelegate->savePDFFileKind());
}

// ---- Selection and reordering ----------------------------------------------------

std::int32_t mfpSavePDFPreviewController::itemIDFromInfoArray(int index) const
{
    // 0 is also the index of the first picture in the list, so the result cannot show that the
    // index was out of range; check the column before relying on it.
    return index >= 0 && index < _dataArray.size() ? _dataArray.at(index).itemID : 0;
}

bool mfpSavePDFPreviewController::selectedValueFromInfoArray(int index) const
{
    return index >= 0 && index < _dataArray.size() && _dataArray.at(index).selected;
}

// The action of the image matrix for single and double clicks alike. The second click of a double
// click opens the zoom and leaves the selection alone.
void mfpSavePDFPreviewController::selectThumbnail()
{
    if (_previewImageMatrix->clickCount() == 2) {
        previewImageDoubleAction();
        return;
    }
    const int column = _previewImageMatrix->selectedColumn();
    if (column >= 0) {
        setThumbnailSelectAt(column);
        _previewImageMatrix->update();
    }
}

// The selection is held twice, in _dataArray and in the cells, and both are cleared and set
// together so that at most one picture is selected. A refused column, such as an invalid cell,
// keeps the earlier selection.
void mfpSavePDFPreviewController::setThumbnailSelectAt(int column)
{
    mfpSavePDFThumbnailCell* cell = _previewImageMatrix->cellAtColumn(column);
    if (column < 0 || !cell || cell->isInvalid() || column >= _dataArray.size())
        return;
    for (int i = 0; i < _dataArray.size(); ++i)
        _dataArray[i].selected = false;
    for (int i = 0; i < _previewImageMatrix->numberOfColumns(); ++i)
        _previewImageMatrix->cellAtColumn(i)->setSelected(false);
    _dataArray[column].selected = true;
    cell->setSelected(true);
}

void mfpSavePDFPreviewController::thumbnailArranged(const Notification& notification)
{
    // Position 0 is valid, and toInt also gives 0 for a missing or unreadable value, so the flags
    // are needed to tell the two apart.
    bool hasOld = false;
    bool hasNew = false;
    const int oldPosition = notification.userInfo.value(QStringLiteral("oldPosition")).toInt(&hasOld);
    const int newPosition = notification.userInfo.value(QStringLiteral("newPosition")).toInt(&hasNew);
    if (hasOld && hasNew && oldPosition >= 0 && newPosition >= 0)
        arrangeCellPosition(oldPosition, newPosition);
}

// Moves a picture to an insertion point, where point n means before column n and the count means
// behind the last. With A B C D E, moving column 1 to point 4 puts B before E and gives A C D B E.
void mfpSavePDFPreviewController::arrangeCellPosition(int oldPosition, int newPosition)
{
    const int count = static_cast<int>(_dataArray.size());
    if (oldPosition < 0 || newPosition < 0 || oldPosition > count || newPosition > count)
        return;
    if (newPosition > oldPosition) {
        // Just behind itself; otherwise the picture leaves its place first.
        if (newPosition - oldPosition == 1)
            return;
        // Taking the picture out shifts everything behind it one place left, so a target to its
        // right drops by one: point 4 becomes column 3. A target to its left needs no change.
        --newPosition;
    }
    if (newPosition == oldPosition || oldPosition >= count || newPosition >= count)
        return;
    // Must mirror the move of the cell below, or the save order would differ from the strip. The
    // label matrix is not touched, because names and page numbers stay with their positions.
    _dataArray.move(oldPosition, newPosition);
    // Kept so that the strip can be put back where the user had scrolled it once the matrix has
    // been changed and resized.
    const int origin = _previewScrollView->horizontalScrollBar()->value();
    std::unique_ptr<mfpSavePDFThumbnailCell> cell = _previewImageMatrix->takeColumn(oldPosition);
    _previewImageMatrix->insertColumn(newPosition, std::move(cell));
    _previewImageMatrix->sizeToCells();
    scrollToX(origin);
    _previewImageMatrix->setDragging(false);
    _previewImageMatrix->selectCellAtColumn(newPosition);
    _previewImageMatrix->update();
}

// ---- Zoom --------------------------------------------------------------------------

void mfpSavePDFPreviewController::showZoom(const QImage& image, int column, const PreviewLabelMatrix* labels,
                                           bool titled)
{
    const QScreen* screen = QApplication::primaryScreen();
    // The zoomed image is limited to the usable height of the main screen, or to 768 when there is
    // no screen to ask.
    const float limit = screen ? float(screen->availableGeometry().height()) : 768.0f;
    const QImage shown = NSImageImporter::scaleDownImageWithQuality(image, limit);
    if (shown.isNull())
        return;
    if (titled && labels)
        _zoomController->setWindowTitle(labels->labelAtColumn(column));
    _zoomController->showZoomWindow(shown);
}

// Zooms the selected picture from its URL rather than enlarging the thumbnail. An invalid cell
// brings an alert, while a picture that fails to load here just opens no window.
void mfpSavePDFPreviewController::previewImageDoubleAction()
{
    const int column = _previewImageMatrix->selectedColumn();
    const mfpSavePDFThumbnailCell* cell = _previewImageMatrix->cellAtColumn(column);
    if (column < 0 || !cell)
        return;
    if (cell->isInvalid()) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        return;
    }
    const std::int32_t item = itemIDFromInfoArray(column);
    Rosterkeep* list = Rosterkeep::currentRosterkeep();
    Handle<PicData>* records = list ? list->getPicDataH() : nullptr;
    // The item number was stored when the strip was built, so it is checked against the present
    // size of the list before the record is copied.
    if (!records || item >= std::int32_t(records->size()))
        return;
    PicData picture;
    records->get(std::size_t(item), &picture);
    const QRectF trim = trimRatio(item);
    QImage image;
    // A retouched picture is loaded with its trim, rotation and flips applied, so the zoom shows
    // the edits; any other is loaded directly.
    const StatusCode status = isRetouchedImage(item)
        ? NSImageImporter::getRetouchedNSImage(picture.url, trim, false, picture.rotateKind, picture.flipHorizontal != 0,
                                               picture.flipVertical != 0, &image)
        : NSImageImporter::getNSImagePhotoFromURL(picture.url, &image);
    if (status != kNoErr)
        return;
    showZoom(image, column, _previewTextMatrix, zoomTitledForKind(savePDFDelegate->savePDFFileKind()));
}

// ---- Ending --------------------------------------------------------------------------

void mfpSavePDFPreviewController::ending()
{
    stopPreviewThumbnailLoading();
    stopAddThumbnailLoading();
    _previewThumbnailLoadingCount = 0;
    _addThumbnailLoadingCount = 0;
    for (int column = _previewImageMatrix->numberOfColumns() - 1; column >= 0; --column)
        _previewImageMatrix->removeColumn(column);
    for (int column = _previewTextMatrix->numberOfColumns() - 1; column >= 0; --column)
        _previewTextMatrix->removeColumn(column);
    // One count serves both add matrices, so they must always hold the same number of columns.
    const int addColumns = _addImageMatrix->numberOfColumns();
    for (int column = addColumns - 1; column >= 0; --column) {
        _addImageMatrix->removeColumn(column);
        _addTextMatrix->removeColumn(column);
    }
}
