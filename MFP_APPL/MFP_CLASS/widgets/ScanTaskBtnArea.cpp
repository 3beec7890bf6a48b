/*
 * Holds two task views with their save buttons and shows at most one of them. A view is a child of
 * the area only while it is shown; otherwise it has no parent and the area must delete it itself.
 * setTaskMode and setTaskVisible both end in updateTaskView, which does the swapping. A click goes
 * through doAction, which stores the action key and then calls the owner's callback, so the owner
 * reads actionKey from inside it.
 */
#include "ScanTaskBtnArea.h"

#include "ImageCustomButton.h"
#include "ImageNamed.h"

#include "LocalizedString.h"

#include <QPainter>

namespace {

// The heights follow from the button rows: two buttons end at 10 + 26 + 26 = 62 within 64, and the
// single one ends at 10 + 26 = 36 exactly.
constexpr int kScanTaskHeight = 64;
constexpr int kMemTaskHeight = 36;
constexpr int kButtonHeight = 26;
// The buttons start under the header band the area paints at its top: the
// band drawn at 5 to 10 showed only beside the first button, which covered it.
constexpr int kButtonTop = 10;

QImage slice(const QImage& image, bool right, int width, int height)
{
    if (image.isNull())
        return {};
    // The right cap starts 5 columns before the end: x 15 in an image 20 wide.
    const int x = right ? image.width() - 5 : 0;
    return image.copy(x, 0, width, height);
}

} // namespace

ScanTaskBtnArea::ScanTaskBtnArea(QWidget* parent)
    : QWidget(parent)
{
    const QImage top = optionalImageNamed(QStringLiteral("HeaderTargetButtons2"));
    _topBack_Left = slice(top, false, 5, 5);
    _topBack_Right = slice(top, true, 5, 5);
    // A single column is enough, since paintEvent stretches it over the width.
    _topBack_Middle = top.isNull() ? QImage() : top.copy(6, 0, 1, 5);

    // The task views are kept by the area whether or not they are shown.
    _scanTaskView = new QWidget(this);
    _scanTaskView->resize(width(), kScanTaskHeight);
    _memTaskView = new QWidget(this);
    _memTaskView->resize(width(), kMemTaskHeight);
    mICBtn_SavePC = new ImageCustomButton(QString(), _scanTaskView);
    mICBtn_SavePDF = new ImageCustomButton(QString(), _scanTaskView);
    mICBtn_SaveDisk = new ImageCustomButton(QString(), _memTaskView);
    mICBtn_SavePC->setGeometry(8, kButtonTop, 200, kButtonHeight);
    mICBtn_SavePDF->setGeometry(8, kButtonTop + kButtonHeight, 200, kButtonHeight);
    mICBtn_SaveDisk->setGeometry(8, kButtonTop, 200, kButtonHeight);
    const std::pair<ImageCustomButton*, std::pair<const char*, const char*>> texts[] = {
        { mICBtn_SavePC, { "IDS_SUB_MSG_4", "IDS_TESRX_MSG_29" } },
        { mICBtn_SavePDF, { "IDS_SUB_MSG_5", "IDS_TESRX_MSG_30" } },
        { mICBtn_SaveDisk, { "IDS_SUB_MSG_8", "IDS_TESRX_MSG_33" } },
    };
    for (const auto& [button, keys] : texts) {
        button->setText(LocalizedString(QString::fromLatin1(keys.first)));
        button->setToolTip(LocalizedString(QString::fromLatin1(keys.second)));
        // The init-capture copies the pointer, because a structured binding cannot be captured by
        // name before C++20.
        connect(button, &QAbstractButton::clicked, this, [this, button = button] { doAction(button); });
    }
    // The views start detached, like any view that is not shown.
    _scanTaskView->setParent(nullptr);
    _memTaskView->setParent(nullptr);
    // _taskMode starts at -1, so this call is not taken for a repeat and does set the height. The
    // next one returns at once, as the flag is already false.
    setTaskMode(0);
    setTaskVisible(false);
}

