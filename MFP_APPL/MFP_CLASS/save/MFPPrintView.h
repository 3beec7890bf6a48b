#pragma once

// The pages of one print operation: one picture file per page, turned,
// scaled and placed on the printable area by fixed rules. The view keeps its
// own copy of the paths; a page whose picture cannot be read prints blank,
// and the view remembers those files so the caller can tell the user once
// after the print. Main thread only.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <cstdint>

class QPainter;
class QPrinter;

class MFPPrintView {
public:
    // Print scales: fit each picture to the page, or make its shorter side
    // 252 points; any other value multiplies the picture's size in points.
    static constexpr float kFitToPage = -1.0f;
    static constexpr float kShortSide252 = 0.0f;

    // Where a picture of size `picture` lands, in points, with the box `box`
    // on a printable area of height `pageHeight`. `drawn` is the rectangle
    // the whole picture is drawn into, in the area's coordinates with y
    // growing downwards from its top-left corner; parts below the area are
    // cut by the page.
    struct Placement {
        QRectF drawn;
    };
    static Placement drawInCenter(QSizeF picture, QSizeF box, double pageHeight, float scale, bool centred);

    // `printableArea` is the size of the printable area in points.
    explicit MFPPrintView(QSizeF printableArea);

    void setPrintFiles(const QStringList& files);
    void setPrintScale(float scale);
    void setPhotoFlag(std::uint8_t flag);
    void setLightPath(std::int32_t lightPath);
    void setRotateFlag(std::uint8_t flag);

    // Pages 1 to the number of paths.
    int pageCount() const;
    // Draws page `page` (from 1) with `painter`, whose units are points with
    // the origin at the printable area's top-left corner. False when the
    // page stayed blank because its picture could not be read.
    bool drawRect(QPainter& painter, int page);
    // Every page on `printer`, one picture per page. The files whose pages
    // stayed blank are in unreadableFiles() afterwards. False when the
    // printer could not be started.
    bool print(QPrinter& printer);
    const QStringList& unreadableFiles() const { return _unreadable; }

    static QString printJobTitle();

private:
    bool centres() const;

    QSizeF _bounds;
    QStringList _printFiles;
    QStringList _unreadable;
    float _printScale = 1.0f;
    std::uint8_t _photoFlag = 0;
    std::int32_t _lightPath = 0;
    std::uint8_t _iRotateWhenFit = 0;
};
