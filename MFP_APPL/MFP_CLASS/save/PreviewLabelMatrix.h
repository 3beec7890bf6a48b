#pragma once

// The labels under a save preview strip: one line per column (a file name
// or a page number), centred in its cell in the small system font and cut
// at the end when too long. Labels belong to columns, not to pictures.
// Main thread only.

#include <QStringList>
#include <QWidget>

class PreviewLabelMatrix final : public QWidget {
public:
    explicit PreviewLabelMatrix(QWidget* parent = nullptr);

    void setCellSize(const QSizeF& size) { _cellSize = size; }
    QSizeF cellSize() const { return _cellSize; }
    void setIntercellSpacing(qreal spacing) { _spacing = spacing; }

    int numberOfColumns() const { return static_cast<int>(_labels.size()); }
    void addColumn(const QString& label = {});
    void removeColumn(int column);
    // Empty outside the row.
    QString labelAtColumn(int column) const;
    void setLabelAtColumn(int column, const QString& label);
    QStringList labels() const { return _labels; }
    void sizeToCells();

    // The text as it fits `width` in the label font.
    static QString attributedLabelString(const QString& text, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList _labels;
    QSizeF _cellSize {78, 16};
    qreal _spacing = 10;
};
