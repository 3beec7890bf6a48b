#pragma once

// The OK (default) and Cancel row at the foot of the small scan sheets.

#include "LocalizedString.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include <functional>

inline void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okKey, const QString& cancelKey,
                           std::function<void()> ok, std::function<void()> cancel, QPushButton** okButton,
                           QPushButton** cancelButton)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *cancelButton = new QPushButton(LocalizedString(cancelKey), dialog);
    *okButton = new QPushButton(LocalizedString(okKey), dialog);
    (*okButton)->setDefault(true);
    row->addWidget(*cancelButton);
    row->addWidget(*okButton);
    layout->addLayout(row);
    QObject::connect(*okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(*cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
}
