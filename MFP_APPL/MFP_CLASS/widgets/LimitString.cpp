#include "LimitString.h"

#include "AlertService.h"

namespace StringExt {

namespace {

// Drops the last character; one outside the basic plane goes whole, so the
// text never ends in half a character.
void chopCharacter(QString& text)
{
    const bool pair = text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

} // namespace

QString checkStringBytes(const QString& text, int limit)
{
    QString kept = text;
    if (kept.toLocal8Bit().size() <= limit)
        return kept;
    AlertService::shared().beep();
    while (!kept.isEmpty() && kept.toLocal8Bit().size() > qMax(limit, 0))
        chopCharacter(kept);
    return kept;
}

QString checkStringLength(const QString& text, int limit)
{
    QString kept = text;
    if (kept.size() <= limit)
        return kept;
    AlertService::shared().beep();
    while (!kept.isEmpty() && kept.size() > qMax(limit, 0))
        chopCharacter(kept);
    return kept;
}

QString checkLimitString(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            kept.append(c);
    }
    return kept;
}

} // namespace StringExt
