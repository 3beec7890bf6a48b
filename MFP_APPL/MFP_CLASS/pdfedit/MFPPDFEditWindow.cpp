/*
 * Runs the page editor window: it builds the controls, opens a list of files and decides whether
 * the window may close. Clicks go through buttonAction, which passes them to the tab view, the
 * undo manager or the observers of a notification. The answers return as notifications, and their
 * handlers enable or disable the buttons. _filesWhenOpen keeps the list that Reset goes back to,
 * _needsToSave makes closing ask first, and _isFitImage and _shownPath tie the zoom buttons to the
 * page shown.
 */
#include "MFPPDFEditWindow.h"

#include "AlertService.h"
#include "CIntakery.h"
#include "CoreAccess.h"
#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "MFPPDFEditPhotoView.h"
#include "MFPPDFEditTabView.h"
#include "NotificationCenter.h"
#include "PDFSheafUtility.h"
#include "SharedSlot.h"
#include "TSRPDFUndoManager.h"
#include "WDCImagePage.h"
#include "WDCImagePageTableView.h"
#include "mfpAlert.h"
#include "mfpStr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

constinit SharedSlot<MFPPDFEditWindow> sharedMFPPDFEditWindowSlot;
Q_LOGGING_CATEGORY(lcPdfEdit, "tessaro.pdfedit")

std::function<QStringList()>& openPanelHook()
{
    // Created on first use. While the function is empty, the Add button opens the real file
    // dialog.
    static std::function<QStringList()> panel;
    return panel;
}

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

bool isRegularFile(const QString& path)
{
    // stat follows links, so a link to a regular file passes, while a folder or a missing path
    // fails.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The control area, drawn with its texture.
class ControlArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap texture(QStringLiteral(":/images/EditAreaBackGround.png"));
        // Without the texture picture a flat colour fills the area.
        if (texture.isNull())
            painter.fillRect(rect(), QColor(226, 230, 238));
        else
            painter.drawTiledPixmap(rect(), texture);
    }
};

using Button = MFPPDFEditWindow::Button;

// One row of the button table. With a title, makeButton builds a push button and ignores the
// picture; without one it builds a tool button and needs the picture.
struct ButtonEntry {
    Button button;
    // Becomes the object name by which button() finds the widget, so it must be unique in the
    // table.
    const char* name;
    const char* title;     // text key of the title, or null for a picture button
    const char* picture;   // picture of a tool button
    // Text key of the tooltip, or null for a button without one.
    const char* tooltip;
};

// The order of the rows is only the order of creation; the layouts in buildContents decide where a
// button appears.
constexpr ButtonEntry kButtons[] = {
    { Button::LeftTurn, "leftTurn", nullptr, "PdfEditTurnLeft", "IDS_SCAN2_MSG_3" },
    { Button::RightTurn, "rightTurn", nullptr, "PdfEditTurnRight", "IDS_SCAN2_MSG_2" },
    { Button::ZoomIn, "zoomIn", nullptr, "PdfEditZoomIn", "IDS_ZOOM2_MSG_1" },
    { Button::ZoomOut, "zoomOut", nullptr, "PdfEditZoomOut", "IDS_ZOOM2_MSG_2" },
    { Button::Thumbnails, "thumbnails", nullptr, "PdfEditThumbnails", "IDS_TESRX_MSG_78" },
    { Button::Preview, "preview", nullptr, "PdfEditPreview", "IDS_TESRX_MSG_79" },
    { Button::Fit, "fit", nullptr, "PdfEditFit", "IDS_ZOOM2_MSG_3" },
    { Button::First, "first", nullptr, "PdfEditFirst", "IDS_TESRX_MSG_68" },
    { Button::Previous, "previous", nullptr, "PdfEditPrevious", "IDS_TESRX_MSG_69" },
    { Button::Next, "next", nullptr, "PdfEditNext", "IDS_TESRX_MSG_70" },
    { Button::Last, "last", nullptr, "PdfEditLast", "IDS_TESRX_MSG_71" },
    { Button::Delete, "delete", "IDS_EDIT_PDF_MSG2", nullptr, "IDS_TESRX_MSG_72" },
    { Button::Add, "add", "IDS_EDIT_PDF_MSG3", nullptr, "IDS_TESRX_MSG_73" },
    { Button::Undo, "undo", "IDS_EDIT_PDF_MSG4", nullptr, "IDS_TESRX_MSG_74" },
    { Button::Reset, "reset", "IDS_EDIT_PDF_MSG5", nullptr, "IDS_TESRX_MSG_75" },
    { Button::SaveSelected, "saveSelected", "IDS_EDIT_PDF_MSG6", nullptr, "IDS_TESRX_MSG_76" },
    { Button::SaveAll, "saveAll", "IDS_EDIT_PDF_MSG7", nullptr, "IDS_TESRX_MSG_77" },
    { Button::End, "end", "IDS_EDIT_PDF_MSG8", nullptr, nullptr },
};

