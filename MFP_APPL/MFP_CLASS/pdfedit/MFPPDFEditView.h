#pragma once

// The plain grey background behind the editor's page views.

#include <QWidget>

class MFPPDFEditView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
