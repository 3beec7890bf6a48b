/*
 * Shows one shared dialog for long operations and reports a Cancel to whoever opened it.
 * openProgressSheet stores the target and cancel action, sets up the bar and button, and then
 * picks sheet or floating mode; closeProgressSheet undoes this according to the mode chosen. The
 * Cancel button and Escape meet in buttonAction, which marks the cancel and closes. For a sheet,
 * closing emits finished, and sheetDidEnd runs the stored action from there.
 */
#include "MFPProgressPanel.h"

#include "LocalizedString.h"
#include "SharedSlot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// constinit demands constant initialisation, so the slot does not depend on the order in which
// static objects are set up.
constinit SharedSlot<MFPProgressPanel> sharedMFPProgressPanelSlot;

} // namespace

MFPProgressPanel& MFPProgressPanel::sharedProgressPanel()
{
    return sharedMFPProgressPanelSlot.get();
}

void MFPProgressPanel::setSharedForTest(std::unique_ptr<MFPProgressPanel> panel)
{
    sharedMFPProgressPanelSlot.set(std::move(panel));
}

void MFPProgressPanel::releaseProgressPanel()
{
    sharedMFPProgressPanelSlot.reset();
}

MFPProgressPanel::MFPProgressPanel()
{
    setObjectName(QStringLiteral("MFPProgressPanel"));
    setWindowTitle(QStringLiteral(" "));
    oImage = new QLabel(this);
    oImage->setObjectName(QStringLiteral("oImage"));
    oImage->setFixedSize(48, 48);
    oMessage = new QLabel(this);
    oMessage->setObjectName(QStringLiteral("oMessage"));
    // Messages containing characters such as "<" appear literally instead of being read as markup.
    oMessage->setTextFormat(Qt::PlainText);
    oMessage->setWordWrap(true);
    oMessage->setMinimumWidth(300);
    oProgressIcn = new QProgressBar(this);
    oProgressIcn->setObjectName(QStringLiteral("oProgressIcn"));
    // A range from 0 to 0 is Qt's busy indicator, which moves without a value.
    oProgressIcn->setRange(0, 0);
    oProgressIcn->setTextVisible(false);
    oProgressIcn->setFixedWidth(32);
    oProgressBar = new QProgressBar(this);
    oProgressBar->setObjectName(QStringLiteral("oProgressBar"));
    oProgressBar->setTextVisible(false);
    oCancelBtn = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_42")), this);
    oCancelBtn->setObjectName(QStringLiteral("oCancelBtn"));
    // Otherwise Qt could make this the dialog's default button, and Return would cancel.
    oCancelBtn->setAutoDefault(false);
    connect(oCancelBtn, &QPushButton::clicked, this, [this] { buttonAction(); });
    // Escape would only hide the panel; the owner decides through Cancel.
    connect(this, &QDialog::rejected, this, [this] {
        if (_isProgressSheetOpen)
            buttonAction();
    });
    connect(this, &QDialog::finished, this, [this](int code) { sheetDidEnd(code); });

    auto* text = new QVBoxLayout;
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(oMessage, 1);
    messageRow->addWidget(oProgressIcn);
    text->addLayout(messageRow);
    text->addWidget(oProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oCancelBtn);
    text->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(oImage, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setIconImage();
}

MFPProgressPanel::~MFPProgressPanel() = default;

void MFPProgressPanel::setIconImage()
{
    const QIcon icon = QApplication::windowIcon();
    oImage->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(oImage->size()));
}

void MFPProgressPanel::openProgressSheet(const QString& message, QObject* target, std::function<void()> didCancel)
{
    openProgressSheet(message, 0, target, std::move(didCancel));
}

