#pragma once

// The OK and Cancel row at the foot of the small dialogs and sheets: Cancel,
// then OK (the default button), at the right. The buttons are named
// "okButton" and "cancelButton" for the tests that press them. Main thread
// only.

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

void addDialogButtonRow(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText,
                        std::function<void()> ok, std::function<void()> cancel, QPushButton** okButton,
                        QPushButton** cancelButton);
