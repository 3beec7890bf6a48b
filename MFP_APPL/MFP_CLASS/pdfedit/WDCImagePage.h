#pragma once

// One page of the page editor: a whole picture file (page number -1) or page
// n of a PDF file, turned by quarter turns. A PDF page's thumbnail is
// rendered through the file manager's rendering step, at the thumbnail size
// and within the decoding budget. Main thread only.

#include "WDCImageFile.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>

class WDCImagePage : public WDCImageFile {
public:
    static constexpr int kThumbnailSide = 120;

    // A new page that has asked for its thumbnail.
    static std::shared_ptr<WDCImagePage> imagePageAtPath(const QString& path, std::int32_t pdfPageNo);
    static QString pageNoString(std::int32_t pageNo) { return QString::number(pageNo); }
    static bool isPdfPath(const QString& path);

    std::int32_t pageNo() const { return _pageNo; }
    void setPageNo(std::int32_t pageNo) { _pageNo = pageNo; }
    float angle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    // A quarter turn: right is -90, left +90; the angle stays within -180..180.
    void setRotate(bool right);
    static float rotatedAngle(float angle, bool right);

    // The page's picture no wider than the screen, turned by the angle; null
    // (and the page invalid) when it cannot be read.
    QImage image() const override;
    // The picture fitted to `longerSide` pixels, turned by the angle.
    QImage imageToFit(int longerSide) const;

    void dataPrepared(const QVariantMap& reply) override;
    void pdfDataPrepared(const QVariantMap& reply);
    // Renders the thumbnail of `data`'s page into it ("result", "thumbnail",
    // "width", "height").
    void performMakingPreview(QVariantMap& data) const;

protected:
    WDCImagePage(const QString& path, std::int32_t pageNo);

private:
    std::int32_t _pageNo = -1;
    float _angle = 0;
};
