#pragma once

// The zoom window of the save preview and the print list: one picture shown
// large, modally, until it is closed. zoomController() answers the
// controller made last, whatever made it. Main thread only.

#include <QImage>
#include <QString>

#include <memory>

class QDialog;
class QPushButton;
class mfpSavePDFZoomImageView;

class mfpSavePDFZoomController {
public:
    mfpSavePDFZoomController();
    virtual ~mfpSavePDFZoomController();
    mfpSavePDFZoomController(const mfpSavePDFZoomController&) = delete;
    mfpSavePDFZoomController& operator=(const mfpSavePDFZoomController&) = delete;

    static mfpSavePDFZoomController* zoomController();

    void setWindowTitle(const QString& title);
    // Shows the picture modally; nothing for a null picture.
    void showZoomWindow(const QImage& image);
    void close();

    QDialog* zoomWindow() const { return _zoomWindow.get(); }
    mfpSavePDFZoomImageView* imageView() const { return _imageView; }

private:
    std::unique_ptr<QDialog> _zoomWindow;
    mfpSavePDFZoomImageView* _imageView = nullptr;
    QPushButton* _closeButton = nullptr;
};

// The same zoom window as made with the save-files dialog.
class MFPSaveZoomController final : public mfpSavePDFZoomController {
};
