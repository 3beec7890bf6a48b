/*
 * Typing arrives through textEdited, which programmatic changes do not emit, so choosing an item
 * updates mValue separately.
 */
#include "MFPComboBox.h"

#include <QLineEdit>

MFPComboBox::MFPComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { mValue = text; });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { mValue = currentText(); });
}
