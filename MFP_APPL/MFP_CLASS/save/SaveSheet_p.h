#pragma once

// How the save side's small sheets run: window-modal over the window of the
// control that opened it.

#include "DialogService.h"

#include <QDialog>

namespace SaveSheet {

// Runs `sheet` modally over the window of `caller` (over the application
// when there is none) and detaches it again afterwards: the sheet outlives
// every caller.
inline int run(QDialog& sheet, QWidget* caller)
{
    QWidget* window = caller ? caller->window() : nullptr;
    if (window == &sheet)
        window = nullptr;
    sheet.setParent(window, Qt::Dialog);
    sheet.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = DialogService::shared().runModal(sheet);
    sheet.setParent(nullptr, Qt::Dialog);
    return result;
}

} // namespace SaveSheet