void ScanTaskBtnArea::setTaskMode(std::int32_t mode)
{
    if (mode == _taskMode)
        return;
    _taskMode = mode;
    // Resize before swapping: updateTaskView gives the view the area's rectangle as it is at that
    // moment.
    adjustViewHeight();
    updateTaskView();
}

void ScanTaskBtnArea::adjustViewHeight()
{
    // Any mode other than 1 selects the scan view.
    QWidget* view = _taskMode == 1 ? _memTaskView.data() : _scanTaskView.data();
    if (view)
        setGeometry(x(), y(), width(), view->height());
}

void ScanTaskBtnArea::updateTaskView()
{
    // Both views are taken out first, so a change of mode cannot leave the old one beside the new
    // one. Hiding comes before detaching, since a visible widget without a parent would be a
    // window of its own.
    for (QWidget* view : { _scanTaskView.data(), _memTaskView.data() }) {
        if (view && view->parentWidget() == this) {
            view->hide();
            view->setParent(nullptr);
        }
    }
    // The flag reads opposite to its name: false means hidden, and both views then stay detached.
    if (!_invisible)
        return;
    QWidget* view = _taskMode == 1 ? _memTaskView.data() : _scanTaskView.data();
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    view->setGeometry(rect());
    // Needed after setParent, which leaves a widget hidden even if it was visible before.
    view->show();
}

ScanTaskBtnArea::~ScanTaskBtnArea()
{
    // The task view out of the area is the area's to delete.
    for (QWidget* view : { _scanTaskView.data(), _memTaskView.data() }) {
        // A view still inside is deleted by Qt along with its parent. The QPointer is null if the
        // view was already deleted elsewhere.
        if (view && view->parentWidget() != this)
            delete view;
    }
}

void ScanTaskBtnArea::setTaskVisible(bool visible)
{
    if (visible == _invisible)
        return;
    _invisible = visible;
    updateTaskView();
    // repaint() draws the whole window at once, where update() would wait for the event loop.
    if (QWidget* top = window())
        top->repaint();
}

void ScanTaskBtnArea::doAction(QObject* sender)
{
    // Saving to the computer and saving to disk share one key, so the owner has to tell them apart
    // by taskMode. An unknown sender keeps the previous key and still runs the callback.
    if (sender == mICBtn_SavePC || sender == mICBtn_SaveDisk)
        _actionKey = QStringLiteral("save_PC");
    else if (sender == mICBtn_SavePDF)
        _actionKey = QStringLiteral("save_PDF");
    if (_action)
        _action(this);
}

// Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer disables the
// area itself instead. Here the buttons of both views change, so a detached view already has the
// right state when it is shown.
void ScanTaskBtnArea::setEnabled(bool enabled)
{
    for (ImageCustomButton* button : { mICBtn_SavePC, mICBtn_SavePDF, mICBtn_SaveDisk })
        button->setEnabled(enabled);
    for (QWidget* view : { _scanTaskView.data(), _memTaskView.data() }) {
        if (view && view->parentWidget())
            view->update();
    }
}

void ScanTaskBtnArea::paintEvent(QPaintEvent*)
{
    if (!_invisible || _topBack_Middle.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Qt's y runs down: the band sits 5 to 10 points above the bottom edge
    // in the platform's upward coordinates, i.e. at the top here.
    const int top = 5;
    // The stretched middle goes first and the two caps are drawn over its ends; at a width of 216
    // the right cap starts at x 211.
    painter.drawImage(QRect(0, top, width(), 5), _topBack_Middle);
    painter.drawImage(QRect(0, top, 5, 5), _topBack_Left);
    painter.drawImage(QRect(width() - 5, top, 5, 5), _topBack_Right);
}

void ScanTaskBtnArea::resizeEvent(QResizeEvent*)
{
    // The shown task view keeps the area's bounds.
    for (QWidget* view : { _scanTaskView.data(), _memTaskView.data() }) {
        if (view && view->parentWidget() == this)
            view->setGeometry(rect());
    }
}
