#pragma once

// The view behind the save preview's matrices, inside the strip's scroll
// area. In the add view it paints a light grey band under the existing PDF's
// pages and the window colour after it; otherwise it paints nothing of its
// own. Main thread only.

#include <QWidget>

class mfpSavePDFScrollDocumentView final : public QWidget {
public:
    explicit mfpSavePDFScrollDocumentView(QWidget* parent = nullptr);

    // A width other than 0 turns the band on with that width; 0 turns it off.
    void setGrayAndWhiteDraw(float border);
    bool isGrayAndWhiteDraw() const { return _isGrayAndWhiteDraw; }
    float border() const { return _border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _isGrayAndWhiteDraw = false;
    float _border = 0;
};
