#pragma once

// The OK (default) and Cancel row at the foot of the small scan sheets.

#include "DialogButtonRow.h"
#include "LocalizedString.h"

inline void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okKey, const QString& cancelKey,
                           std::function<void()> ok, std::function<void()> cancel, QPushButton** okButton,
                           QPushButton** cancelButton)
{
    addDialogButtonRow(dialog, layout, LocalizedString(okKey), LocalizedString(cancelKey), std::move(ok),
                       std::move(cancel), okButton, cancelButton);
}
