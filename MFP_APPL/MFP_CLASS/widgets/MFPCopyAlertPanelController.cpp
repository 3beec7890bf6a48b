/*
 * Builds one modal panel and reuses it for each question of a batch. A button's action closes the
 * panel with an answer code, which showAlertWithMessage checks before returning it. resetAll
 * decides beforehand which controls are offered, and that choice also limits which answers and
 * which isAll() value can come back.
 */
#include "MFPCopyAlertPanelController.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "SharedSlot.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// constinit rules out run-time initialization, so the slot does not depend on the order in which
// static objects are set up.
constinit SharedSlot<MFPCopyAlertPanelController> sharedMFPCopyAlertPanelControllerSlot;

} // namespace

MFPCopyAlertPanelController& MFPCopyAlertPanelController::sharedSharedCopyAlertPanelController()
{
    return sharedMFPCopyAlertPanelControllerSlot.get();
}

void MFPCopyAlertPanelController::setSharedForTest(std::unique_ptr<MFPCopyAlertPanelController> controller)
{
    sharedMFPCopyAlertPanelControllerSlot.set(std::move(controller));
}

void MFPCopyAlertPanelController::releaseCopyAlertPanelController()
{
    sharedMFPCopyAlertPanelControllerSlot.reset();
}

MFPCopyAlertPanelController::MFPCopyAlertPanelController() : mPanel(std::make_unique<QDialog>())
{
    mPanel->setObjectName(QStringLiteral("MFPCopyAlertPanelController"));
    mPanel->setWindowTitle(QStringLiteral(" "));
    // The dialog owns its child widgets; these raw pointers are good only as long as mPanel lives.
    oMessage = new QLabel(mPanel.get());
    oMessage->setObjectName(QStringLiteral("oMessage"));
    // Plain text keeps a message with markup characters in it, such as a file name containing <b>,
    // from being read as rich text.
    oMessage->setTextFormat(Qt::PlainText);
    oMessage->setWordWrap(true);
    oMessage->setMinimumWidth(360);
    oAllCheckBox = new QCheckBox(LocalizedString(QStringLiteral("IDS_TESRX_MSG_114")), mPanel.get());
    oAllCheckBox->setObjectName(QStringLiteral("oAllCheckBox"));
    oNotOverwriteBtn = new QPushButton(LocalizedString(QStringLiteral("IDS_TESRX_MSG_115")), mPanel.get());
    oNotOverwriteBtn->setObjectName(QStringLiteral("oNotOverwriteBtn"));
    oCancelBtn = new QPushButton(LocalizedString(QStringLiteral("IDS_TESRX_MSG_116")), mPanel.get());
    oCancelBtn->setObjectName(QStringLiteral("oCancelBtn"));
    oOverwriteBtn = new QPushButton(LocalizedString(QStringLiteral("IDS_TESRX_MSG_117")), mPanel.get());
    oOverwriteBtn->setObjectName(QStringLiteral("oOverwriteBtn"));
    // Return answers with overwrite unless another button has the focus.
    oOverwriteBtn->setDefault(true);
    // With the panel as context, the connections end when the panel is destroyed, so the captured
    // this is not used after that.
    QObject::connect(oOverwriteBtn, &QPushButton::clicked, mPanel.get(), [this] { overwriteAction(); });
    QObject::connect(oNotOverwriteBtn, &QPushButton::clicked, mPanel.get(), [this] { notOverwriteAction(); });
    QObject::connect(oCancelBtn, &QPushButton::clicked, mPanel.get(), [this] { cancelAction(); });

    auto* layout = new QVBoxLayout(mPanel.get());
    layout->addWidget(oMessage);
    layout->addWidget(oAllCheckBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(oNotOverwriteBtn);
    buttons->addStretch();
    buttons->addWidget(oCancelBtn);
    buttons->addWidget(oOverwriteBtn);
    layout->addLayout(buttons);
    oAllCheckBox->setChecked(false);
}

// Defaulted here because destroying the unique_ptr needs the full QDialog type, which the header
// only declares.
MFPCopyAlertPanelController::~MFPCopyAlertPanelController() = default;

void MFPCopyAlertPanelController::resetAll(bool moreThanOneFile)
{
    oNotOverwriteBtn->setVisible(moreThanOneFile);
    oAllCheckBox->setVisible(moreThanOneFile);
    oAllCheckBox->setChecked(false);
    // Hidden widgets take no room in the layout, so the size is settled after the visibility and
    // before centring. On an available area of 1920 x 1040 at the origin, a 400 x 200 panel moves
    // to (959 - 199, 519 - 99) = (760, 420).
    mPanel->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mPanel->move(screen->availableGeometry().center() - mPanel->rect().center());
}

std::int64_t MFPCopyAlertPanelController::showAlertWithMessage(const QString& message)
{
    oMessage->setText(message);
    // QDialog's own codes overlap these: Rejected is 0 like kCancel, so Escape counts as Cancel,
    // and Accepted is 1 like kNotOverwrite.
    const int answer = DialogService::shared().runModal(*mPanel);
    mPanel->hide();
    // A panel closed by its window's close box stops the batch, as Cancel.
    if (answer != kOverwrite && answer != kNotOverwrite)
        return kCancel;
    // A hidden do-not-overwrite button cannot have been the answer.
    if (answer == kNotOverwrite && oNotOverwriteBtn->isHidden())
        return kCancel;
    return answer;
}

bool MFPCopyAlertPanelController::isAll() const
{
    // isHidden() tells whether the box itself was hidden by resetAll. isVisible() would not do, as
    // it is false for every child once the panel has been hidden after the answer.
    return !oAllCheckBox->isHidden() && oAllCheckBox->isChecked();
}

void MFPCopyAlertPanelController::overwriteAction()
{
    mPanel->done(int(kOverwrite));
}

void MFPCopyAlertPanelController::notOverwriteAction()
{
    mPanel->done(int(kNotOverwrite));
}

void MFPCopyAlertPanelController::cancelAction()
{
    mPanel->done(int(kCancel));
}
