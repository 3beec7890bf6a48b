/*
 * The empty paintEvent replaces whatever the base class would paint.
 */
#include "MFPModeTabView.h"

MFPModeTabView::MFPModeTabView(QWidget* parent) : FramedTabView(parent) { }

void MFPModeTabView::paintEvent(QPaintEvent*) { }
