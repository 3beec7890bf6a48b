/*
 * Builds task buttons from property lists, lays them out as an accordion and turns mouse input
 * into actions. Button frames are computed in one place, and both painting and hit testing read
 * them, so any change to which button is open or to the width must be followed by a new layout. A
 * press is remembered as a hit and acts only when the release lands on the same target. The area
 * owns the buttons; the opened, hovered and pressed records are plain pointers into that list.
 * Height changes run separately on a timer and do not move the buttons.
 */
#include "TaskButtonArea.h"

#include "Clock.h"
#include "LocalizedString.h"
#include "PropertyList.h"
#include "ThumbnailArea.h"

#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

// With a step every 20 ms, five steps take 100 ms.
constexpr int kSteps = 5;
constexpr int kButtonGap = 4;
constexpr int kSubTaskHeight = 22;
const QColor kBackground(0x7A, 0x7F, 0x89);
const QColor kTitleText(0x42, 0x53, 0x72);
const QColor kInactiveTitleText(0xB7, 0xBE, 0xCB);
const QColor kSubTaskText(0x51, 0x5B, 0x6D);
const QColor kInactiveSubTaskText(0xBE, 0xBE, 0xC3);
const QColor kTitleLine(0xD6, 0xDA, 0xE2);

// Strip colours by state: normal, mouse over, pressed, inactive.
QColor stripColour(std::int32_t state, bool inactive)
{
    // Inactive wins over the mouse state, so a strip in a background window looks the same whether
    // or not it was hovered.
    if (inactive)
        return QColor(0xE4, 0xE6, 0xEA);
    switch (state) {
    case 2:
        return QColor(0xF4, 0xF6, 0xFA);
    case 3:
        return QColor(0xC8, 0xCE, 0xDA);
    default:
        return QColor(0xE7, 0xEA, 0xEF);
    }
}

} // namespace

std::unique_ptr<SubTaskInfo> SubTaskInfo::subTaskInfoWithDictionary(const QVariantMap& entry)
{
    const QString key = entry.value(QStringLiteral("actionKey")).toString();
    // Whether a task is offered is decided here, when the button is built; a later change shows
    // only after the buttons are built again.
    if (!ThumbnailArea::enableTaskForKey(key))
        return nullptr;
    auto subTask = std::make_unique<SubTaskInfo>();
    subTask->tag = entry.value(QStringLiteral("tag")).toInt();
    subTask->title = ThumbnailArea::taskTitleString(entry.value(QStringLiteral("title")).toString(), key);
    subTask->tips = ThumbnailArea::taskTooltipString(entry.value(QStringLiteral("tips")).toString(), key);
    subTask->actionKey = key;
    return subTask;
}

