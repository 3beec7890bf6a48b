#pragma once

// User-visible texts by key from the string tables compiled into the
// application's resources (":/strings/<table>.plist"). Texts use %1, %2 ...
// placeholders; fill them with one multi-argument QString::arg call.
// A missing key is logged once and shown as the key itself.

#include <QString>

QString LocalizedString(const QString& key, const QString& table = QStringLiteral("Localizable"));

// The text of `key` with its %1 filled by `count`; for a count of one the
// text of `key` + "_ONE" when the table has it ("1 picture", not "1 pictures").
QString LocalizedCount(const QString& key, qint64 count, const QString& table = QStringLiteral("Localizable"));

// True when the table holds the key (for checks that must not fall back).
bool HasLocalizedString(const QString& key, const QString& table = QStringLiteral("Localizable"));
