#pragma once

// The small window a scanner driver shows while it scans: the number of
// pages so far and Cancel. Main thread; owned by the scanner object (it
// deletes itself when its owner goes).

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class ScanProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanProgressWindow(std::function<void()> onCancel);

    void reset();
    void setPageCount(int pages);
    int pageCount() const { return pages; }
    QPushButton* cancelButton() const { return cancel; }

private:
    std::function<void()> onCancel;
    QLabel* status = nullptr;
    QPushButton* cancel = nullptr;
    int pages = 0;
};
