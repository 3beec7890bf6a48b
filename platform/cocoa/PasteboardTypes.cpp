/*
 * Puts a process token line ahead of private drag values and takes that line off again when
 * reading.
 */
#include "PasteboardTypes.h"

#include <QRandomGenerator>

namespace PrivatePasteboard {

QByteArray processToken()
{
    static const QByteArray token = [] {
        QByteArray bytes(16, '\0');
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        return bytes.toHex();
    }();
    return token;
}

QByteArray content(const QList<QByteArray>& values)
{
    // Values are not escaped, so none may hold a newline: "a\nb" would read back as two values,
    // "a" and "b".
    QList<QByteArray> lines{processToken()};
    lines += values;
    return lines.join('\n');
}

bool values(const QByteArray& data, QList<QByteArray>* values)
{
    QList<QByteArray> lines = data.split('\n');
    if (lines.isEmpty() || lines.front() != processToken())
        return false;
    lines.removeFirst();
    *values = lines;
    return true;
}

} // namespace PrivatePasteboard
