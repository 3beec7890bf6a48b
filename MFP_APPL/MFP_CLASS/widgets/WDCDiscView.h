#pragma once

// One disclosure box of the search panel: a title bar with an arrow button
// that opens the box to the height it was made with and closes it to the
// bar. A box made without a button never closes. Opening and closing post
// kMFPDisclosureViewOpenCloseNotification with the box as object. The
// container (WDCDiscContainerView) lays the boxes out. Main thread only.

#include <QWidget>

class MFPArrowButton;
class QLabel;

class WDCDiscView : public QWidget {
    Q_OBJECT

public:
    enum class Closing { Allowed, Never };
    // The open height is `openHeight`; the box starts open.
    WDCDiscView(int openHeight, Closing closing, QWidget* parent = nullptr);

    static constexpr int kClosedHeight = 22;

    void open();
    void close();
    bool isOpened() const { return height() == _originalHeight; }
    bool canClose() const { return oDiscButton != nullptr; }
    int openHeight() const { return _originalHeight; }
    QString title() const;
    void setTitle(const QString& title);
    MFPArrowButton* discButton() const { return oDiscButton; }
    // The box's content goes here, below the title bar.
    QWidget* contentView() const { return oContent; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A click on the title bar opens or closes the box, as the arrow does.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void toggleSize();
    void post(bool opened);

    MFPArrowButton* oDiscButton = nullptr;
    QLabel* oTitleField = nullptr;
    QWidget* oContent = nullptr;
    int _originalHeight = 0;
    bool mTitlePressed = false;
};