const ButtonEntry& entryOf(Button button)
{
    for (const ButtonEntry& entry : kButtons) {
        if (entry.button == button)
            return entry;
    }
    // A Button without a row gets the LeftTurn row, and button() would then return the left-turn
    // widget. A new Button value therefore needs a row of its own.
    return kButtons[0];
}

} // namespace

MFPPDFEditWindow& MFPPDFEditWindow::sharedPDFEditWindow()
{
    return sharedMFPPDFEditWindowSlot.get();
}

MFPPDFEditWindow* MFPPDFEditWindow::existingPDFEditWindow()
{
    return sharedMFPPDFEditWindowSlot.peek();
}

bool MFPPDFEditWindow::isEditorVisible()
{
    // peek can give null, so an editor that does not exist counts as not visible.
    const MFPPDFEditWindow* editor = sharedMFPPDFEditWindowSlot.peek();
    return editor && editor->isVisible();
}

void MFPPDFEditWindow::setSharedForTest(std::unique_ptr<MFPPDFEditWindow> window)
{
    sharedMFPPDFEditWindowSlot.set(std::move(window));
}

void MFPPDFEditWindow::setOpenPanelForTest(std::function<QStringList()> panel)
{
    openPanelHook() = std::move(panel);
}

MFPPDFEditWindow::MFPPDFEditWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PDFViewer"));
    setWindowTitle(text("IDS_SUB_MSG_13"));
    // Built before the observers are added, because their handlers use the buttons and the tab
    // view.
    buildContents();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The tab view posts an empty userInfo when no page is focused, which arrives here as hasInfo
    // = false.
    center.addObserver(this, QString::fromLatin1(kPDFEditSelectImage), nullptr, [this](const Notification& note) {
        changedImageSelection(note.userInfo, !note.userInfo.isEmpty());
    });
    center.addObserver(this, QString::fromLatin1(kPDFEditUndoReset), nullptr, [this](const Notification& note) {
        undoResetNotified(note.userInfo.value(QStringLiteral("stored")).toInt() != 0);
    });
    center.addObserver(this, QString::fromLatin1(kPDFEditDidUndo), nullptr,
        [this](const Notification&) { didUndoNotified(); });
    // A double click on the preview takes the same path as the Thumbnails button, including the
    // undo reset in buttonAction.
    center.addObserver(this, QString::fromLatin1(kPDFEditRequireToChangeMode), nullptr,
        [this](const Notification&) { buttonAction(Button::Thumbnails); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { stopSaving(); });
    resize(960, 680);
}

MFPPDFEditWindow::~MFPPDFEditWindow()
{
    // The observers hold this, so they are removed before anything is torn down; a notification
    // sent later must not reach a window that is going away.
    NotificationCenter::defaultCenter().removeObserver(this);
    stopSaving();
}

