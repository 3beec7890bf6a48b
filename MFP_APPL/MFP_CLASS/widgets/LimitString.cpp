#include "LimitString.h"

#include "AlertService.h"

namespace StringExt {

QString checkStringBytes(const QString& text, int limit)
{
    QString kept = text;
    if (kept.toLocal8Bit().size() <= limit)
        return kept;
    AlertService::shared().beep();
    while (!kept.isEmpty() && kept.toLocal8Bit().size() > qMax(limit, 0)) {
        // A character outside the basic plane goes whole.
        const bool pair = kept.size() >= 2 && kept.back().isLowSurrogate() && kept.at(kept.size() - 2).isHighSurrogate();
        kept.chop(pair ? 2 : 1);
    }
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
