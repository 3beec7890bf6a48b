/*
 * Supplies the film side of the scan panel: names and text keys for a film type, the guidance
 * texts, the settings sent to the scanner and the alert shown for an end status. The sheet type
 * indexes both the film table here and the type settings in ScanPref, and each use checks its
 * range first. The guidance and the image options build on BookScanRules.
 */
#include "FilmScanRules.h"

#include "MFPPCInfoNames.h"

#include "CPlatenry.h"
#include "MacTypes.h"

#include <array>

namespace FilmScanRules {

namespace {

struct FilmType {
    const char* counter;
    const char* sizeKey;
};

// Indexed by sheet type, so the order of the rows is part of the lookup.
constexpr std::array<FilmType, 5> kFilmTypes {{
    {PCInfo::kAuto_Film, "IDS_FILM1_MSG_4"},
    {PCInfo::kColorNegaFilm, "IDS_FILM1_MSG_5"},
    {PCInfo::kColorPositiveFilm, "IDS_FILM1_MSG_51"},
    {PCInfo::kBWNegaFilm, "IDS_FILM1_MSG_50"},
    {PCInfo::kBWPositiveFilm, "IDS_FILM1_MSG_52"},
}};

const FilmType* filmType(std::int64_t sheetType)
{
    // The check runs on the 64-bit value before the cast, since a negative number would turn into
    // a huge index. Callers get null and answer with an empty string.
    if (sheetType < 0 || sheetType >= std::int64_t(kFilmTypes.size()))
        return nullptr;
    return &kFilmTypes[static_cast<std::size_t>(sheetType)];
}

} // namespace

QString counterName(std::int64_t sheetType)
{
    const FilmType* type = filmType(sheetType);
    return type ? QLatin1String(type->counter) : QString();
}

QString sizeTextKey(std::int64_t sheetType)
{
    const FilmType* type = filmType(sheetType);
    return type ? QLatin1String(type->sizeKey) : QString();
}

BookScanRules::Guidance guidance(bool filmAdapterUnit, bool useDriver)
{
    BookScanRules::Guidance g;
    g.titleKey = QStringLiteral("IDS_FILM1_MSG_2");
    g.image = QStringLiteral("ScanImageFILM");
    const QString holder = QStringLiteral("IDS_FILM1_MSG_6");
    const QString holderLabel = QStringLiteral("IDS_FILM1_MSG_9");
    const QString scanner = QStringLiteral("IDS_FILM1_MSG_7");
    const QString scannerLabel = QStringLiteral("IDS_FILM1_MSG_10");
    // Holder and scanner texts swap places with the adapter unit, each message keeping its own
    // label.
    g.messages[0] = filmAdapterUnit ? scanner : holder;
    g.labels[0] = filmAdapterUnit ? scannerLabel : holderLabel;
    g.messages[1] = filmAdapterUnit ? holder : scanner;
    g.labels[1] = filmAdapterUnit ? holderLabel : scannerLabel;
    g.messages[2] = useDriver ? QStringLiteral("IDS_SUB_MSG_7") : QStringLiteral("IDS_FILM1_MSG_8");
    g.labels[2] = useDriver ? QStringLiteral("IDS_SUB_MSG_43") : QStringLiteral("IDS_FILM1_MSG_11");
    // The adapter unit's own guidance has no fourth message.
    if (!filmAdapterUnit)
        g.messages[3] = QStringLiteral("IDS_FILM1_MSG_12");
    return g;
}

// Height alone decides: with equal heights the current frame stays, even if the widths differ.
// Otherwise the wanted size is taken at the current position, so 300 by 100 at (10, 20) with 280
// by 140 wanted becomes 280 by 140 at (10, 20).
QRectF guideRect(const QRectF& current, const QRectF& wanted)
{
    if (current.height() == wanted.height())
        return current;
    return QRectF(current.x(), current.y(), wanted.width(), wanted.height());
}

void pushSettings(CPlatenry& scanner, const ScanPref& pref, const Str255& dataSourceName)
{
    scanner.SetDriverName(dataSourceName);
    scanner.SetScanType(kFilmMode);
    scanner.SetManuscriptType(static_cast<int>(pref.sheetType));
    scanner.SetDocumentType(2);
    scanner.SetRemoveBackGround(0);
    // The calls above need no type settings and go out for any sheet type; this guards the array
    // index below.
    if (pref.sheetType < 0 || pref.sheetType >= kNumSheetTypes)
        return;
    const ScanTypeInfo& t = pref.typeInfo[pref.sheetType];
    if (t.numSizes >= 0)
        scanner.SetSize(static_cast<int>(t.sheetSize), nullptr);
    BookScanRules::pushListedImageOptions(scanner, t);
    scanner.SetADF_Rejection(-1);
    // The gamma and PLUV values are sent only when the prevent count is not negative and the
    // setting is 0; otherwise neither call is made.
    if (t.numPrevents >= 0 && t.prevent == 0) {
        scanner.SetCustomGamma(0);
        scanner.SetPLUV(3);
    }
    scanner.SetBrightness(0);
    scanner.SetThreshold(72);
    scanner.SetCalibration(0);
    scanner.SetAutoImageProcess(t.autoColorCorrect);
}

// The detail is read for status 6 only, and a null one gives no key; statuses 2 and 3 share one
// alert whatever it holds.
QString endAlertKey(std::int32_t status, const int* detail)
{
    if (status == 2 || status == 3)
        return QStringLiteral("IDS_ERROR12_MSG_2");
    if (status != 6 || !detail)
        return {};
    switch (*detail) {
    case 17: return QStringLiteral("IDS_ERROR12_MSG_7");
    case 16: return QStringLiteral("IDS_ERROR12_MSG_5");
    case 7: return QStringLiteral("IDS_ERROR12_MSG_4");
    default: return {};
    }
}

} // namespace FilmScanRules
