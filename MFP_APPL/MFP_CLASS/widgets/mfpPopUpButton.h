#pragma once

// A pop-up menu whose items carry an integer tag (the sort pop-ups of the
// panels). Main thread only.

#include <QComboBox>

#include <cstdint>

class mfpPopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit mfpPopUpButton(QWidget* parent = nullptr);

    void addItemWithTag(const QString& title, std::int32_t tag);
    // The tag of the selected item; -1 when none is selected.
    std::int32_t tagOfSelectedItem() const;
};
