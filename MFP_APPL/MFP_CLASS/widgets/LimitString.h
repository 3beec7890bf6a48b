#pragma once

// Texts held to a limit: the string extension the limited text fields use.
// Byte length is the length in the system's 8-bit encoding (UTF-8 here), so
// a character beyond ASCII counts as the bytes it takes. Each cut beeps once
// through the alert service. Main thread (the beep).

#include <QString>

namespace StringExt {

// `text` with its last characters dropped until its byte length is at most
// `limit`; one beep when anything was dropped.
QString checkStringBytes(const QString& text, int limit);
// `text` with its last characters dropped until it is at most `limit`
// UTF-16 units long; one beep when anything was dropped. A character
// beyond the basic plane goes whole.
QString checkStringLength(const QString& text, int limit);
// Only the characters from space (U+0020) to tilde (U+007E), in order.
QString checkLimitString(const QString& text);

} // namespace StringExt
