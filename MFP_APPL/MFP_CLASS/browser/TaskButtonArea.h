#pragma once

// The browser's task area: a title strip and the task buttons (save, print,
// send, edit), each of which opens like an accordion to show its sub-tasks.
// A click on a sub-task hands its action key to the area's action. The
// buttons come from the "Task-*" lists among the resources; a sub-task is
// there only while its task is offered, and a button without any is left
// out. Opening and closing change the height in five steps over 0.1 s,
// driven by a timer on the Clock, so the main thread never waits. Main
// thread only.

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "Timer.h"

#include <cstdint>
#include <functional>
#include <memory>

struct SubTaskInfo {
    std::int32_t tag = 0;
    bool enable = true;
    QString title;
    QString tips;
    QString actionKey;
    QRect frame; // where it was last drawn; empty while its button is closed
    std::int32_t state = 1; // 1 normal, 2 mouse over, 3 pressed

    // A sub-task of `entry` ("actionKey", "tag", "title", "tips"); nullptr
    // while its task is not offered.
    static std::unique_ptr<SubTaskInfo> subTaskInfoWithDictionary(const QVariantMap& entry);
};

struct TaskButton {
    QString title;
    QString tips;
    QString iconName;
    QRect iconArea; // the 30-pixel strip as last drawn
    bool isOpen = false;
    std::int32_t state = 1;
    std::vector<std::unique_ptr<SubTaskInfo>> subMenus;

    // The button of the resource list `name` (":/tasks/<name>.plist");
    // nullptr when none of its sub-tasks is offered or the list is unreadable.
    static std::unique_ptr<TaskButton> taskButtonFromPlist(const QString& name);
    static std::unique_ptr<TaskButton> taskButtonWithDictionary(const QVariantMap& list);
    qint64 countSubMenus() const;
    void close();
};

class TaskButtonArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 17;
    static constexpr int kClosedHeight = 15;
    static constexpr int kMaxHeight = 251;
    static constexpr int kButtonHeight = 30;
    static constexpr int kSubTaskPitch = 25;
    static constexpr qint64 kStepMs = 20; // five steps make 0.1 s

    explicit TaskButtonArea(QWidget* parent = nullptr);
    ~TaskButtonArea() override;

    // nullptr is ignored.
    void addTaskButton(std::unique_ptr<TaskButton> button);
    // Closes the area when open, then drops every button.
    void releaseTaskButtons();
    void adjustMaxHeight() { mMaxHeight = kMaxHeight; }
    // Called with the action key of a clicked sub-task.
    void setAction(std::function<void(const QString&)> action) { mAction = std::move(action); }

    const std::vector<std::unique_ptr<TaskButton>>& taskButtons() const { return mTaskButtons; }
    SubTaskInfo* subTaskInfoByTag(std::int32_t tag) const;
    TaskButton* openedButton() const { return mOpenedButton; }

    bool isOpen() const { return mIsOpened; }
    void open();
    void close();
    void enable();
    void disable();
    bool isDisabled() const { return mDisabled; }
    // The button opens (closing the open one) or, when open, closes.
    void buttonClicked(TaskButton* button);
    void taskButtonAction(const SubTaskInfo& subTask);
    // Moves the height to `height` in five steps, one every 20 ms; the last
    // carries the rest so the target is met exactly.
    void changeHeightTo(int height);
    bool isAnimating() const { return mStepsLeft > 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Hit {
        bool title = false;
        TaskButton* button = nullptr;
        SubTaskInfo* subTask = nullptr;
        bool operator==(const Hit&) const = default;
    };
    Hit hitAt(QPoint point) const;
    bool isInactive() const;
    void layoutButtons();
    void step();
    void setHovered(const Hit& hit);

    std::vector<std::unique_ptr<TaskButton>> mTaskButtons;
    TaskButton* mOpenedButton = nullptr;
    Hit mHovered;
    Hit mPressed;
    bool mIsOpened = false;
    bool mDisabled = false;
    int mMaxHeight;
    std::int32_t mTitleState = 1;
    std::function<void(const QString&)> mAction;

    // The running height change.
    int mStartHeight = 0;
    int mTargetHeight = 0;
    int mStep = 0;
    int mStepsLeft = 0;
    qint64 mStartMs = 0;
    TimerHandle mTimer;
};