std::unique_ptr<TaskButton> TaskButton::taskButtonFromPlist(const QString& name)
{
    // Compiled into the program, so read through Qt's resource system.
    QFile file(QStringLiteral(":/tasks/%1.plist").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const std::optional<QVariant> list = PropertyList::fromXml(file.readAll());
    // The root of the list must be a dictionary; an array or a plain value is turned down like
    // unreadable XML.
    if (!list || list->typeId() != QMetaType::QVariantMap)
        return nullptr;
    return taskButtonWithDictionary(list->toMap());
}

std::unique_ptr<TaskButton> TaskButton::taskButtonWithDictionary(const QVariantMap& list)
{
    std::unique_ptr<TaskButton> button;
    for (const QVariant& entry : list.value(QStringLiteral("subMenus")).toList()) {
        std::unique_ptr<SubTaskInfo> subTask = SubTaskInfo::subTaskInfoWithDictionary(entry.toMap());
        if (!subTask)
            continue;
        // The button is created with its first offered sub-task, so a list in which none is
        // offered ends with no button at all.
        if (!button)
            button = std::make_unique<TaskButton>();
        button->subMenus.push_back(std::move(subTask));
    }
    if (!button)
        return nullptr;
    const QString key = list.value(QStringLiteral("actionKey")).toString();
    button->title = ThumbnailArea::taskTitleString(list.value(QStringLiteral("title")).toString(), key);
    button->tips = ThumbnailArea::taskTooltipString(list.value(QStringLiteral("tips")).toString(), key);
    button->iconName = list.value(QStringLiteral("iconName")).toString();
    return button;
}

// Counts enabled sub-tasks only, the same ones that get a frame in the layout, so the room
// reserved under an open button matches what is placed there.
qint64 TaskButton::countSubMenus() const
{
    return std::count_if(subMenus.begin(), subMenus.end(), [](const auto& subTask) { return subTask->enable; });
}

// Emptied frames contain no point and are skipped in painting. The buttons below keep their old
// places until the caller lays out again.
void TaskButton::close()
{
    isOpen = false;
    for (const auto& subTask : subMenus)
        subTask->frame = QRect();
}

TaskButtonArea::TaskButtonArea(QWidget* parent)
    : QWidget(parent)
    , mMaxHeight(kMaxHeight)
{
    setObjectName(QStringLiteral("TaskButtonArea"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // be noticed.
    setMouseTracking(true);
    setFixedHeight(kClosedHeight);
}

TaskButtonArea::~TaskButtonArea()
{
    // The timer's callback holds a bare pointer to this widget, so it must not fire once
    // destruction has begun.
    mTimer.cancel();
}

void TaskButtonArea::addTaskButton(std::unique_ptr<TaskButton> button)
{
    if (!button)
        return;
    mTaskButtons.push_back(std::move(button));
    layoutButtons();
    update();
}

// The three records that point into the list are reset along with it, as they would dangle
// otherwise. The closing animation may still be running afterwards; its steps touch no button.
void TaskButtonArea::releaseTaskButtons()
{
    if (mIsOpened)
        close();
    mTaskButtons.clear();
    mOpenedButton = nullptr;
    mHovered = {};
    mPressed = {};
    update();
}

// Searches the buttons in the order they were added, so with a repeated tag the first sub-task
// wins. The pointer stays owned by its button and is good only until the buttons are released.
SubTaskInfo* TaskButtonArea::subTaskInfoByTag(std::int32_t tag) const
{
    for (const auto& button : mTaskButtons) {
        for (const auto& subTask : button->subMenus) {
            if (subTask->tag == tag)
                return subTask.get();
        }
    }
    return nullptr;
}

void TaskButtonArea::open()
{
    if (mIsOpened)
        return;
    // The flag changes before the height does, so a click during the movement already sees the new
    // state and turns the movement round.
    mIsOpened = true;
    changeHeightTo(mMaxHeight);
}

void TaskButtonArea::close()
{
    if (!mIsOpened)
        return;
    mIsOpened = false;
    changeHeightTo(kClosedHeight);
}

void TaskButtonArea::enable()
{
    mDisabled = false;
    update();
}

void TaskButtonArea::disable()
{
    mDisabled = true;
    // Takes the highlight away at once, since mouse moves are ignored while disabled and could not
    // clear it.
    setHovered({});
    update();
}

// At most one button is open at a time, and mOpenedButton names it. The previous one is closed
// before the new one is recorded, and the layout then moves everything below.
void TaskButtonArea::buttonClicked(TaskButton* button)
{
    if (!button)
        return;
    if (button->isOpen) {
        button->close();
        mOpenedButton = nullptr;
    } else {
        if (mOpenedButton)
            mOpenedButton->close();
        mOpenedButton = button;
        button->isOpen = true;
    }
    layoutButtons();
    update();
}

void TaskButtonArea::taskButtonAction(const SubTaskInfo& subTask)
{
    if (mAction)
        mAction(subTask.actionKey);
}

// Starts from the present height, so a movement that is interrupted halfway turns back from where
// it stands. The step is signed and rounded toward zero: opening from 15 to 251 gives -236 / 5 =
// -47, so the heights run 62, 109, 156, 203 and then 251 instead of 250.
void TaskButtonArea::changeHeightTo(int target)
{
    mTimer.cancel();
    mStartHeight = height();
    mTargetHeight = target;
    mStep = (mStartHeight - target) / kSteps;
    mStepsLeft = kSteps;
    mStartMs = Clock::current().monotonicMs();
    mTimer = Timer::scheduled(kStepMs, true, this, [this] { step(); });
}

void TaskButtonArea::step()
{
    // The steps due are taken from the clock, so a late tick catches up.
    const qint64 due = std::min<qint64>(kSteps, (Clock::current().monotonicMs() - mStartMs) / kStepMs);
    const qint64 done = kSteps - mStepsLeft;
    // A tick that comes before the next step is due changes nothing.
    if (due <= done)
        return;
    mStepsLeft = int(kSteps - due);
    const int newHeight = mStepsLeft == 0 ? mTargetHeight : mStartHeight - int(due) * mStep;
    setFixedHeight(newHeight);
    // The timer goes on ticking until it is cancelled, so the last step has to stop it.
    if (mStepsLeft == 0)
        mTimer.cancel();
    update();
}

// A window that is not visible does not count as inactive; only a shown window without activation
// gets the pale colours.
bool TaskButtonArea::isInactive() const
{
    return window() && window()->isVisible() && !window()->isActiveWindow();
}

// Stacks the buttons from y = 17 + 4 = 21. A closed one takes 30 pixels; an open one with two
// enabled sub-tasks takes 30 + 2 * 25 + 3 = 83, so its sub-tasks sit at 51 and 76 and the next
// button at 104. Sub-tasks that are disabled or belong to a closed button get an empty frame.
void TaskButtonArea::layoutButtons()
{
    int y = kTitleHeight + kButtonGap;
    for (const auto& button : mTaskButtons) {
        button->iconArea = QRect(3, y, width() - 6, kButtonHeight);
        int subY = y + kButtonHeight;
        for (const auto& subTask : button->subMenus) {
            if (!button->isOpen || !subTask->enable) {
                subTask->frame = QRect();
                continue;
            }
            subTask->frame = QRect(17, subY, width() - 34, kSubTaskHeight);
            subY += kSubTaskPitch;
        }
        y += button->isOpen ? kButtonHeight + kSubTaskPitch * int(button->countSubMenus()) + 3 : kButtonHeight;
    }
}

TaskButtonArea::Hit TaskButtonArea::hitAt(QPoint point) const
{
    // The title is tested against the widget's own bounds too, because the closed area is 15
    // pixels high and the title strip is 17.
    if (point.y() < kTitleHeight && rect().contains(point))
        return {true, nullptr, nullptr};
    for (const auto& button : mTaskButtons) {
        if (button->iconArea.contains(point))
            return {false, button.get(), nullptr};
        if (!button->isOpen)
            continue;
        for (const auto& subTask : button->subMenus) {
            if (subTask->frame.contains(point))
                return {false, nullptr, subTask.get()};
        }
    }
    return {};
}

// The old target goes back to normal before the new one is marked, so no two targets stay
// highlighted. Passing an empty hit just clears the highlight.
void TaskButtonArea::setHovered(const Hit& hit)
{
    if (hit == mHovered)
        return;
    if (mHovered.button)
        mHovered.button->state = 1;
    if (mHovered.subTask)
        mHovered.subTask->state = 1;
    mHovered = hit;
    if (hit.button)
        hit.button->state = 2;
    if (hit.subTask)
        hit.subTask->state = 2;
    mTitleState = hit.title ? 2 : 1;
    update();
}

void TaskButtonArea::mousePressEvent(QMouseEvent* event)
{
    if (mDisabled || event->button() != Qt::LeftButton)
        return;
    // Nothing is triggered yet; the hit is kept so that the release can be compared with it.
    mPressed = hitAt(event->position().toPoint());
    if (mPressed.button)
        mPressed.button->state = 3;
    if (mPressed.subTask)
        mPressed.subTask->state = 3;
    if (mPressed.title)
        mTitleState = 3;
    update();
}

void TaskButtonArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (mDisabled || event->button() != Qt::LeftButton)
        return;
    // The press is over whatever follows, so the record is emptied first and the copy decides what
    // happens.
    const Hit pressed = mPressed;
    mPressed = {};
    if (pressed.button)
        pressed.button->state = 1;
    if (pressed.subTask)
        pressed.subTask->state = 1;
    mTitleState = 1;
    // Released outside what was pressed: nothing happens.
    if (pressed == Hit{} || !(hitAt(event->position().toPoint()) == pressed)) {
        update();
        return;
    }
    if (pressed.title) {
        if (mIsOpened)
            close();
        else
            open();
    } else if (pressed.button) {
        buttonClicked(pressed.button);
    } else if (pressed.subTask) {
        taskButtonAction(*pressed.subTask);
    }
    update();
}

void TaskButtonArea::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held the hover stays as it is, which keeps the pressed look from being
    // overwritten.
    if (mDisabled || isInactive() || event->buttons() != Qt::NoButton)
        return;
    setHovered(hitAt(event->position().toPoint()));
}

void TaskButtonArea::leaveEvent(QEvent*)
{
    setHovered({});
}

bool TaskButtonArea::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The disabled state is not consulted, so the tool tips still appear while clicks are
        // ignored.
        const Hit hit = hitAt(help->pos());
        QString text;
        if (hit.title)
            text = LocalizedString(mIsOpened ? QStringLiteral("IDS_TESRX_MSG_35") : QStringLiteral("IDS_TESRX_MSG_38"));
        else if (hit.button)
            text = hit.button->tips;
        else if (hit.subTask)
            text = hit.subTask->tips;
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    // The colours depend on whether the window is active, so a change of activation needs a
    // repaint.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    // Strip and sub-task widths derive from the widget's width, so they are recomputed before the
    // base class handles the event.
    if (event->type() == QEvent::Resize)
        layoutButtons();
    return QWidget::event(event);
}

void TaskButtonArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool inactive = isInactive();
    // A tab shape with rounded top corners.
    QPainterPath tab;
    const QRectF bounds = rect();
    tab.moveTo(bounds.bottomLeft());
    tab.lineTo(bounds.left(), bounds.top() + 4);
    tab.quadTo(bounds.topLeft(), QPointF(bounds.left() + 4, bounds.top()));
    tab.lineTo(bounds.right() - 4, bounds.top());
    tab.quadTo(bounds.topRight(), QPointF(bounds.right(), bounds.top() + 4));
    tab.lineTo(bounds.bottomRight());
    tab.closeSubpath();
    painter.fillPath(tab, kBackground);

    // Title strip: darker while pressed, lighter under the mouse.
    const QRect title(0, 0, width(), kTitleHeight);
    // State 4 matches neither special case below and falls to the plain factor 112. A factor under
    // 100, such as 95, makes lighter() darken the colour.
    const std::int32_t titleState = mDisabled || inactive ? 4 : mTitleState;
    QColor titleColour = kBackground.lighter(titleState == 2 ? 125 : titleState == 3 ? 95 : 112);
    painter.fillRect(title.adjusted(4, 0, -4, 0), titleColour);
    painter.setPen(Qt::white);
    const QPointF arrowCentre(title.center().x(), title.center().y() + 0.5);
    QPolygonF arrow;
    // Points the way the area will move: up to open, down to close.
    if (mIsOpened)
        arrow << arrowCentre + QPointF(-5, -3) << arrowCentre + QPointF(5, -3) << arrowCentre + QPointF(0, 2);
    else
        arrow << arrowCentre + QPointF(-5, 2) << arrowCentre + QPointF(5, 2) << arrowCentre + QPointF(0, -3);
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow);
    if (mIsOpened) {
        painter.fillRect(QRect(2, kTitleHeight, width() - 7, 1), kTitleLine);
        painter.fillRect(QRect(2, kTitleHeight + 1, width() - 7, 1), Qt::white);
    }

    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(13);
    for (const auto& button : mTaskButtons) {
        // The buttons are stacked downward, so the first one below the visible height ends the
        // loop. When closed, the first strip at 21 already lies beyond the height of 15 and none
        // is drawn.
        if (button->iconArea.top() >= height())
            break;
        painter.setBrush(stripColour(button->state, inactive));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(button->iconArea).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setFont(bold);
        painter.setPen(inactive ? kInactiveTitleText : kTitleText);
        painter.drawText(button->iconArea.adjusted(40, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, button->title);
        // The open mark at the left of the strip.
        const QPointF mark(button->iconArea.left() + 20, button->iconArea.center().y() + 0.5);
        QPolygonF marker;
        if (button->isOpen)
            marker << mark + QPointF(-5, -3) << mark + QPointF(5, -3) << mark + QPointF(0, 3);
        else
            marker << mark + QPointF(-3, -5) << mark + QPointF(-3, 5) << mark + QPointF(3, 0);
        painter.setBrush(inactive ? kInactiveTitleText : kTitleText);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(marker);
        if (!button->isOpen)
            continue;
        QFont plain = font();
        for (const auto& subTask : button->subMenus) {
            if (subTask->frame.isEmpty())
                continue;
            // A pressed sub-task has its text moved one pixel right and down, so that it seems to
            // sink.
            const int offset = subTask->state == 3 ? 1 : 0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(inactive ? QColor(0xD8, 0xDA, 0xDF)
                                      : subTask->state == 2 ? QColor(0xFF, 0xFF, 0xFF)
                                      : subTask->state == 3 ? QColor(0xB9, 0xC4, 0xD8)
                                                            : QColor(0xF2, 0xF3, 0xF6));
            painter.drawRoundedRect(QRectF(subTask->frame).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            const QRect text = subTask->frame.adjusted(8, 3, -8, -3).translated(offset, offset);
            // A title wider than its place gets a smaller font.
            QFont fitted = plain;
            // Shrinks by half a point at a time and stops at 7 points even if the title is still
            // too wide. A font sized in pixels reports -1 points, so it is left as it is and the
            // loop always ends.
            while (QFontMetrics(fitted).horizontalAdvance(subTask->title) > text.width() && fitted.pointSizeF() > 7)
                fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
            painter.setFont(fitted);
            // Hovered and pressed titles are black; the normal grey is for state 1.
            painter.setPen(inactive ? kInactiveSubTaskText
                                    : subTask->state == 1 ? kSubTaskText : QColor(Qt::black));
            painter.drawText(text, Qt::AlignCenter, subTask->title);
        }
    }
}
