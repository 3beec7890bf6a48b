#pragma once

// One card of the print dialog's strip: a picture's path, its thumbnail and
// whether it is checked for printing. Toggling the check posts
// kMFPPicturepressImageSelectChenged with the entry as object. Main thread
// only.

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

inline constexpr char kMFPPicturepressImageSelectChenged[] = "MFPPicturepressImageSelectChenged";

class MFPPrintImage {
public:
    enum FrameType { Card = 0, Thumbnail = 1, CheckBox = 2, Number = 3 };

    // A new checked entry for `path`.
    static std::unique_ptr<MFPPrintImage> imageAtPath(const QString& path);

    const QString& path() const { return _path; }
    void setPath(const QString& path) { _path = path; }
    bool isEnabled() const { return _selected; }
    void setEnabled(bool enabled) { _selected = enabled; }

    // Reloads the thumbnail from the file (longer side at most 120 pixels);
    // null when the file cannot be read.
    const QImage& thumbnail();
    // The card's parts inside cell rectangle `cell` (y grows downwards).
    static QRectF frameInCell(const QRectF& cell, int type);
    // The card of entry `index` (shown as index + 1) in `cell`.
    void drawInFrame(QPainter& painter, const QRectF& cell, int index);
    // Toggles the check and posts the selection notification.
    void clicked();

private:
    QString _path;
    QImage _thumbnail;
    bool _selected = true;
};
