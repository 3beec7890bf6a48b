#pragma once

// A row cell that draws an image before its text: the image sits 3 pixels
// from the cell's left edge, centred vertically, and the text, the
// selection and the in-place editor start after it (the image's width plus
// 3). The image comes from the model's decoration role; setImage gives the
// one used for rows without their own. Main thread only.

#include <QIcon>
#include <QStyledItemDelegate>

class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kImageInset = 3;
    static constexpr int kImageSide = 16;

    explicit ImageAndTextCell(QObject* parent = nullptr);

    void setImage(const QIcon& image) { mImage = image; }
    // Where the image of a cell in `cell` goes.
    static QRect imageRect(const QRect& cell);
    // What is left for the text and the editor.
    static QRect textRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon imageFor(const QModelIndex& index) const;

    QIcon mImage;
};
