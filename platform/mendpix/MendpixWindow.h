#pragma once

// The image-fix window: lists the run's pictures, shows the chosen one,
// turns it, and saves it beside its source under its base name through the
// application's callbacks; closing it reports its frame and ends the run.
// Main thread only.

#include "MendpixAPI.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

class MendpixWindow : public QWidget {
public:
    MendpixWindow(const MXAPI_FUNCLIST& functions, const QRect& frame);
    ~MendpixWindow() override;

    // The run's pictures as the window listed them.
    QStringList names() const { return _names; }
    void choose(int row);
    void turn(int quarterTurns);
    // Through the registered engine; false without one.
    bool autoCorrect();
    bool adjust(int brightness, int contrast);
    // Saves the shown picture; the callback's result.
    std::int32_t save();
    const QImage& shownImage() const { return _image; }
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showImage();

    MXAPI_FUNCLIST _functions;
    QStringList _names;
    QStringList _paths;
    int _current = -1;
    QImage _image;
    QImage _base; // the shown picture before brightness and contrast
    bool _autoCorrected = false;
    bool _ended = false;
    QListWidget* _list = nullptr;
    QLabel* _preview = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _autoButton = nullptr;
    QSlider* _brightness = nullptr;
    QSlider* _contrast = nullptr;
};
