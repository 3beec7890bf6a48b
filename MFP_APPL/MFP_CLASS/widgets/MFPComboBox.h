#pragma once

// An editable combo box whose value is its typed text on every keystroke,
// without telling its owner of each change. Main thread only.

#include <QComboBox>

class MFPComboBox : public QComboBox {
public:
    explicit MFPComboBox(QWidget* parent = nullptr);

    // The typed text as of the last keystroke, or the chosen item.
    QString stringValue() const { return mValue; }

private:
    QString mValue;
};
