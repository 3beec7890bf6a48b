#pragma once

// A tab view that paints a framed background from the "BackGround_"
// pieces: both sides over the full height, the bottom edge, and along the
// top a line in the top-line colour with a white line under it. Selecting a
// pane by index tells whether the easy-search field may be used
// (easySearchEnabledChanged): not while the search pane, index 3, is
// selected, whose panel is prepared first (searchPaneWillShow). Selecting by
// view is not announced. The frame and fill colours are kept for the
// owners; the drawing takes none of them. Main thread only.

#include "TabView.h"

#include <QColor>

class FramedTabView : public TabView {
    Q_OBJECT

public:
    static constexpr int kSearchPaneIndex = 3;

    explicit FramedTabView(QWidget* parent = nullptr);

    void setFrameColor(const QColor& color) { _frameColor = color; }
    QColor frameColor() const { return _frameColor; }
    void setFillColor(const QColor& color) { _fillColor = color; }
    void setTopLineColor(const QColor& color) { _lineColor = color; }
    void setDrawUpperLine(bool draw) { _isDrawUpperLine = draw; }

    void selectTabViewItemAtIndex(int index) override;

signals:
    // The search pane is about to be selected: its panel is prepared.
    void searchPaneWillShow();
    // A pane was selected by index: the easy-search field may be used
    // unless it is the search pane.
    void easySearchEnabledChanged(bool enabled);

protected:
    // A mode tab view announces nothing.
    virtual bool announcesSelection() const { return true; }
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _frameColor;
    QColor _fillColor;
    QColor _lineColor;
    bool _isDrawUpperLine = false;
};
