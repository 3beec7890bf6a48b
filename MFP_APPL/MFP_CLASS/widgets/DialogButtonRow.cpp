/*
 * Appends a Cancel and OK pair to a dialog's layout and connects the callbacks. The dialog owns
 * the buttons as their parent; the caller gets plain pointers through the two out parameters,
 * which must not be null.
 */
#include "DialogButtonRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void addDialogButtonRow(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText,
                        std::function<void()> ok, std::function<void()> cancel, QPushButton** okButton,
                        QPushButton** cancelButton)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *cancelButton = new QPushButton(cancelText, dialog);
    (*cancelButton)->setObjectName(QStringLiteral("cancelButton"));
    *okButton = new QPushButton(okText, dialog);
    (*okButton)->setObjectName(QStringLiteral("okButton"));
    (*okButton)->setDefault(true);
    row->addWidget(*cancelButton);
    row->addWidget(*okButton);
    layout->addLayout(row);
    // With the dialog as context, the callbacks are disconnected when it is destroyed.
    QObject::connect(*okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(*cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
}
