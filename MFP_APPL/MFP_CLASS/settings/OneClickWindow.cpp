#include "OneClickWindow.h"

namespace {
OneClickWindow* gCurrent = nullptr;
} // namespace

OneClickWindow::OneClickWindow(QWidget* parent) : QWidget(parent)
{
    gCurrent = this;
}

OneClickWindow::~OneClickWindow()
{
    if (gCurrent == this)
        gCurrent = nullptr;
}

OneClickWindow* OneClickWindow::currentWindow()
{
    return gCurrent;
}

void OneClickWindow::setAcceptsLeftMouseEvent(bool accepts)
{
    mAccepts = accepts;
    setAttribute(Qt::WA_TransparentForMouseEvents, !accepts);
}
