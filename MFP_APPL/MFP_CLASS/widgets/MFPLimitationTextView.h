#pragma once

// A multi-line text view that keeps at most limitByts() bytes of text, cut
// from the end; it takes every character. Its owner re-checks it on each
// change (checkStringWithNotif, which the view also does by itself). Main
// thread only.

#include <QPlainTextEdit>

class MFPLimitationTextView : public QPlainTextEdit {
public:
    explicit MFPLimitationTextView(QWidget* parent = nullptr);

    void setLimitByts(int limit) { _limitByts = limit; }
    int limitByts() const { return _limitByts; }

    void checkString();
    // The same during an edit: the selection keeps its start and length,
    // moved back into the text when the text became shorter.
    void checkStringWithNotif();
    // Checks the text first; an editable view takes typing and selection.
    void setEditable(bool editable);
    bool isEditable() const { return !isReadOnly(); }

private:
    void replaceText(const QString& text);

    int _limitByts = 0;
    bool _checking = false;
};
