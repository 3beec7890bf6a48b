/*
 * Checks values from a property list one at a time and copies them out when they fit. The methods
 * return true or record a text through fail() and return false, so callers can chain them with &&
 * and stop at the first problem. Simple type checks are the base; the list, code and rule checks
 * are built from them. Those that collect into a list append without clearing it, so callers must
 * pass an empty one. One checker serves a whole file, since the error it holds is never reset
 * here.
 */
#include "PlistChecker_p.h"

#include <limits>

namespace {

// Counted in UTF-8 bytes, not characters: 128 letters "é" take 256 bytes and are refused.
constexpr int kMaxTextBytes = 255;

} // namespace

// Returns false in all cases, so that a caller can record the problem and leave in one statement.
bool PlistChecker::fail(const QString& where, const QString& what)
{
    // The first error is kept, because it is the closest to the cause; a later call does not
    // replace it.
    if (error.isEmpty())
        error = where + QStringLiteral(": ") + what;
    return false;
}

// Tests the exact type and converts nothing. On failure *out is left as it was.
bool PlistChecker::dict(const QVariant& value, const QString& where, QVariantMap* out)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return fail(where, QStringLiteral("is not a dictionary"));
    *out = value.toMap();
    return true;
}

bool PlistChecker::array(const QVariant& value, const QString& where, QVariantList* out)
{
    if (value.typeId() != QMetaType::QVariantList)
        return fail(where, QStringLiteral("is not an array"));
    *out = value.toList();
    return true;
}

// The noun only shapes the message, as in "17 entries, at most 16". When the array is too long,
// *out has already been filled, so callers must go by the return value.
bool PlistChecker::arrayOfAtMost(const QVariant& value, const QString& where, int maxCount, const QString& noun,
                                 QVariantList* out)
{
    if (!array(value, where, out))
        return false;
    if (out->size() > maxCount)
        return fail(where, QStringLiteral("%1 %2, at most %3").arg(out->size()).arg(noun).arg(maxCount));
    return true;
}

// Names the first unknown key in the map's sorted order, which need not be the first one in the
// file.
bool PlistChecker::onlyKeys(const QVariantMap& map, const QString& where, const QStringList& allowed)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!allowed.contains(it.key()))
            return fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    return true;
}

// Tests presence alone; the type and content of the value are left to the check that follows.
bool PlistChecker::required(const QVariantMap& map, const QString& where, const QString& key)
{
    return map.contains(key) || fail(where, QStringLiteral("\"%1\" is missing").arg(key));
}

bool PlistChecker::integer(const QVariant& value, const QString& where, qint64 min, qint64 max, qint64* out)
{
    // toLongLong() would also convert strings, booleans and fractions, so the type is tested first
    // and "5" or 5.0 is refused.
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return fail(where, QStringLiteral("is not an integer"));
    const qint64 number = value.toLongLong();
    if (number < min || number > max)
        return fail(where, QStringLiteral("%1 is outside %2..%3").arg(number).arg(min).arg(max));
    *out = number;
    return true;
}

// The cast is exact as long as the caller's bounds lie within 32 bits, so keep them there.
bool PlistChecker::int32(const QVariant& value, const QString& where, qint64 min, qint64 max, std::int32_t* out)
{
    qint64 number = 0;
    if (!integer(value, where, min, max, &number))
        return false;
    *out = static_cast<std::int32_t>(number);
    return true;
}

// Accepts whole and fractional numbers, so both 10 and 10.5 work for a measure.
bool PlistChecker::number(const QVariant& value, const QString& where, double min, double max, float* out)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int
        && value.typeId() != QMetaType::Double)
        return fail(where, QStringLiteral("is not a number"));
    const double number = value.toDouble();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(number >= min && number <= max))
        return fail(where, QStringLiteral("%1 is outside %2..%3").arg(number).arg(min).arg(max));
    *out = static_cast<float>(number);
    return true;
}

bool PlistChecker::boolean(const QVariant& value, const QString& where, bool* out)
{
    if (value.typeId() != QMetaType::Bool)
        return fail(where, QStringLiteral("is not a boolean"));
    *out = value.toBool();
    return true;
}

