/*
 * Converts a GeneralPref to a QVariantMap and back by walking one table that pairs member names
 * with member pointers. Both directions use that table, so the key one writes is the key the other
 * looks up. The member's type picks the conversion: text for Str255, a 64-bit number for the
 * integer types. Reading takes each entry on its own, so a missing or unusable one does not stop
 * the rest.
 */
#include "GeneralPref.h"

#include "SetteryLog_p.h"

#include <limits>
#include <variant>

namespace {

using Member = std::variant<Str255 GeneralPref::*, std::uint8_t GeneralPref::*, std::int16_t GeneralPref::*,
                            std::int32_t GeneralPref::*>;

struct Field {
    const char* name;
    Member member;
};

// The key is the member's own identifier turned into text. Renaming a member therefore changes its
// key, and maps made earlier no longer supply its value.
#define TSR_FIELD(name) Field{#name, &GeneralPref::name}

// A member left out of this table is neither written nor read, and nothing reports it. The order
// does not affect the map, which sorts by key.
const Field kFields[] = {
    TSR_FIELD(saveSigName_VEXLOR),
    TSR_FIELD(saveDestDir_Scan), TSR_FIELD(saveDestDir_Film), TSR_FIELD(saveDestDir_MemCard),
    TSR_FIELD(saveSigName_Scan), TSR_FIELD(saveSigName_Film),
    TSR_FIELD(saveFileKind_Scan), TSR_FIELD(saveFileKind_Film),
    TSR_FIELD(saveTodayDir_ForPC), TSR_FIELD(openDirAfterSave_ForPC), TSR_FIELD(searchablePDF_ForPC),
    TSR_FIELD(pdfRegCode_ForPC), TSR_FIELD(pdfQuality_ForPC), TSR_FIELD(pdfCorrection_ForPC),
    TSR_FIELD(jpegQuality_ForPC), TSR_FIELD(convertPDF_MemCard),
    TSR_FIELD(pdfDestDir_Scan), TSR_FIELD(pdfDestDir_Film), TSR_FIELD(pdfDestDir_MemCard),
    TSR_FIELD(pdfSigName_Scan), TSR_FIELD(pdfSigName_Film),
    TSR_FIELD(saveTodayDir_ForPDF), TSR_FIELD(openDirAfterSave_ForPDF), TSR_FIELD(searchablePDF_ForPDF),
    TSR_FIELD(pdfRegCode_ForPDF), TSR_FIELD(pdfQuality_ForPDF), TSR_FIELD(pdfCorrection_ForPDF),
    TSR_FIELD(mailFileName), TSR_FIELD(mailSearchablePDF), TSR_FIELD(mailChangeFileSize),
    TSR_FIELD(mailApplKind), TSR_FIELD(mailRegCode), TSR_FIELD(mailFileSize), TSR_FIELD(mailJPEGQuality),
    TSR_FIELD(mailPDFQuality), TSR_FIELD(mailPDFCorrection), TSR_FIELD(mailDestDir),
    TSR_FIELD(searchablePDF_ForEdit), TSR_FIELD(pdfRegCode_ForEdit), TSR_FIELD(pdfQuality_ForEdit),
    TSR_FIELD(pdfCorrection_ForEdit),
    TSR_FIELD(mainMenuNo),
};

#undef TSR_FIELD

// Takes only values stored as Int or LongLong; the text "5", a bool or a double is refused, not
// converted. On refusal *out keeps its value.
template <typename T>
bool takeInteger(const QVariant& value, T* out)
{
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return false;
    const qint64 number = value.toLongLong();
    // The range is checked at 64 bits before narrowing. For std::uint8_t, 255 passes while 256 and
    // -1 are refused; a bare cast would turn 256 into 0.
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
        return false;
    *out = static_cast<T>(number);
    return true;
}

} // namespace

QVariantMap generalPrefToMap(const GeneralPref& pref)
{
    QVariantMap map;
    for (const Field& field : kFields) {
        const QString name = QLatin1String(field.name);
        // The lambda is compiled once for each member type in the variant. The choice has to be if
        // constexpr, because toString would not compile on an integer.
        std::visit(
            [&](auto member) {
                const auto& value = pref.*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Str255>)
                    map.insert(name, value.toString());
                else
                    map.insert(name, static_cast<qint64>(value));
            },
            field.member);
    }
    return map;
}

void generalPrefFromMap(const QVariantMap& map, GeneralPref* pref)
{
    for (const Field& field : kFields) {
        const QString name = QLatin1String(field.name);
        const auto found = map.constFind(name);
        // A missing key is normal and passes without a warning; the member keeps what the caller
        // put there.
        if (found == map.cend())
            continue;
        // For text, the type is tested first, so a stored number is never turned into a string; a
        // false from assign counts as unusable too.
        const bool taken = std::visit(
            [&](auto member) {
                auto& value = pref->*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Str255>)
                    return found->typeId() == QMetaType::QString && value.assign(found->toString());
                else
                    return takeInteger(*found, &value);
            },
            field.member);
        if (!taken)
            qCWarning(lcSettery) << "general preference" << name << "has an unusable value; default kept";
    }
}
