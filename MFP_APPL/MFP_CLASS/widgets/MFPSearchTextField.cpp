/*
 * Limits the keyword while it is typed and splits a search request over the two halves of the
 * Return key. Typing sets the editing flag, the key press or a loss of focus clears it, and the
 * key-up posts the notification if no new edit came in between.
 */
#include "MFPSearchTextField.h"

#include "LimitString.h"
#include "NotificationCenter.h"

#include <QKeyEvent>
#include <QPointer>

namespace {
// Clears itself when that field is destroyed, so the shared accessor then gives null.
QPointer<MFPSearchTextField> lastField;
}

MFPSearchTextField::MFPSearchTextField(QWidget* parent)
    : QLineEdit(parent)
{
    lastField = this;
    connect(this, &QLineEdit::textEdited, this, [this] {
        _isEditText = true;
        textChanged();
    });
}

MFPSearchTextField::~MFPSearchTextField() = default;

MFPSearchTextField* MFPSearchTextField::sharedSearchTextField()
{
    return lastField.data();
}

void MFPSearchTextField::checkString()
{
    const QString cut = StringExt::checkStringLength(text(), _keyword_limit);
    if (cut != text())
        setText(cut);
}

void MFPSearchTextField::textChanged()
{
    // setText puts the caret at the end, so its place is kept and capped to the cut text. setText
    // doesn't emit textEdited, so this isn't entered again.
    const int caret = cursorPosition();
    const QString cut = StringExt::checkStringLength(text(), _keyword_limit);
    if (cut == text())
        return;
    setText(cut);
    setCursorPosition(std::min(caret, int(cut.size())));
}

void MFPSearchTextField::setEnabled(bool enabled)
{
    checkString();
    QLineEdit::setEnabled(enabled);
}

void MFPSearchTextField::endEditing()
{
    _isEditText = false;
    checkString();
}

void MFPSearchTextField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat()) {
        // Return ends the edit; its key-up asks for the search.
        endEditing();
        _returnPressed = true;
    }
    QLineEdit::keyPressEvent(event);
}

void MFPSearchTextField::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->isAutoRepeat() || !_returnPressed)
        return;
    // Used up before the checks: a blocked key-up can't lead to a search later.
    _returnPressed = false;
    if (_isEditText || _isEnterBlock || !isEnabled())
        return;
    NotificationCenter::defaultCenter().post(
        QLatin1String(_isDetailSearch ? kMFPDoDetailSearchNoification : kMFPDoEasySearchNotification),
        static_cast<const QWidget*>(this));
}

void MFPSearchTextField::focusOutEvent(QFocusEvent* event)
{
    endEditing();
    QLineEdit::focusOutEvent(event);
}