// Accepts a string within the byte limit. Whether an empty one passes is up to the caller.
bool PlistChecker::text(const QVariant& value, const QString& where, QString* out, bool mayBeEmpty)
{
    if (value.typeId() != QMetaType::QString)
        return fail(where, QStringLiteral("is not a string"));
    const QString string = value.toString();
    if (string.toUtf8().size() > kMaxTextBytes)
        return fail(where, QStringLiteral("is longer than %1 bytes").arg(kMaxTextBytes));
    if (!mayBeEmpty && string.isEmpty())
        return fail(where, QStringLiteral("is empty"));
    *out = string;
    return true;
}

// Turns a string into a code. If the caller allows it, an empty string becomes 0.
bool PlistChecker::fourChar(const QVariant& value, const QString& where, FourCharCode* out, bool mayBeEmpty)
{
    if (value.typeId() != QMetaType::QString)
        return fail(where, QStringLiteral("is not a string"));
    const QString string = value.toString();
    if (mayBeEmpty && string.isEmpty()) {
        *out = 0;
        return true;
    }
    const QByteArray bytes = string.toUtf8();
    // The size is checked in bytes, so four characters with an "é" among them make 5 bytes and
    // fail before the conversion is tried.
    if (bytes.size() != 4 || !fourccFromText(string, out))
        return fail(where, QStringLiteral("\"%1\" is not a four-character code of 4 bytes").arg(string));
    return true;
}

bool PlistChecker::fourCharList(const QVariant& value, const QString& where, int maxCount, QList<FourCharCode>* out)
{
    QVariantList list;
    if (!arrayOfAtMost(value, where, maxCount, QStringLiteral("entries"), &list))
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        FourCharCode code = 0;
        if (!fourChar(list[i], where + QStringLiteral("[%1]").arg(i), &code))
            return false;
        // Refuses a repeated code instead of skipping it. The comparison is on the converted
        // value, after the entry itself has passed.
        if (out->contains(code))
            return fail(where, QStringLiteral("\"%1\" is listed twice").arg(fourccText(code)));
        out->append(code);
    }
    return true;
}

// Reads a list of codes within the limits in caps. An empty array passes; codes() decides what
// that means for the default.
bool PlistChecker::codeList(const QVariant& value, const QString& where, const ModelListCaps& caps, QList<std::int32_t>* out)
{
    QVariantList list;
    if (!arrayOfAtMost(value, where, caps.maxCount, QStringLiteral("codes"), &list))
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString at = where + QStringLiteral("[%1]").arg(i);
        qint64 code = 0;
        // Where the device decides, -1 is allowed as an extra code, so the lower bound is widened
        // to reach it.
        const qint64 min = caps.deviceDecides ? -1 : caps.minCode;
        if (!integer(list[i], at, min, caps.maxCode, &code))
            return false;
        // Closes the gap that the widened bound opened. With a minCode of 3, the code 1 passes the
        // range from -1 but is refused here, while -1 and 3 both pass.
        if (caps.deviceDecides && code > -1 && code < caps.minCode)
            return fail(at, QStringLiteral("%1 is neither -1 nor within %2..%3").arg(code).arg(caps.minCode).arg(caps.maxCode));
        if (out->contains(static_cast<std::int32_t>(code)))
            return fail(at, QStringLiteral("%1 is listed twice").arg(code));
        out->append(static_cast<std::int32_t>(code));
    }
    return true;
}

