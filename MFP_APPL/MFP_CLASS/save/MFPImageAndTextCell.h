#pragma once

// The editable cell of the navigation trees: a small picture (an icon) 3
// points from the cell's left edge, vertically centred, and the row's text
// after it; editing and selection happen right of the icon. A row's icon is
// its model's decoration when it has one, else the image set on the cell.
// Main thread only.

#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

class MFPImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kGap = 3;   // before the icon, and between icon and text

    explicit MFPImageAndTextCell(QObject* parent = nullptr);

    // A null image for no icon.
    void setImage(const QImage& image) { _iconImage = image; }
    const QImage& image() const { return _iconImage; }

    // The icon's rectangle in `cellFrame`; empty without an icon.
    static QRect imageFrameForCellFrame(const QRect& cellFrame, const QSize& icon);
    // Where the text is drawn: right of the icon, or the whole frame
    // without one.
    static QRect textFrameForCellFrame(const QRect& cellFrame, const QSize& icon);
    // Where the text is edited and selected: right of the icon, and 3
    // points in even without one.
    static QRect editFrameForCellFrame(const QRect& cellFrame, const QSize& icon);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QImage iconFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QImage _iconImage;
};
