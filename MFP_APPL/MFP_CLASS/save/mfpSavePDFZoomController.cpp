/*
 * Shows one picture at a time in a modal window with a close button. The controller owns the
 * dialog, and the dialog owns the view and button inside it, so one window serves every picture.
 * showZoomWindow hands over the image before running the dialog, and close ends that run.
 */
#include "mfpSavePDFZoomController.h"

#include "mfpSavePDFZoomImageView.h"

#include "DialogService.h"
#include "LocalizedString.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
mfpSavePDFZoomController* gLastLoaded = nullptr;
} // namespace

mfpSavePDFZoomController::mfpSavePDFZoomController()
    : _zoomWindow(std::make_unique<QDialog>())
{
    _zoomWindow->setObjectName(QStringLiteral("mfpSavePDFZoomWindow"));
    _zoomWindow->resize(600, 440);
    auto* layout = new QVBoxLayout(_zoomWindow.get());
    _imageView = new mfpSavePDFZoomImageView(_zoomWindow.get());
    layout->addWidget(_imageView, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    _closeButton = new QPushButton(LocalizedString(QStringLiteral("IDS_FULL1_MSG_2")), _zoomWindow.get());
    row->addWidget(_closeButton);
    layout->addLayout(row);
    QObject::connect(_closeButton, &QPushButton::clicked, _zoomWindow.get(), [this] { close(); });
    gLastLoaded = this;
}

mfpSavePDFZoomController::~mfpSavePDFZoomController()
{
    // Only the controller made last is registered; destroying an older one must not clear a newer
    // one's entry.
    if (gLastLoaded == this)
        gLastLoaded = nullptr;
}

mfpSavePDFZoomController* mfpSavePDFZoomController::zoomController()
{
    return gLastLoaded;
}

void mfpSavePDFZoomController::setWindowTitle(const QString& title)
{
    _zoomWindow->setWindowTitle(title);
}

void mfpSavePDFZoomController::showZoomWindow(const QImage& image)
{
    if (image.isNull())
        return;
    _imageView->setImage(image);
    DialogService::shared().runModal(*_zoomWindow);
}

void mfpSavePDFZoomController::close()
{
    // Ends the dialog without destroying it, so it can be shown again.
    _zoomWindow->done(0);
}
