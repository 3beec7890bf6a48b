/*
 * Builds the print window, routes its clicks by tag and handles opening and closing.
 * buttonAction() passes settings and printing to the print manager and saving to the running
 * one-click job. A toggled card posts a notification, and the handler here sets the buttons from
 * the strip's checked entries. The close button, Escape and the title bar lead through mayClose()
 * to closePanel(), which also resets the manager's flags. openPanelWithFiles() has to come first,
 * as it fills the strip and sets the mode.
 */
#include "MFPPrintDialog.h"

#include "LocalizedString.h"
#include "MFPPrintImageListView.h"
#include "MFPPrintManager.h"
#include "NotificationCenter.h"
#include "OneClickJobAccess.h"
#include "mfpAlert.h"
#include "MFPPrintImage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
MFPPrintDialog* gSharedDialog = nullptr;

constexpr int kStripHeight = 140;
constexpr int kMinimumSettingWidth = 130;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}
} // namespace

MFPPrintDialog::MFPPrintDialog(MFPPrintManager& manager)
    : QDialog(nullptr)
    , _manager(manager)
{
    setObjectName(QStringLiteral("MFPPrintDialog"));
    setWindowTitle(text("IDS_PRINT_PHOTO_DLG_MSG_1"));

    _scroll = new QScrollArea(this);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the horizontal bar is added so that it does not cover the cards; with the vertical
    // bar off, a covered part could not be scrolled to.
    _scroll->setFixedHeight(kStripHeight + 2 + _scroll->horizontalScrollBar()->sizeHint().height());
    oListView = new MFPPrintImageListView(QSize(kStripHeight, kStripHeight));
    _scroll->setWidget(oListView);
    _scroll->setWidgetResizable(false);
    oListView->setToolTip(text("IDS_SAVEPDF2_MSG_2"));

    oPaperSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_85"), this);
    oPrintSettingButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_84"), this);
    oPaperSettingButton->setToolTip(text("IDS_TESRX_MSG_99"));
    oPrintSettingButton->setToolTip(text("IDS_TESRX_MSG_102"));
    // Both setting buttons as wide as the wider title, at least 130, and
    // centred one above the other.
    const int width = std::max({oPaperSettingButton->sizeHint().width(), oPrintSettingButton->sizeHint().width(),
                                kMinimumSettingWidth});
    oPaperSettingButton->setFixedWidth(width);
    oPrintSettingButton->setFixedWidth(width);

    oSaveButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_75"), this);
    oPrintButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_76"), this);
    oEndButton = new QPushButton(text("IDS_ONECLICK_DLG_MSG_77"), this);
    oPrintButton->setDefault(true);

    const std::pair<QPushButton*, int> tags[] = {{oPaperSettingButton, PageSetup}, {oPrintSettingButton, PrintSettings},
                                                 {oSaveButton, Save},          {oPrintButton, Print},
                                                 {oEndButton, End}};
    for (const auto& [button, tag] : tags)
        connect(button, &QPushButton::clicked, this, [this, tag = tag] { buttonAction(tag); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_scroll);
    layout->addSpacing(8);
    layout->addWidget(oPaperSettingButton, 0, Qt::AlignHCenter);
    layout->addWidget(oPrintSettingButton, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(oSaveButton);
    row->addWidget(oPrintButton);
    row->addWidget(oEndButton);
    layout->addLayout(row);
    resize(520, sizeHint().height());

    NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kMFPPicturepressImageSelectChenged),
                                                    nullptr, [this](const Notification&) { imageSelectChenged(); });
    gSharedDialog = this;
}

MFPPrintDialog::~MFPPrintDialog()
{
    // A dialog made later may have taken the slot, and its entry must stay.
    if (gSharedDialog == this)
        gSharedDialog = nullptr;
}

MFPPrintDialog* MFPPrintDialog::sharedDialog()
{
    return gSharedDialog;
}

QPushButton* MFPPrintDialog::button(int tag) const
{
    switch (tag) {
    case PageSetup:
        return oPaperSettingButton;
    case PrintSettings:
        return oPrintSettingButton;
    case Save:
        return oSaveButton;
    case Print:
        return oPrintButton;
    case End:
        return oEndButton;
    default:
        return nullptr;
    }
}

bool MFPPrintDialog::saveButtonInPanel() const
{
    // isHidden() tells the button's own flag, set in openPanelWithFiles(); isVisible() would also
    // be false while the whole dialog is hidden.
    return !oSaveButton->isHidden();
}

