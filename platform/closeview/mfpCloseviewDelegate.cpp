#include "mfpCloseviewDelegate.h"

mfpCloseviewDelegate::~mfpCloseviewDelegate() = default;

QWidget* mfpCloseviewDelegate::window() const
{
    return nullptr;
}

void mfpCloseviewDelegate::idle() { }
