#pragma once

// A tab whose label carries a small picture before its text, drawn by the
// tab itself: the picture at the label's origin in its own size, the text
// after it with 3 points between, centred vertically. The label is that
// much wider than the text alone. MFPCustomTabBar is a tab bar of such
// tabs. Main thread only.

#include <QImage>
#include <QString>
#include <QTabBar>

#include <vector>

class QPainter;

class MFPCustomTabViewItem {
public:
    // Space between the picture and the text.
    static constexpr qreal kIconGap = 3;

    explicit MFPCustomTabViewItem(const QString& label = {});

    QString label() const { return mLabel; }
    void setLabel(const QString& label) { mLabel = label; }
    // Keeps the name and the named picture; an unknown name shows none.
    void setIconName(const QString& name);
    QString iconName() const { return mIconName; }
    QImage icon() const { return mIcon; }
    QSize iconSize() const { return mIcon.size(); }

    // The label's size in `font`: the text's, widened by the picture and
    // the gap when there is a picture, and at least the picture's height.
    QSizeF sizeOfLabel(const QFont& font) const;
    void drawLabel(QPainter& painter, const QRectF& labelRect, const QFont& font, const QColor& color) const;

private:
    QString mLabel;
    QString mIconName;
    QImage mIcon;
};

class MFPCustomTabBar : public QTabBar {
public:
    explicit MFPCustomTabBar(QWidget* parent = nullptr);

    int addTabViewItem(const MFPCustomTabViewItem& item);
    const MFPCustomTabViewItem& tabViewItem(int index) const;
    // Where tab `index` draws its label.
    QRectF labelRect(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<MFPCustomTabViewItem> mItems;
};