void MFPPDFEditWindow::buildContents()
{
    const auto makeButton = [this](const ButtonEntry& entry) -> QAbstractButton* {
        QAbstractButton* made = nullptr;
        if (entry.title) {
            made = new QPushButton(text(entry.title));
        } else {
            auto* tool = new QToolButton;
            tool->setIcon(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(entry.picture))));
            tool->setIconSize(QSize(24, 24));
            tool->setAutoRaise(true);
            made = tool;
        }
        made->setObjectName(QString::fromLatin1(entry.name));
        if (entry.tooltip)
            made->setToolTip(text(entry.tooltip));
        const Button which = entry.button;
        connect(made, &QAbstractButton::clicked, this, [this, which] { buttonAction(which); });
        return made;
    };
    // All buttons must exist before the lines below, since button() searches _buttons and returns
    // null for one not made yet.
    for (const ButtonEntry& entry : kButtons)
        _buttons.append(makeButton(entry));
    button(Button::Fit)->setCheckable(true);
    button(Button::Thumbnails)->setCheckable(true);
    button(Button::Preview)->setCheckable(true);

    oControlView = new ControlArea;
    oControlView->setObjectName(QStringLiteral("controlView"));
    oControlView->setFixedWidth(170);
    auto* controls = new QVBoxLayout(oControlView);
    oCtrlBtnAreaTitle = new QLabel(text("IDS_EDIT_PDF_MSG1"));
    oCtrlBtnAreaTitle->setWordWrap(true);
    controls->addWidget(oCtrlBtnAreaTitle);
    auto* moves = new QHBoxLayout;
    for (Button b : { Button::First, Button::Previous, Button::Next, Button::Last })
        moves->addWidget(button(b));
    controls->addLayout(moves);
    for (Button b : { Button::Delete, Button::Add, Button::Undo, Button::Reset })
        controls->addWidget(button(b));
    controls->addSpacing(16);
    for (Button b : { Button::SaveSelected, Button::SaveAll })
        controls->addWidget(button(b));
    controls->addStretch(1);
    controls->addWidget(button(Button::End));

    auto* toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("toolbarView"));
    // A plain QWidget paints the palette's window colour only with this switched on.
    toolbar->setAutoFillBackground(true);
    QPalette toolbarPalette = toolbar->palette();
    toolbarPalette.setColor(QPalette::Window, QColor::fromRgbF(0.906f, 0.918f, 0.937f));
    toolbar->setPalette(toolbarPalette);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(6, 2, 6, 2);
    for (Button b : { Button::LeftTurn, Button::RightTurn })
        tools->addWidget(button(b));
    tools->addSpacing(12);
    for (Button b : { Button::ZoomIn, Button::ZoomOut, Button::Fit })
        tools->addWidget(button(b));
    tools->addStretch(1);
    for (Button b : { Button::Thumbnails, Button::Preview })
        tools->addWidget(button(b));

    oTabView = new MFPPDFEditTabView;
    oTabView->setDoubleClickHandler([this] { previewButtonPressed(true); });

    auto* status = new QWidget;
    status->setObjectName(QStringLiteral("statusView"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(6, 2, 6, 2);
    oPathFld = new QLabel;
    oPathFld->setObjectName(QStringLiteral("pathField"));
    oPathFld->setMinimumWidth(200);
    // The width wanted by the label is ignored, so a long path cannot widen the window.
    oPathFld->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    oNumItemsFld = new QLabel;
    statusLayout->addWidget(oPathFld, 1);
    statusLayout->addWidget(oNumItemsFld);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(toolbar);
    right->addWidget(oTabView, 1);
    right->addWidget(status);
    // Installing this layout makes the window the parent of the widgets placed in it and in its
    // nested layouts, so it deletes them with itself.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(oControlView);
    layout->addLayout(right, 1);
}

QAbstractButton* MFPPDFEditWindow::button(Button which) const
{
    // Compares object names, so renaming a widget after buildContents would make it impossible to
    // find here.
    for (QAbstractButton* made : _buttons) {
        if (made->objectName() == QLatin1String(entryOf(which).name))
            return made;
    }
    return nullptr;
}

QString MFPPDFEditWindow::pathFieldText() const
{
    return oPathFld->text();
}

// Opening and filling

std::int32_t MFPPDFEditWindow::pagesOfFile(const QString& path)
{
    // Only the ending decides, in upper or lower case. Every other file counts as one page, a TIFF
    // too, whatever it holds.
    if (!path.toLower().endsWith(QStringLiteral("pdf")))
        return 1;
    return PDFSheafUtility::numOfPagesFromPDFFile(path);
}

bool MFPPDFEditWindow::checkValidPageNum(const QStringList& files, bool withOpen) const
{
    // On opening, the files replace what is there and the count starts at 0. On adding, it starts
    // at the number of entries in the tab view's list.
    qint64 count = withOpen ? 0 : oTabView->files().size();
    for (const QString& path : files) {
        const std::int32_t pages = pagesOfFile(path);
        // A PDF whose pages cannot be counted must not pass for one of none.
        if (pages < 0)
            return false;
        count += pages;
        // Reaching the limit is already refused, so at most kPageLimit - 1 pages pass. Three
        // pictures and a 10-page PDF add 13 to the count.
        if (count >= kPageLimit)
            return false;
    }
    return true;
}

void MFPPDFEditWindow::openWindowWithFiles(const QStringList& files)
{
    // A running save keeps its pages: the window only comes to the front and the new files are not
    // taken.
    if (isSaving()) {
        raise();
        return;
    }
    QStringList readable;
    for (const QString& path : files) {
        if (pagesOfFile(path) >= 0)
            readable.append(path);
    }
    // Some unreadable PDFs cost one alert and the rest still open; when nothing is left, the
    // window stays as it was. An empty list passes this test and opens an empty editor.
    if (readable.size() != files.size()) {
        qCWarning(lcPdfEdit) << "PDFs whose pages cannot be read are left out";
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        if (readable.isEmpty())
            return;
    }
    if (!checkValidPageNum(readable, true)) {
        mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_TESRX_MSG_106"),
            LocalizedString(QStringLiteral("IDS_TESRX_MSG_106")).arg(kPageLimit), nullptr);
        return;
    }
    // The main menu stays disabled while the editor is open; windowShouldClose enables it again.
    CoreAccess::current().mSetMainMenuEnable(false);
    // Must be set before initContents, which fills the tab view from it.
    _filesWhenOpen = readable;
    initContents();
    show();
    raise();
    activateWindow();
}

