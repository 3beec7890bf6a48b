#pragma once

// A table cell holding one image-file item. Within a cell frame the picture
// takes the image area, the name the strip at the bottom. Main thread only.

#include "WDCTableCell.h"

#include <QList>

#include <memory>

class WDCImageFile;

class WDCImageFileCell : public WDCTableCell {
public:
    static std::shared_ptr<WDCImageFileCell> imageFileCellWithImageFile(std::shared_ptr<WDCImageFile> imageFile);

    explicit WDCImageFileCell(std::shared_ptr<WDCImageFile> imageFile);
    ~WDCImageFileCell() override;

    static QRectF imageArea(const QRectF& frame);
    static QRectF nameArea(const QRectF& frame);
    static QRectF badgeArea(const QRectF& frame);

    QRectF selectedFrameRect(const QRectF& frame) const override;
    QImage draggingImage(const QRectF& rect) override;
    // The thumbnail fitted to the image area, the name below it.
    void drawInFrame(const QRectF& frame, WDCTableView& view, QPainter& painter) override;
    // Whether `rect` meets the image area of `frame`.
    virtual bool testHitImageRect(const QRectF& rect, const QRectF& frame) const;

    WDCImageFile* imageFile() const { return _imageFile.get(); }
    const std::shared_ptr<WDCImageFile>& sharedImageFile() const { return _imageFile; }
    // How many items of `items` name the same file as this cell's.
    std::int32_t numImagesInTable(const QList<const WDCImageFile*>& items) const;

private:
    std::shared_ptr<WDCImageFile> _imageFile;
};
