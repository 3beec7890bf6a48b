#pragma once

// What the save side's small sheets share: the OK and Cancel row, and the
// run as a sheet, window-modal over the window of the control that opened it.

#include "DialogService.h"
#include "LocalizedString.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include <functional>

namespace SaveSheet {

inline void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okKey, const QString& cancelKey,
                           std::function<void()> ok, std::function<void()> cancel, QPushButton** okButton,
                           QPushButton** cancelButton)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *cancelButton = new QPushButton(LocalizedString(cancelKey), dialog);
    (*cancelButton)->setObjectName(QStringLiteral("cancelButton"));
    *okButton = new QPushButton(LocalizedString(okKey), dialog);
    (*okButton)->setObjectName(QStringLiteral("okButton"));
    (*okButton)->setDefault(true);
    row->addWidget(*cancelButton);
    row->addWidget(*okButton);
    layout->addLayout(row);
    QObject::connect(*okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(*cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
}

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