// New entries start checked without posting a notification, so imageSelectChenged() is called
// directly to set the buttons. The unsaved flag is set in both modes but counts only while the
// Save button is shown.
void MFPPrintDialog::openPanelWithFiles(const QStringList& files, bool photo, QWidget* parent)
{
    oListView->setFiles(files);
    _hasNoSaveImage = true;
    imageSelectChenged();
    setWindowTitle(text(photo ? "IDS_PRINT_PHOTO_DLG_MSG_1" : "IDS_ONECLICK_DLG_MSG_83"));
    oSaveButton->setHidden(photo);
    _manager.setPhotoFlag(photo ? 1 : 0);
    _parentWindow = parent;
    // Above its parent, which takes no input while the dialog is up.
    setParent(parent, windowFlags() | Qt::Dialog);
    // setParent() has hidden the window, so the new modality takes effect at show(); Qt ignores
    // the change on a visible window. Without a parent the whole application is blocked.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (parent)
        move(parent->geometry().center() - rect().center());
    show();
    // Measured again after show(), when the viewport has its laid-out width.
    oListView->adjustSize();
    raise();
    activateWindow();
    redrawThumbnail();
}

void MFPPrintDialog::buttonAction(int tag)
{
    switch (tag) {
    case PageSetup:
        pageSettingAction();
        break;
    case PrintSettings:
        printSettingAction();
        break;
    case Save:
        saveAction();
        break;
    case Print:
        printAction();
        break;
    case End:
        if (mayClose())
            closePanel();
        break;
    default:
        break;
    }
}

void MFPPrintDialog::pageSettingAction()
{
    _manager.setParrentWindow(this);
    _manager.openPageSettingDialog();
}

void MFPPrintDialog::printSettingAction()
{
    _manager.setParrentWindow(this);
    _manager.openPrintSettingDialog();
}

void MFPPrintDialog::printAction()
{
    const QStringList files = oListView->selectedFiles();
    if (files.isEmpty())
        return;
    _manager.setParrentWindow(this);
    _manager.printFiles(files, true);
}

void MFPPrintDialog::saveAction()
{
    if (OneClickJobAccess* job = OneClickJobAccess::running())
        job->saveFilesFromPrintDialog();
}

// Asks first and ends the job only after a yes, so a refusal leaves the job running. A true result
// has already ended a running job, so the caller has to go on and close. In photo mode, or after
// setSavedImage(), no question is shown.
bool MFPPrintDialog::mayClose()
{
    if (saveButtonInPanel() && _hasNoSaveImage
        && !mfp_Alert_StdOkCancelAlert_ResStr(1, QStringLiteral("IDS_ERROR2_MSG_5"), {}, this))
        return false;
    if (OneClickJobAccess* job = OneClickJobAccess::running())
        job->endJobFromPrintDialog();
    return true;
}

void MFPPrintDialog::closePanel()
{
    if (_closing)
        return;
    // done() can bring a close event back here; the flag makes closeEvent() skip the question and
    // this method return at once.
    _closing = true;
    _parentWindow = nullptr;
    // done() ends the dialog's own modal loop when it runs in one and only
    // hides it otherwise; a modal loop of another window goes on.
    done(QDialog::Accepted);
    // Qt deletes a child window with its parent; letting go here keeps the hidden dialog for the
    // next opening.
    setParent(nullptr, windowFlags());
    // The manager outlives this session, and its two flags would otherwise steer the turn and
    // scale of the next print.
    _manager.setLightPath(0);
    _manager.setPhotoFlag(0);
    _closing = false;
}

void MFPPrintDialog::closeEvent(QCloseEvent* event)
{
    if (!_closing && isVisible() && !mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    closePanel();
}

// The strip fills the visible width whatever the dialog's size.
void MFPPrintDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    oListView->adjustSize();
}

// Escape reaches a QDialog as reject(); sending it to the End tag gives it the same question and
// clean-up as the close button.
void MFPPrintDialog::reject()
{
    buttonAction(End);
}

// Unchecking the last card turns Print off but leaves Save as it is.
void MFPPrintDialog::imageSelectChenged()
{
    const bool any = !oListView->selectedFiles().isEmpty();
    oPrintButton->setEnabled(any);
    if (any)
        oSaveButton->setEnabled(true);
}

void MFPPrintDialog::setSavedImage()
{
    _hasNoSaveImage = false;
}

void MFPPrintDialog::redrawThumbnail()
{
    // Painting reads the thumbnails from their files again, so a changed picture shows up here.
    oListView->repaint();
}