void MFPPDFEditWindow::initContents()
{
    // The order matters: clearing empties the tab view's list and both tables, setFiles stores the
    // new list, and setViewMode then finds no cells to hand over and loads that list. Only after
    // that is there a first page to select.
    oTabView->initContents();
    oTabView->setFiles(_filesWhenOpen);
    setViewMode(gMFPGlobal.pdfEditViewMode);
    TSRPDFUndoManager::sharedManager().resetUndo();
    oTabView->selectPageAtIndex(0);
    // Button, flag and view are set one by one, because fitButtonPressed toggles and would leave
    // fit mode if it was already on.
    button(Button::Fit)->setChecked(true);
    _isFitImage = true;
    oTabView->setPhotoFit(true);
    // Done last, since undoResetNotified can enable Reset and set _needsToSave while the steps
    // above run.
    button(Button::Reset)->setEnabled(false);
    _needsToSave = false;
}

bool MFPPDFEditWindow::checkFiles(const QStringList& files)
{
    const auto notFound = [] {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
        return false;
    };
    // The first file that fails refuses the whole list. The cheap test for a regular file comes
    // first, so the later steps read only files that exist.
    for (const QString& path : files) {
        if (!isRegularFile(path))
            return notFound();
        if (path.toLower().endsWith(QStringLiteral("pdf"))) {
            if (!mfp_Alert_UnlessOurPdf(path, this))
                return false;
            if (PDFSheafUtility::numOfPagesFromPDFFile(path) < 0)
                return notFound();
        }
        QRect bounds;
        qint64 size = 0;
        if (CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(path), &bounds, &size) != 0)
            return notFound();
        // A side equal to kMaxPictureSide is still allowed, and so is a side of 0.
        if (bounds.width() < 0 || bounds.height() < 0 || bounds.width() > kMaxPictureSide
            || bounds.height() > kMaxPictureSide) {
            // The number in the message is written out and not taken from kMaxPictureSide, so the
            // two must be changed together.
            mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_TESRX_MSG_105"),
                LocalizedString(QStringLiteral("IDS_TESRX_MSG_105")).arg(QStringLiteral("10500")), this);
            return false;
        }
    }
    // The new files are counted on top of the open ones, as they are added and do not replace
    // them.
    if (!checkValidPageNum(files, false)) {
        mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_TESRX_MSG_106"),
            LocalizedString(QStringLiteral("IDS_TESRX_MSG_106")).arg(kPageLimit), nullptr);
        return false;
    }
    return true;
}

