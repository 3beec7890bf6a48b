#pragma once

// How the scan-settings dialogs run their sheets: window-modal on the
// calling dialog, through the dialog service, answering 1 for OK and 0 for
// Cancel. The sheet is not given to the caller as a child: it outlives any
// one caller.

#include "DialogService.h"

#include <QDialog>
#include <QWidget>
#include <QWindow>

inline int runScanSheet(QDialog& sheet, QWidget* parent)
{
    QWidget* window = parent ? parent->window() : nullptr;
    sheet.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (window && window->windowHandle()) {
        sheet.winId();
        if (QWindow* handle = sheet.windowHandle())
            handle->setTransientParent(window->windowHandle());
    }
    return DialogService::shared().runModal(sheet);
}
