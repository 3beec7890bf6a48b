#pragma once

// Checks the values of a property list one by one for the strict readers of
// the model folder; the first failure is kept as the error, naming the place
// it was found and the rule it breaks.

#include "MacTypes.h"
#include "ModelData_p.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

class PlistChecker {
public:
    QString error;

    bool fail(const QString& where, const QString& what);
    bool dict(const QVariant& value, const QString& where, QVariantMap* out);
    bool array(const QVariant& value, const QString& where, QVariantList* out);
    // An array of at most maxCount entries ("<n> <noun>, at most <maxCount>").
    bool arrayOfAtMost(const QVariant& value, const QString& where, int maxCount, const QString& noun, QVariantList* out);
    bool onlyKeys(const QVariantMap& map, const QString& where, const QStringList& allowed);
    bool required(const QVariantMap& map, const QString& where, const QString& key);
    bool integer(const QVariant& value, const QString& where, qint64 min, qint64 max, qint64* out);
    bool int32(const QVariant& value, const QString& where, qint64 min, qint64 max, std::int32_t* out);
    bool number(const QVariant& value, const QString& where, double min, double max, float* out);
    bool boolean(const QVariant& value, const QString& where, bool* out);
    bool text(const QVariant& value, const QString& where, QString* out, bool mayBeEmpty = true);
    bool fourChar(const QVariant& value, const QString& where, FourCharCode* out, bool mayBeEmpty = false);
    bool fourCharList(const QVariant& value, const QString& where, int maxCount, QList<FourCharCode>* out);
    // At most maxCount unique codes within the range of `caps`.
    bool codeList(const QVariant& value, const QString& where, const ModelListCaps& caps, QList<std::int32_t>* out);
    // "Codes" as codeList, and a "Default" among them (none for an empty list).
    bool codes(const QVariantMap& map, const QString& where, const ModelListCaps& caps, QList<std::int32_t>* out,
               std::int32_t* defaultCode);
    // "*" (anything), one integer or an array of integers within min..max.
    bool matchIntegers(const QVariantMap& rule, const QString& key, const QString& where, qint64 min, qint64 max,
                       QList<std::int32_t>* out);
    bool matchSignatures(const QVariantMap& rule, const QString& where, QList<FourCharCode>* out);
    // The match keys of a rule: always Source, Signature and OneClickKind, and
    // SheetType, Operation and HighSpeed where the list takes them.
    bool match(const QVariantMap& rule, const QString& where, bool sheetType, bool operation, bool highSpeed,
               RuleMatch* out);
};
