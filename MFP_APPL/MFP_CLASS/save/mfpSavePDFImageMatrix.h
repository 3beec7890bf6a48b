#pragma once

// The page matrix of the save preview: a row of thumbnails the user puts in
// order by dragging one to another place. While a drag is over the row a
// red insertion line marks where the picture would go; the drop posts
// "MFPThumbnailArranged" (MFPSaveImageMatrix: "MFPThumbnailArrangedEX")
// with the user info {"oldPosition": dragged column, "newPosition":
// insertion point}, and the preview controller moves the picture.
//
// Only the matrix's own drags are taken: the drag content is the private
// thumbnail type with this process's token, this matrix's id and the column
// it started from, so text or anything else dragged in from another program
// does nothing. The drag declares a move, so a drop on the row concludes.
// Main thread only.

#include "ThumbnailMatrix.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

inline constexpr char kMFPThumbnailArranged[] = "MFPThumbnailArranged";
inline constexpr char kMFPThumbnailArrangedEX[] = "MFPThumbnailArrangedEX";

class mfpSavePDFImageMatrix : public ThumbnailMatrix {
public:
    explicit mfpSavePDFImageMatrix(QWidget* parent = nullptr);

    void setDragging(bool dragging) { _isDragging = dragging; }
    bool isDragging() const { return _isDragging; }
    void drawLine(float x);
    void clearLine();
    bool isDrawLine() const { return _isDrawLine; }
    float lineX() const { return _lineX; }

    // The content of a drag of the selected column; nullptr when that cell
    // may not be dragged (none, placeholder, invalid). Marks the drag begun.
    std::unique_ptr<QMimeData> beginDrag();
    // The dragged column when `data` is a drag this matrix began and has not
    // ended; nullopt for anything else.
    std::optional<int> draggedColumn(const QMimeData* data) const;

    // Where a picture dropped with its image's left edge at `x` goes: c
    // before cell c, c + 1 after it; nullopt where neither (the spacing).
    static std::optional<int> insertionPoint(float x, float cellWidth, float spacing);
    // Where the insertion line for `point` is drawn.
    static float insertionLineX(int point, float cellWidth, float spacing, float boundsRight);

    // The notification this matrix posts after a drop.
    virtual QString arrangedNotificationName() const { return QString::fromLatin1(kMFPThumbnailArranged); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void mouseDragged();
    std::optional<int> insertionPointAt(qreal pointerX) const;

    int _selectedColumn = -1;   // the column being dragged
    bool _isDrawLine = false;
    float _lineX = 0;
    bool _isDragging = false;
    qreal _dragImageWidth = 0;
    QPoint _pressAt;
    bool _pressed = false;
    QByteArray _matrixID;
};