void MFPProgressPanel::openProgressSheet(
    const QString& message, std::int32_t progressMax, QObject* target, std::function<void()> didCancel)
{
    if (_isProgressSheetOpen)
        return;
    if (progressMax != 0) {
        // A negative maximum becomes 0, which gives the bar the busy look and leaves
        // addProgressValue nothing to move.
        oProgressBar->setRange(0, std::max(progressMax, 0));
        oProgressBar->setValue(0);
        oProgressBar->show();
    } else {
        oProgressBar->hide();
    }
    _target = target;
    // Kept apart from the QPointer, which turns null when the target is deleted; this flag still
    // tells that one was given.
    _hasTarget = target != nullptr;
    _didCancelSEL = std::move(didCancel);
    _canceled = false;
    oMessage->setText(message);
    oProgressIcn->show();
    // Hidden rather than taken out of the layout, so it comes back in its old place.
    oCancelBtn->setVisible(_hasTarget);

    QWidget* window = _isLoneDialog ? nullptr : QApplication::activeWindow();
    // The panel may itself be the active window and cannot be its own sheet parent.
    if (window == this)
        window = nullptr;
    if (window && window->isVisible() && window->windowOpacity() != 0) {
        // A sheet: modal for its window only. The panel stays a window of
        // its own, so closing that window never deletes the shared panel.
        _isSheetMode = true;
        mSheetParent = window;
        // Flags and modality are set before show: changing flags hides a widget, and a new
        // modality has no effect on a visible window.
        setWindowFlags(Qt::Dialog);
        setWindowModality(Qt::WindowModal);
        // Forces the native window into being, since windowHandle() may be null until then and the
        // transient parent is set on it.
        winId();
        if (windowHandle())
            windowHandle()->setTransientParent(window->windowHandle());
        mWindowLevel = kNormalWindowLevel;
        // Must come before the move, which uses the panel's width. For a window at x 100 and 800
        // wide the centre is 499, so a panel 400 wide starts at 299.
        adjustSize();
        const QRect frame = window->geometry();
        move(frame.center().x() - width() / 2, frame.top());
        show();
    } else {
        _isSheetMode = false;
        mSheetParent = nullptr;
        setWindowModality(Qt::NonModal);
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        mWindowLevel = kFloatingWindowLevel;
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
    }
    _isProgressSheetOpen = true;
}

void MFPProgressPanel::setMessage(const QString& message)
{
    oMessage->setText(message);
}

void MFPProgressPanel::addProgressValue(std::int32_t step)
{
    if (oProgressBar->isHidden())
        return;
    // Added in 64 bits so that a large step cannot overflow. At 90 of 100, a step of 20 gives 110
    // and is held at 100; a negative step stops at the minimum.
    const qint64 value = qint64(oProgressBar->value()) + step;
    oProgressBar->setValue(int(std::clamp<qint64>(value, oProgressBar->minimum(), oProgressBar->maximum())));
}

void MFPProgressPanel::buttonAction()
{
    // Set before closing, because ending a sheet calls sheetDidEnd at once and that tests the
    // flag.
    _canceled = true;
    closeProgressSheet();
}

void MFPProgressPanel::sheetDidEnd(int)
{
    if (!_canceled || !_hasTarget || !_target || !_didCancelSEL)
        return;
    // Once per Cancel.
    const std::function<void()> action = std::exchange(_didCancelSEL, nullptr);
    action();
}

void MFPProgressPanel::closeProgressSheet()
{
    // Openings are not counted: the first close ends the panel for nested callers too, and later
    // calls return here.
    if (!_isProgressSheetOpen)
        return;
    oProgressIcn->hide();
    // Cleared before the sheet ends, so a cancel action already sees the panel as closed.
    _isProgressSheetOpen = false;
    // The lone setting lasts for one opening; one made while the panel is open is lost here.
    _isLoneDialog = false;
    mWindowLevel = kNormalWindowLevel;
    if (_isSheetMode) {
        // Ending the sheet runs sheetDidEnd, and with it a Cancel's action.
        done(1);
    } else {
        hide();
    }
    _isSheetMode = false;
    mSheetParent = nullptr;
}

bool MFPProgressPanel::isSpinning() const
{
    // isHidden reports an explicit hide of the widget itself, so these queries do not depend on
    // the panel being on screen.
    return !oProgressIcn->isHidden();
}

bool MFPProgressPanel::isBarShown() const
{
    return !oProgressBar->isHidden();
}

bool MFPProgressPanel::isCancelShown() const
{
    return !oCancelBtn->isHidden();
}

int MFPProgressPanel::progressValue() const
{
    return oProgressBar->value();
}

int MFPProgressPanel::progressMaximum() const
{
    return oProgressBar->maximum();
}

QString MFPProgressPanel::message() const
{
    return oMessage->text();
}
