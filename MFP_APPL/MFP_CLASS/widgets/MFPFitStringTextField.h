#pragma once

// A label that shrinks its font, in steps of a tenth of a point from the
// system size, until its text fits its width, and centres it. Main thread
// only.

#include <QLabel>

class MFPFitStringTextField : public QLabel {
public:
    explicit MFPFitStringTextField(QWidget* parent = nullptr);

    // Restyles the text for the current width.
    void adjustString();

protected:
    void paintEvent(QPaintEvent* event) override;
};