// Buttons

void MFPPDFEditWindow::buttonAction(Button which)
{
    // Each action starts with the undo manager reset, so earlier steps cannot be undone after it.
    // Undo is left out, because the reset would run before doUndo.
    if (which != Button::Undo)
        TSRPDFUndoManager::sharedManager().resetUndo();
    switch (which) {
    case Button::LeftTurn:
    case Button::RightTurn:
        oTabView->setNeedsRotate(which == Button::RightTurn);
        break;
    case Button::ZoomIn:
    case Button::ZoomOut: {
        const bool zoomIn = which == Button::ZoomIn;
        // Leaves fit mode in the flag and the button only. The photo view keeps its fit value, so
        // its zoom step starts from the fitted size on screen.
        if (_isFitImage)
            fitButtonPressed(false);
        const bool further = oTabView->setPhotoZoom(zoomIn);
        // The pressed button goes off when no further step is left. The opposite one is always
        // enabled again, which frees it after the other end of the range was reached.
        button(zoomIn ? Button::ZoomIn : Button::ZoomOut)->setEnabled(further);
        button(zoomIn ? Button::ZoomOut : Button::ZoomIn)->setEnabled(true);
        break;
    }
    case Button::Thumbnails:
        thumbnailButtonPressed(false);
        break;
    case Button::Preview:
        previewButtonPressed(false);
        break;
    case Button::Fit:
        // Both are enabled first, because enableZoomButtons only ever disables.
        button(Button::ZoomIn)->setEnabled(true);
        button(Button::ZoomOut)->setEnabled(true);
        fitButtonPressed(true);
        enableZoomButtons();
        break;
    case Button::First:
        oTabView->moveImagesToFirst();
        break;
    case Button::Previous:
        oTabView->moveImagesToPrevious();
        break;
    case Button::Next:
        oTabView->moveImagesToNext();
        break;
    case Button::Last:
        oTabView->moveImagesToLast();
        break;
    case Button::Delete:
        // Nothing is deleted here; the observers of this notification do it. Add works the same
        // way and passes the chosen paths.
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditDeleteSelectedImages));
        break;
    case Button::Add: {
        QStringList chosen;
        if (openPanelHook()) {
            chosen = openPanelHook()();
        } else {
            chosen = QFileDialog::getOpenFileNames(this, QString(), QString(),
                QStringLiteral("(*.jpg *.jpeg *.JPG *.pdf *.PDF *.tif *.tiff *.TIF *.pct *.pict)"));
        }
        // A cancelled dialog gives an empty list and ends here without a message. checkFiles needs
        // no alert after it, since it reports its own refusals.
        if (!chosen.isEmpty() && checkFiles(chosen)) {
            NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditAddImages), nullptr,
                { { QStringLiteral("paths"), chosen } });
        }
        break;
    }
    case Button::Undo:
        TSRPDFUndoManager::sharedManager().doUndo();
        break;
    case Button::Reset:
        // Goes back to the list from the opening, so pages added later drop out as well. The flag
        // and the button are cleared after loading, when no change is left to save.
        oTabView->reloadFiles(_filesWhenOpen);
        oTabView->selectPageAtIndex(0);
        _needsToSave = false;
        button(Button::Reset)->setEnabled(false);
        break;
    case Button::SaveSelected:
        // The null argument means that nothing follows the save; windowShouldClose passes
        // closeAfterSave in its place.
        saveAsPDF(oTabView->selectedPages(), false, nullptr);
        break;
    case Button::SaveAll:
        saveAsPDF(oTabView->allPages(), true, nullptr);
        break;
    case Button::End:
        // close() leads to closeEvent, so the question about unsaved pages is asked here too.
        close();
        break;
    }
}

void MFPPDFEditWindow::enableZoomButtons()
{
    // Only switches buttons off; callers enable them first, or a button that was off would stay
    // off.
    if (!oTabView->isZoomAvailable(true))
        button(Button::ZoomIn)->setEnabled(false);
    if (!oTabView->isZoomAvailable(false))
        button(Button::ZoomOut)->setEnabled(false);
}

