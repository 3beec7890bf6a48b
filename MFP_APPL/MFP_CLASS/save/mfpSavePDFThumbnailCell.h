#pragma once

// One thumbnail of a save preview strip: the picture on a 78 x 94 card
// (placeholder while it loads, the invalid picture when it cannot be made),
// a selection frame over a selected card, and the loading state, item and
// page the strip's loader keeps per cell. Cells belong to their matrix and
// are drawn by it. Main thread only.

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

class QPainter;

// Where a cell's thumbnail stands in the strip's loading.
enum ThumbnailLoadingState : std::int32_t {
    kThumbnailIdle = 0,      // not wanted now (not visible, or loading stopped)
    kThumbnailWaiting = 1,   // visible and not loaded: the next tick may ask for it
    kThumbnailLoading = 2,   // a request is under way
    kThumbnailDone = 3,      // loaded, or found impossible; never asked for again
};

class mfpSavePDFThumbnailCell {
public:
    // The card and the picture area inside it (the card inset by 3).
    static constexpr qreal kCardWidth = 78;
    static constexpr qreal kCardHeight = 94;
    static constexpr qreal kCardTop = 14;
    static constexpr qreal kPictureInset = 3;

    mfpSavePDFThumbnailCell();

    // A new picture ends the placeholder and invalid looks.
    void setImage(const QImage& image);
    const QImage& image() const { return _image; }
    void setPrepare(bool prepare);
    void setInvalid(bool invalid);
    bool isPrepare() const { return _isPrepare; }
    bool isInvalid() const { return _isInvalid; }
    bool isSelected() const { return _isSelected; }
    // Ignored while the cell is invalid.
    void setSelected(bool selected);

    void setLoadingState(std::int32_t state) { _loadingState = state; }
    std::int32_t loadingState() const { return _loadingState; }
    void setItemID(std::int32_t item, std::int32_t page);
    bool getItemID(std::int32_t* item, std::int32_t* page) const;
    std::int32_t item() const { return _item; }
    std::int32_t page() const { return _page; }

    QRectF imageFrameRect() const { return _imageFrameRect; }
    // The card's size less the frame: the room a thumbnail is fitted into.
    static QSizeF imageFrameSize();

    // Draws the card, the picture centred in its area and the selection
    // frame, into the cell frame `frame` of the matrix.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame);

private:
    QImage _image;
    bool _isSelected = false;
    bool _isPrepare = false;
    bool _isInvalid = false;
    QRectF _imageFrameRect;
    std::int32_t _loadingState = kThumbnailIdle;
    std::int32_t _item = -1;
    std::int32_t _page = 0;
};
