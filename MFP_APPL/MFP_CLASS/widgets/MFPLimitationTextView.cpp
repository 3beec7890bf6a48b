/*
 * Cuts surplus text from the end after each change and puts the selection back. Replacing the text
 * emits textChanged again, so replaceText raises _checking to keep the check from re-entering
 * itself.
 */
#include "MFPLimitationTextView.h"

#include "LimitString.h"

#include <QTextCursor>

MFPLimitationTextView::MFPLimitationTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { checkStringWithNotif(); });
}

void MFPLimitationTextView::replaceText(const QString& text)
{
    _checking = true;
    setPlainText(text);
    _checking = false;
}

void MFPLimitationTextView::checkString()
{
    const QString text = toPlainText();
    const QString checked = StringExt::checkStringBytes(text, _limitByts);
    if (checked != text)
        replaceText(checked);
}

void MFPLimitationTextView::checkStringWithNotif()
{
    if (_checking)
        return;
    const QString text = toPlainText();
    const QString checked = StringExt::checkStringBytes(text, _limitByts);
    if (checked == text)
        return;
    // Saved before the replacement, because setPlainText resets the cursor.
    const QTextCursor before = textCursor();
    const int start = before.selectionStart();
    const int length = before.selectionEnd() - start;
    replaceText(checked);
    QTextCursor cursor = textCursor();
    const int end = static_cast<int>(checked.size());
    // With 10 characters left, a selection from 8 to 12 becomes 8 to 10, and one starting at 12
    // becomes an empty one at 10. The caret ends up at the selection's end, whichever end it was
    // at before.
    const int newStart = std::min(start, end);
    cursor.setPosition(newStart);
    cursor.setPosition(std::min(newStart + length, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void MFPLimitationTextView::setEditable(bool editable)
{
    checkString();
    setReadOnly(!editable);
    // Comes after setReadOnly, which would leave the text of a read-only view selectable; these
    // flags take that away too.
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
}
