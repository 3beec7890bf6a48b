#pragma once

// The cell that draws one page of the page editor: the page's thumbnail on a
// rounded card, its file name, its PDF page number and its place in the
// table. Main thread only.

#include "WDCImageFileCell.h"

#include <QSizeF>

#include <memory>

class WDCImagePage;

class WDCImagePageCell : public WDCImageFileCell {
public:
    static std::shared_ptr<WDCImagePageCell> imagePageCellWithImagePage(std::shared_ptr<WDCImagePage> page);

    explicit WDCImagePageCell(std::shared_ptr<WDCImagePage> page);
    ~WDCImagePageCell() override;

    WDCImagePage* imagePage() const { return _imagePage.get(); }
    const std::shared_ptr<WDCImagePage>& sharedImagePage() const { return _imagePage; }

    static QRectF frameArea(const QRectF& frame);
    static QRectF imageArea(const QRectF& frame);
    static QRectF fileNameArea(const QRectF& frame);
    static QRectF pdfPageNoArea(const QRectF& frame);
    static QRectF pageNoArea(const QRectF& frame);
    // Where a thumbnail of `size` is drawn in `area`: fitted by one scale,
    // rounded to whole points.
    static QRectF fittedThumbnailRect(const QSizeF& size, const QRectF& area);

    QRectF selectedFrameRect(const QRectF& frame) const override;
    QRectF clickableAreaInFrame(const QRectF& frame) const override;
    bool testHitImageRect(const QRectF& rect, const QRectF& frame) const override;
    void drawInFrame(const QRectF& frame, WDCTableView& view, QPainter& painter) override;
    QImage draggingImage(const QRectF& rect) override;

private:
    void drawCard(const QRectF& frame, QPainter& painter, bool forDrag, std::int32_t position) const;

    std::shared_ptr<WDCImagePage> _imagePage;
    QSizeF _cellSize;
};
