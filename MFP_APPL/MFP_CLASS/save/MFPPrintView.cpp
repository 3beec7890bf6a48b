/*
 * Prints a list of pictures one to a page, working in points with y growing downwards. print()
 * takes the page range and area from the printer, scales the painter to device units and calls
 * drawRect() page by page. drawRect() loads the picture, turns it if wanted and chooses a box, and
 * drawInCenter() computes the rectangle to fill. Files, scale and flags must be set before
 * print(). A picture that cannot be read costs a blank page, not the job.
 */
#include "MFPPrintView.h"

#include "ImageExt.h"

#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPrint, "tessaro.save.print")

namespace {
constexpr double kShortSidePoints = 252.0;
}

// The larger ratio decides, so the whole picture fits the box. For 1200 x 800 in a 500 x 700 box
// on a 700 high page, r is 2.4 and 500 x 333.3 is drawn, with its top at 183.3 when centred and at
// 0 when not. Both box sides are divisors and must not be zero.
MFPPrintView::Placement MFPPrintView::drawInCenter(QSizeF picture, QSizeF box, double pageHeight, float scale,
                                                   bool centred)
{
    const double iw = picture.width();
    const double ih = picture.height();
    // The ratios in single precision, so a picture that exactly fits stays
    // exactly fitted.
    const float r = std::max(static_cast<float>(iw / box.width()), static_cast<float>(ih / box.height()));
    const QSizeF drawnSize(iw / r, ih / r);
    // Worked out with y growing upwards from the area's lower-left corner,
    // as the placement rules are stated, and turned over at the end.
    QPointF origin((box.width() - drawnSize.width()) / 2, (box.height() - drawnSize.height()) / 2);
    double pictureBottom = origin.y();
    if (scale != kFitToPage) {
        if (pageHeight > drawnSize.height()) {
            origin.ry() += pageHeight - drawnSize.height();
            pictureBottom = origin.y();
        } else {
            // The top of the picture at the top of the area; the part that
            // does not fit is cut at the bottom.
            const double factor = scale == kShortSide252 ? kShortSidePoints / std::min(iw, ih) : scale;
            const double sourceOffset = (drawnSize.height() - pageHeight) / factor;
            pictureBottom = origin.y() - sourceOffset * drawnSize.height() / ih;
        }
    } else if (!centred) {
        origin = QPointF(0, pageHeight - drawnSize.height());
        pictureBottom = origin.y();
    }
    const double top = pageHeight - (pictureBottom + drawnSize.height());
    return {QRectF(QPointF(origin.x(), top), drawnSize)};
}

MFPPrintView::MFPPrintView(QSizeF printableArea)
    : _bounds(printableArea)
{
}

void MFPPrintView::setPrintFiles(const QStringList& files)
{
    _printFiles = files;
}

void MFPPrintView::setPrintScale(float scale)
{
    _printScale = scale;
}

void MFPPrintView::setPhotoFlag(std::uint8_t flag)
{
    _photoFlag = flag;
}

void MFPPrintView::setLightPath(std::int32_t lightPath)
{
    _lightPath = lightPath;
}

void MFPPrintView::setRotateFlag(std::uint8_t flag)
{
    _iRotateWhenFit = flag;
}

int MFPPrintView::pageCount() const
{
    return static_cast<int>(_printFiles.size());
}

QString MFPPrintView::printJobTitle()
{
    return QStringLiteral("Tessaro");
}

bool MFPPrintView::centres() const
{
    // Also decides whether drawRect() may turn a picture. The manager's own choice sets the turn
    // flag to 0 outside photo mode, so light path 1 then fits at the upper left, unturned.
    return _photoFlag != 0 || (_iRotateWhenFit != 0 && _lightPath == 1);
}

bool MFPPrintView::drawRect(QPainter& painter, int page)
{
    if (page < 1 || page > pageCount())
        return true;
    const QString& path = _printFiles.at(page - 1);
    QSizeF resolution;
    const QSize pixels = ImageExt::shownPixelSize(path, &resolution);
    QImage picture = pixels.isEmpty() ? QImage() : ImageExt::imageAtPath(path, -1);
    if (picture.isNull()) {
        qCWarning(lcPrint) << "picture not readable, its page stays blank:" << path;
        return false;
    }
    // 1200 pixels at 300 per inch make 288 points.
    const QSizeF points(pixels.width() * 72.0 / resolution.width(), pixels.height() * 72.0 / resolution.height());
    QSizeF size = points;
    bool turned = false;
    // A square counts as landscape. A 288 x 432 picture on a 700 x 500 area differs in orientation
    // and is turned.
    if (centres() && (points.width() >= points.height()) != (_bounds.width() >= _bounds.height())) {
        // A quarter turn clockwise; the picture's size is then its pixel size.
        picture = picture.transformed(QTransform().rotate(90));
        size = QSizeF(picture.size());
        turned = true;
    }

    QSizeF box;
    if (_printScale == kShortSide252) {
        const double shorter = std::min(size.width(), size.height());
        // 400 x 600 becomes 252 x 378; 252 points are 3.5 inches.
        box = size * (kShortSidePoints / shorter);
    } else if (_printScale == kFitToPage) {
        box = _bounds;
    } else {
        box = turned ? QSizeF(points.height(), points.width()) * _printScale : points * _printScale;
    }

    const Placement placement = drawInCenter(size, box, _bounds.height(), _printScale, centres());
    painter.save();
    // Cuts off what a picture at a fixed scale has beyond the area.
    painter.setClipRect(QRectF(QPointF(0, 0), _bounds));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placement.drawn, picture);
    painter.restore();
    return true;
}

bool MFPPrintView::print(QPrinter& printer)
{
    _unreadable.clear();
    printer.setDocName(printJobTitle());
    _bounds = printer.pageLayout().paintRectPoints().size();
    int first = 1;
    int last = pageCount();
    // A range of 2 to 9 in a list of three prints pages 2 and 3; one from 5 leaves nothing, and
    // the printer is not started. A last page of 0 means up to the end.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcPrint) << "the printer did not start";
        return false;
    }
    const double toDevice = printer.resolution() / 72.0;
    painter.scale(toDevice, toDevice);
    for (int page = first; page <= last; ++page) {
        // begin() has opened the first page, so a new one is needed only between pages.
        if (page > first)
            printer.newPage();
        if (!drawRect(painter, page))
            _unreadable.append(_printFiles.at(page - 1));
    }
    return painter.end();
}
