#pragma once

// The picture list the detail window steps through, as the window sees it:
// how many pictures, what one of them shows, and the one change the window
// makes (a trimming frame). The caller implements it over its own list and
// hands it to mfpCloseviewDelegate::mAct_Show; the list must outlive the
// open window. Main thread only.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <optional>

struct DetailPicture {
    // The file, read in full when neither picture below is at hand.
    QString path;
    // The picture itself when the list holds it, and its thumbnail.
    QImage image;
    QImage thumbnail;
    // The trimming frame in fractions (0..1) of the picture; null or
    // wholeFrame() when the picture is not trimmed.
    QRectF trimFrame;

    static constexpr QRectF wholeFrame() { return QRectF(0, 0, 1, 1); }
};

class DetailPictures {
public:
    virtual ~DetailPictures() = default;

    virtual qint64 count() const = 0;
    // Picture `index`; nullopt outside the list.
    virtual std::optional<DetailPicture> pictureAt(qint64 index) const = 0;
    // Stores the trimming frame of picture `index` (wholeFrame() untrims it).
    virtual void setTrimFrame(qint64 index, const QRectF& frame) = 0;
};