void MFPPDFEditWindow::thumbnailButtonPressed(bool force)
{
    // The selected index is 0 from the start, so opening in this mode needs force; without it the
    // pages would never be loaded.
    if (!force && oTabView->selectedIndex() == 0)
        return;
    button(Button::Preview)->setChecked(false);
    button(Button::Thumbnails)->setChecked(true);
    // Zoom and fit act on the photo preview, so they are hidden in the thumbnail tab.
    for (Button b : { Button::ZoomIn, Button::ZoomOut, Button::Fit }) {
        button(b)->setVisible(false);
        button(b)->setToolTip(QString());
    }
    oTabView->selectTabViewItemAtIndex(0);
}

void MFPPDFEditWindow::previewButtonPressed(bool force)
{
    if (!force && oTabView->selectedIndex() == 1)
        return;
    button(Button::Thumbnails)->setChecked(false);
    button(Button::Preview)->setChecked(true);
    for (Button b : { Button::ZoomIn, Button::ZoomOut, Button::Fit }) {
        button(b)->setVisible(true);
        button(b)->setToolTip(text(entryOf(b).tooltip));
    }
    // The switch comes before the zoom checks, because it gives the photo view the page that they
    // measure.
    oTabView->selectTabViewItemAtIndex(1);
    // At a zoom step the buttons keep the state that the last step left.
    if (_isFitImage) {
        button(Button::ZoomIn)->setEnabled(oTabView->isZoomAvailable(true));
        button(Button::ZoomOut)->setEnabled(oTabView->isZoomAvailable(false));
    }
}

void MFPPDFEditWindow::fitButtonPressed(bool apply)
{
    // Flips the mode. After a click on Fit, Qt has already toggled the button, so this writes the
    // same value; for calls from elsewhere it is what changes the button.
    button(Button::Fit)->setChecked(!_isFitImage);
    _isFitImage = !_isFitImage;
    if (apply)
        oTabView->setPhotoFit(_isFitImage);
}

void MFPPDFEditWindow::setViewMode(std::int32_t mode)
{
    // Any mode other than 0 and 1 leaves the tabs as they are.
    if (mode == 1)
        previewButtonPressed(true);
    else if (mode == 0)
        thumbnailButtonPressed(true);
}

// Notifications

void MFPPDFEditWindow::changedImageSelection(const QVariantMap& info, bool hasInfo)
{
    const QString path = info.value(QStringLiteral("path")).toString();
    if (hasInfo && !path.isEmpty()) {
        // Another path brings the view back to fit mode and works out the zoom buttons anew. When
        // the same path is reported again, as after a change to the page, the zoom is kept.
        if (path != _shownPath) {
            if (!_isFitImage)
                fitButtonPressed(true);
            button(Button::ZoomIn)->setEnabled(true);
            button(Button::ZoomOut)->setEnabled(true);
            enableZoomButtons();
        }
        _shownPath = path;
        mfp_Str_MakeEllipsisStringInTextField(*oPathFld, path);
    }
    if (hasInfo && info.contains(QStringLiteral("numImages"))) {
        const int count = info.value(QStringLiteral("numImages")).toInt();
        oNumItemsFld->clear();
        if (count >= 1) {
            button(Button::First)->setEnabled(oTabView->canImagesMoveToFirst());
            button(Button::Previous)->setEnabled(oTabView->canImagesMoveToPrevious());
            button(Button::Next)->setEnabled(oTabView->canImagesMoveToNext());
            button(Button::Last)->setEnabled(oTabView->canImagesMoveToLast());
            button(Button::Delete)->setEnabled(true);
            // Stays off during a save, so a second one cannot be started from here.
            button(Button::SaveSelected)->setEnabled(oTabView->canSaveSelectedImages() && !isSaving());
            for (Button b : { Button::LeftTurn, Button::RightTurn, Button::Fit })
                button(b)->setEnabled(true);
            // With several pages selected no single path applies. Forgetting _shownPath makes the
            // next single selection count as a new page, even if it is the one shown before.
            if (count != 1) {
                oPathFld->clear();
                _shownPath.clear();
            }
        } else {
            for (Button b : { Button::First, Button::Previous, Button::Next, Button::Last, Button::Delete,
                     Button::SaveSelected, Button::LeftTurn, Button::RightTurn })
                button(b)->setEnabled(false);
            oPathFld->clear();
            _shownPath.clear();
        }
    }
    if (!hasInfo) {
        for (Button b : { Button::Delete, Button::SaveSelected, Button::ZoomIn, Button::ZoomOut, Button::Fit,
                 Button::LeftTurn, Button::RightTurn, Button::Next, Button::Last })
            button(b)->setEnabled(false);
        oPathFld->clear();
        _shownPath.clear();
    }
    // Worked out for every notification, with or without a focused page, as it depends on all
    // pages and not on the selection.
    button(Button::SaveAll)->setEnabled(!oTabView->files().isEmpty() && oTabView->hasSavableImages() && !isSaving());
}

