#pragma once

// The strip that shows a selected-image list: a row of square cells with the
// items' thumbnails, the highlighted item framed, and while a drag hovers
// over it, the insertion marker where the dropped pictures will go.
//
// Drops: pictures dragged from a grid of this process come as our picture
// payload; it is taken only with this process's token and only while the
// dragging source is a grid, which then adds its dragged records. Files
// from other applications come as text/uri-list; each local file of a kind
// we read becomes an item, its path kept as data only. A picture payload
// with a foreign token refuses the whole drop, whatever else it carries.
// Main thread only.

#include "SelectedImageList.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QDropEvent;

class ImageListStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 94;
    static constexpr int kCellGap = 2;
    static constexpr int kMargin = 7;

    explicit ImageListStrip(QWidget* parent = nullptr);

    // The model whose current list is shown, followed on every change;
    // nullptr shows nothing.
    SelectedImageList* list() const { return mList; }
    void setList(SelectedImageList* list);
    // Whether the selected-image area is up; a hidden area paints blank.
    void setAreaShown(bool shown);
    bool isAreaShown() const { return mAreaShown; }

    // The cell of item `index`.
    QRect cellFrame(qint64 index) const;
    // Where items dropped at `point` go: the last item whose cell holds the
    // point, else 0 left of the first cell, else the end; -1 for an empty list.
    qint64 insertionIndexAt(QPointF point) const;
    // Width for the items, never narrower than the visible width.
    void adjustFrame();

protected:
    // The object that started the drag; the drag's source in the application.
    virtual QObject* dragSource(const QDropEvent& event) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Highlights the item and opens it in the detail window.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Offer { None, Grid, Files };
    Offer offer(const QDropEvent& event, QStringList* files) const;
    void setDropDest(qint64 index);
    // The item whose cell holds `point`; -1 for none.
    qint64 itemAt(QPoint point) const;

    QPointer<SelectedImageList> mList;
    bool mAreaShown = true;
};
