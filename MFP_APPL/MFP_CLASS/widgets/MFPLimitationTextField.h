#pragma once

// A one-line text field that keeps only printable ASCII and at most
// limitByts() bytes, while the user types and whenever it is checked. Used
// where a text ends up in a fixed-size field of a file (Exif texts). Main
// thread only.

#include <QLineEdit>

class MFPLimitationTextField : public QLineEdit {
public:
    explicit MFPLimitationTextField(QWidget* parent = nullptr);

    void setLimitByts(int limit) { _limitByts = limit; }
    int limitByts() const { return _limitByts; }

    // The field's text filtered and cut to the limit.
    void checkString();
    // The same during an edit: the insertion point stays where the user put
    // it, moved back by the characters taken out before it.
    void checkStringWithNotif();
    // Checks the text first (it may still hold an unchecked paste).
    void setEnabled(bool enabled);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int _limitByts = 0;
};
