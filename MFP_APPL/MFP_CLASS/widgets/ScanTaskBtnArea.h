#pragma once

// The area under the browser's scan pane with the save task buttons: save
// to the computer and save as PDF on the scan side (mode 0), save to disk
// on the memory-card side (mode 1). It takes the height of the task view
// of its mode and reports the task action key of a pressed button to its
// owner. Starts in mode 0, hidden. Main thread only.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class ImageCustomButton;

class ScanTaskBtnArea : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(ScanTaskBtnArea*)>;

    explicit ScanTaskBtnArea(QWidget* parent = nullptr);
    ~ScanTaskBtnArea() override;

    void setTaskMode(std::int32_t mode);
    std::int32_t taskMode() const { return _taskMode; }
    void adjustViewHeight();
    void updateTaskView();
    // Shows or hides the task view of the mode; the area itself stays
    // where it is (the widget's own visibility is left alone).
    void setTaskVisible(bool visible);
    bool isTaskVisible() const { return _invisible; }
    void setTarget(Action action) { _action = std::move(action); }
    void doAction(QObject* sender);
    QString actionKey() const { return _actionKey; }
    void setEnabled(bool enabled);

    QWidget* scanTaskView() const { return _scanTaskView; }
    QWidget* memTaskView() const { return _memTaskView; }
    ImageCustomButton* savePC() const { return mICBtn_SavePC; }
    ImageCustomButton* savePDF() const { return mICBtn_SavePDF; }
    ImageCustomButton* saveDisk() const { return mICBtn_SaveDisk; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> _scanTaskView;
    QPointer<QWidget> _memTaskView;
    ImageCustomButton* mICBtn_SavePC = nullptr;
    ImageCustomButton* mICBtn_SavePDF = nullptr;
    ImageCustomButton* mICBtn_SaveDisk = nullptr;
    QImage _topBack_Left, _topBack_Middle, _topBack_Right;
    QString _actionKey;
    // True while the area is shown.
    bool _invisible = false;
    std::int32_t _taskMode = -1;
    Action _action;
};