void MFPPDFEditWindow::undoResetNotified(bool stored)
{
    // A stored step means that the pages have changed, so Reset becomes possible and closing will
    // ask. Without one only Undo goes off: earlier changes are still unsaved, so _needsToSave
    // stays as it is.
    button(Button::Undo)->setEnabled(stored);
    if (stored) {
        button(Button::Reset)->setEnabled(true);
        _needsToSave = true;
    }
}

void MFPPDFEditWindow::didUndoNotified()
{
    // An undo can change the order of the pages, and with it which moves are possible.
    button(Button::First)->setEnabled(oTabView->canImagesMoveToFirst());
    button(Button::Previous)->setEnabled(oTabView->canImagesMoveToPrevious());
    button(Button::Next)->setEnabled(oTabView->canImagesMoveToNext());
    button(Button::Last)->setEnabled(oTabView->canImagesMoveToLast());
}

// Closing

bool MFPPDFEditWindow::windowShouldClose()
{
    // Refused without a question while a save runs; neither the view mode nor the main menu is
    // touched.
    if (isSaving())
        return false;
    bool allowed = false;
    // With no pages left there is nothing to save, even after changes.
    if (oTabView->files().isEmpty()) {
        _needsToSave = false;
        allowed = true;
    } else if (!_needsToSave) {
        allowed = true;
    } else {
        AlertService& alerts = AlertService::shared();
        alerts.beep();
        AlertRequest request;
        request.messageKey = QStringLiteral("IDS_TESRX_MSG_16");
        request.messageText = text("IDS_TESRX_MSG_16");
        request.informativeText = QStringLiteral(" ");
        request.alertType = 2;
        request.buttons = { text("IDS_SAVEPDF_MSG_21"), text("IDS_TESRX_MSG_19"), text("IDS_TESRX_MSG_18") };
        request.parent = this;
        // -1 stands for no answer and keeps the window open.
        int answer = -1;
        bool ended = false;
        QEventLoop loop;
        alerts.beginAlertSheet(request, [&](int pressed) {
            answer = pressed;
            ended = true;
            loop.quit();
        });
        // The alert may answer before beginAlertSheet returns. A quit before exec has no effect,
        // so starting the loop then would wait for ever. The wait also keeps the locals alive that
        // the callback writes to.
        if (!ended)
            loop.exec();
        // The first button saves all pages and leaves the window open for now; closeAfterSave
        // closes it later. The second closes without saving, and any other answer keeps the window
        // open.
        if (answer == 0)
            saveAsPDF(oTabView->allPages(), true, [this] { closeAfterSave(); });
        allowed = answer == 1;
    }
    // Stored even when closing is refused; initContents reads it to open in the same tab next
    // time.
    gMFPGlobal.pdfEditViewMode = oTabView->selectedIndex();
    if (allowed) {
        // Counterpart of the disabling in openWindowWithFiles, so it must not run while the window
        // stays open.
        CoreAccess& core = CoreAccess::current();
        core.mSetMainMenuEnable(true);
        core.mCheckScanGuidance();
    }
    return allowed;
}

void MFPPDFEditWindow::closeAfterSave()
{
    // Runs windowShouldClose again, which still refuses while isSaving() is true.
    close();
}

void MFPPDFEditWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event is what makes Qt keep the window open.
    if (windowShouldClose())
        event->accept();
    else
        event->ignore();
}