// Reads Codes and Default as a pair: a list with entries needs a default taken from it, and an
// empty list must have none.
bool PlistChecker::codes(const QVariantMap& map, const QString& where, const ModelListCaps& caps, QList<std::int32_t>* out,
           std::int32_t* defaultCode)
{
    if (!required(map, where, QStringLiteral("Codes"))
        || !codeList(map.value(QStringLiteral("Codes")), where + QStringLiteral("/Codes"), caps, out))
        return false;
    const bool hasDefault = map.contains(QStringLiteral("Default"));
    // With no codes, *defaultCode is left untouched and success depends on Default being absent.
    if (out->isEmpty())
        return !hasDefault || fail(where, QStringLiteral("a default is given for an empty list"));
    // Held in 64 bits and limited to the 32-bit range before the cast. Otherwise 4294967301 would
    // wrap to 5 and could match a listed code 5.
    qint64 fallback = 0;
    if (!required(map, where, QStringLiteral("Default"))
        || !integer(map.value(QStringLiteral("Default")), where + QStringLiteral("/Default"),
                    std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &fallback))
        return false;
    // Being in the list also proves that the default keeps the limits in caps, so they are not
    // tested again.
    if (!out->contains(static_cast<std::int32_t>(fallback)))
        return fail(where, QStringLiteral("default %1 is not among its codes").arg(fallback));
    *defaultCode = static_cast<std::int32_t>(fallback);
    return true;
}

// Reads one condition of a rule, given as a number, an array of numbers or "*". A missing key and
// "*" both leave *out empty, which stands for no restriction.
bool PlistChecker::matchIntegers(const QVariantMap& rule, const QString& key, const QString& where, qint64 min, qint64 max,
                   QList<std::int32_t>* out)
{
    const QVariant value = rule.value(key);
    if (!value.isValid() || value == QVariant(QStringLiteral("*")))
        return true;
    const QString at = where + QLatin1Char('/') + key;
    // A single value is wrapped into a list of one, so 3 and an array holding 3 give the same
    // result.
    QVariantList list = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    // An empty array would leave *out just as "*" does, and a rule meant to match nothing would
    // look like one without a restriction.
    if (list.isEmpty())
        return fail(at, QStringLiteral("is an empty array"));
    for (const QVariant& entry : list) {
        std::int32_t number = 0;
        if (!int32(entry, at, min, max, &number))
            return false;
        out->append(number);
    }
    return true;
}

// The counterpart of matchIntegers() for four-character codes. An empty string is not accepted as
// a code here.
bool PlistChecker::matchSignatures(const QVariantMap& rule, const QString& where, QList<FourCharCode>* out)
{
    const QVariant value = rule.value(QStringLiteral("Signature"));
    if (!value.isValid() || value == QVariant(QStringLiteral("*")))
        return true;
    const QString at = where + QStringLiteral("/Signature");
    QVariantList list = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    if (list.isEmpty())
        return fail(at, QStringLiteral("is an empty array"));
    for (const QVariant& entry : list) {
        FourCharCode code = 0;
        if (!fourChar(entry, at, &code))
            return false;
        out->append(code);
    }
    return true;
}

// Reads the conditions of a rule. The three flags say which optional ones the caller supports; a
// key whose flag is off is ignored, so the caller must refuse it through onlyKeys().
bool PlistChecker::match(const QVariantMap& rule, const QString& where, bool sheetType, bool operation, bool highSpeed,
           RuleMatch* out)
{
    // OneClickKind reaches down to -1, as Operation does below, while Source starts at 0.
    if (!matchIntegers(rule, QStringLiteral("Source"), where, 0, kScanTypes - 1, &out->sources)
        || !matchSignatures(rule, where, &out->signatures)
        || !matchIntegers(rule, QStringLiteral("OneClickKind"), where, -1, kOneClickKinds - 1, &out->oneClickKinds))
        return false;
    if (sheetType && !matchIntegers(rule, QStringLiteral("SheetType"), where, 0, 8, &out->sheetTypes))
        return false;
    if (operation && !matchIntegers(rule, QStringLiteral("Operation"), where, -1, kPushScanOperations - 1, &out->operations))
        return false;
    // A missing key and "*" skip the block and leave highSpeed as constructed, so a rule that says
    // nothing stays distinct from one that says false.
    if (highSpeed && rule.contains(QStringLiteral("HighSpeed")) && rule.value(QStringLiteral("HighSpeed")) != QVariant(QStringLiteral("*"))) {
        bool flag = false;
        if (!boolean(rule.value(QStringLiteral("HighSpeed")), where + QStringLiteral("/HighSpeed"), &flag))
            return false;
        out->highSpeed = flag;
    }
    return true;
}
