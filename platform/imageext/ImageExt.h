#pragma once

// The drawing extensions of the picture class, as free functions on QImage.
// QImage only (never QPixmap), so every function may run on any thread.

#include "MacTypes.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace ImageExt {

enum class ExportFileType { JPEG, TIFF };

// The picture at `path` as a viewer shows it (upright by its orientation
// tag), scaled down so its longer side is at most `limitSize` pixels (-1:
// full size); `pixelSize` receives its full size as shown. Null when the
// file cannot be read.
QImage imageAtPath(const QString& path, int limitSize, QSize* pixelSize = nullptr);

// Pixel size of a picture, and its resolution in dots per inch (72 when the
// picture states none).
QSize pixelSize(const QImage& image);
QSize pixelSize(const QImage& image, QSizeF* resolution);
// The same for a picture file, read from its header; empty when unreadable.
QSize pixelSize(const QString& path);
QSize pixelSize(const QString& path, QSizeF* resolution);
// The same as the picture is shown, as imageAtPath hands it out: turned by
// its orientation tag, the resolution with it.
QSize shownPixelSize(const QString& path, QSizeF* resolution);

// A new picture turned by `angle` degrees, positive counter-clockwise, large
// enough to hold all of it (white corners for angles off the quarter turns).
QImage rotateImage(const QImage& image, double angle);

// Drawing into a picture: lockFocusImage starts a painter on it,
// unlockFocusImage ends it. FocusScope does both for a scope.
QPainter* lockFocusImage(QImage& image);
void unlockFocusImage(QImage& image);

class FocusScope {
public:
    explicit FocusScope(QImage& image) : target(image), active(lockFocusImage(image)) {}
    ~FocusScope() { unlockFocusImage(target); }
    FocusScope(const FocusScope&) = delete;
    FocusScope& operator=(const FocusScope&) = delete;
    QPainter& painter() const { return *active; }

private:
    QImage& target;
    QPainter* active;
};

// Writes the picture as JPEG or TIFF through the export writers (the
// extension of `path` must name that type), keeping the Exif of `srcPath`
// and marking it custom-rendered when `autoCorrect` is set. `status`, when
// given, tells why it failed: kParamErr for a picture or type that cannot be
// written, else the writer's (a full disk is kDskFulErr).
bool imageExportToPath(const QImage& image, const QString& path, ExportFileType fileType, bool autoCorrect,
                       const QString& srcPath, StatusCode* status = nullptr);

} // namespace ImageExt
