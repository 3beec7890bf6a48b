#pragma once

// The browser's status bar: a file path shortened to fit, and the number of
// pictures in the selected-image list. Main thread only.

#include <QPointer>
#include <QWidget>

class QLabel;

class StatusArea : public QWidget {
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);
    ~StatusArea() override;

    // The status bar of the browser window; nullptr before it is made.
    static StatusArea* sharedStatusArea();

    void setFilePathText(const QString& path);
    // Leaves a field that already shows one space alone.
    void clearFilePathText();
    void setNumSelectedText(int count);
    void clearFiledOfNumSelected();
    QString filePathText() const;
    QString numSelectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLabel> mPath;
    QPointer<QLabel> mNumSelected;
    QString mFullPath;
};
