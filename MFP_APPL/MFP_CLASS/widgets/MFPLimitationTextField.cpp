/*
 * Filters the text to printable ASCII, then cuts it to the byte limit. User edits are checked at
 * once through textEdited; text set by code is checked on focus loss or in setEnabled. setText
 * does not emit textEdited, so a correction does not trigger another check.
 */
#include "MFPLimitationTextField.h"

#include "LimitString.h"

#include <algorithm>

MFPLimitationTextField::MFPLimitationTextField(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { checkStringWithNotif(); });
}

void MFPLimitationTextField::checkString()
{
    // Filtering first keeps characters that are dropped anyway from using up the limit. At the
    // initial limit of 0 the field is emptied.
    const QString checked = StringExt::checkStringBytes(StringExt::checkLimitString(text()), _limitByts);
    if (checked != text())
        setText(checked);
}

void MFPLimitationTextField::checkStringWithNotif()
{
    const QString typed = text();
    const qsizetype insertion = cursorPosition();
    const QString filtered = StringExt::checkLimitString(typed);
    const QString checked = StringExt::checkStringBytes(filtered, _limitByts);
    if (checked == typed)
        return;
    setText(checked);
    // Counts the filtered-out characters as lying before the insertion point. "abéc" with the
    // cursor at 3 becomes "abc": 3 + 3 - 4 = 2, just after "ab". The clamp covers a text the limit
    // cut shorter still.
    const qsizetype moved = filtered.size() + insertion - typed.size();
    setCursorPosition(static_cast<int>(std::clamp<qsizetype>(moved, 0, checked.size())));
}

void MFPLimitationTextField::setEnabled(bool enabled)
{
    checkString();
    QLineEdit::setEnabled(enabled);
}

void MFPLimitationTextField::focusOutEvent(QFocusEvent* event)
{
    checkString();
    QLineEdit::focusOutEvent(event);
}
