// Validation of stored scan records: what a record must satisfy before the
// application may use it. The limits are the capacities of the callers'
// buffers and the code tables the records share.

#include "PrinterPrefCodec.h"

#include "ScanCodes.h"

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace PrinterPrefCodec {

namespace {

// List capacities of the callers.
constexpr std::int64_t kMaxSheetTypes = 12;
constexpr std::int64_t kMaxSizes = 28;
constexpr std::int64_t kMaxResolutions = 20;
constexpr std::int64_t kMaxColorModes = 3;
constexpr std::int64_t kMaxOnOffEntries = 2;
constexpr std::int64_t kMaxResolution = 19200;
// The save-name rule of the settings: at most 64 UTF-16 units.
constexpr qsizetype kMaxSaveNameUnits = 64;

// An empty text passes here, because saveName() accepts a name never set up; isSaveName() adds the
// test against empty. Refusing a leading dot also covers "." and "..", while "a.b" passes.
bool isPlainName(const QString& text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(':')) && !text.startsWith(QLatin1Char('.'))
        && !text.contains(QChar(0));
}

// Collects the result of one validation pass. A failed test neither throws nor stops the pass:
// later tests still run, but require() keeps the first failure, so the order of the checks decides
// which field is reported.
class Checker {
public:
    QString error() const { return firstError; }

    // Scoped path component ("oneClickPref[3].scanInfo."), "name[first][second]"
    // with the indexes that are not negative. Kept as parts and spelled out
    // only for an error: a record passes thousands of scopes.
    class Scope {
    public:
        // Stores the name as a bare pointer, so the text must outlive the scope; the callers pass
        // string literals.
        Scope(Checker& checker, const char* name, int first = -1, int second = -1) : checker(checker)
        {
            checker.frames.push_back({name, first, second});
        }
        // Scopes are locals and end in reverse order of their start, so the last frame is the one
        // this scope pushed.
        ~Scope() { checker.frames.pop_back(); }
        // A copy would pop a second frame for a single push and leave the path wrong for the
        // checks that follow.
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Checker& checker;
    };

    // Joins the open scopes, the field and the reason. A resolution of 20000 in the fourth
    // one-click record gives "oneClickPref[3].scanInfo.resolution: 20000 outside -1..19200".
    void require(bool ok, const char* field, const QString& why)
    {
        if (!ok && firstError.isEmpty())
            firstError = pathText() + QLatin1String(field) + QStringLiteral(": ") + why;
    }
    // A record passes tens of thousands of these: the test stays inline, the
    // text of a failure is made apart.
    void range(std::int64_t value, std::int64_t low, std::int64_t high, const char* field)
    {
        // Both ends are inclusive. The 64-bit parameters let narrower fields widen without
        // changing their value before the comparison.
        if (value < low || value > high) [[unlikely]]
            outsideRange(value, low, high, field);
    }
    // Counts: -1 never asked, 0 or less no choice; never more than the list holds.
    void count(std::int64_t value, std::int64_t capacity, const char* field)
    {
        // There is no lower bound, so code that loops or indexes by a count must expect negative
        // values. With a capacity of 12, a count of 12 passes and 13 is refused.
        if (value > capacity) [[unlikely]]
            aboveCapacity(value, capacity, field);
    }
    void flag(std::uint8_t value, const char* field) { range(value, 0, 1, field); }
    // Compared as a number, not bit by bit: each value from 0 up to the mask passes.
    void option(std::uint8_t value, const char* field) { range(value, 0, kOptionByteMask, field); }
    // Refuses both infinities as well as NaN, with the same text. Zero and negative sizes pass.
    void finite(float value, const char* field) { require(std::isfinite(value), field, QStringLiteral("not a number")); }
    template <std::size_t N>
    void terminated(const char (&text)[N], const char* field)
    {
        // The array reference carries the field's size, so the search stays inside the field. A
        // terminator in the last byte is still accepted, and so is an empty string.
        require(std::memchr(text, '\0', N) != nullptr, field, QStringLiteral("not terminated"));
    }

    // A stored base name becomes part of a path: it must stay a plain name
    // inside its folder. Empty is an action never set up.
    void saveName(const Str255& name, const char* field)
    {
        const QString text = name.toString();
        // Skips the length byte in front of the characters. Encoding the decoded text again must
        // give exactly these bytes; a name that does not survive the round trip is refused.
        const QByteArray bytes(reinterpret_cast<const char*>(name.bytes.data() + 1), qsizetype(name.length()));
        require(text.toUtf8() == bytes, field, QStringLiteral("not UTF-8"));
        // size() counts UTF-16 units, not characters: one outside the basic plane takes two, so 32
        // of those fill the limit.
        require(text.size() <= kMaxSaveNameUnits, field, QStringLiteral("longer than %1 characters").arg(kMaxSaveNameUnits));
        require(isPlainName(text), field, QStringLiteral("not a plain file name"));
    }

private:
    // Reached after the test has failed, hence the constant false. The text is built even when an
    // earlier failure is already kept, and is then dropped.
    [[gnu::noinline]] void outsideRange(std::int64_t value, std::int64_t low, std::int64_t high, const char* field)
    {
        require(false, field, QStringLiteral("%1 outside %2..%3").arg(value).arg(low).arg(high));
    }
    [[gnu::noinline]] void aboveCapacity(std::int64_t value, std::int64_t capacity, const char* field)
    {
        require(false, field, QStringLiteral("count %1 above %2").arg(value).arg(capacity));
    }

    struct Frame {
        const char* name;
        int first;
        int second;
    };

    QString pathText() const
    {
        QString text;
        for (const Frame& frame : frames) {
            text += QLatin1String(frame.name);
            // Index 0 is a real index and is printed; a negative one is left out. {"pushScanInfo",
            // 0, 1} gives "pushScanInfo[0][1]." and {"scanInfo", -1, -1} gives "scanInfo.".
            for (const int index : {frame.first, frame.second}) {
                if (index >= 0)
                    text += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
            }
            text += QLatin1Char('.');
        }
        return text;
    }

    std::vector<Frame> frames;
    QString firstError;
};

// Shared by the scan sources, the one-click actions and the push-scan operations. The tests do not
// depend on `enable`, so a switched-off block must hold values in range too.
void check(Checker& c, const ScanTypeInfo& t)
{
    c.flag(t.enable, "enable");
    c.count(t.numSizes, kMaxSizes, "numSizes");
    // The chosen size is a code from the shared table, not an index into the size list, so
    // numSizes plays no part in its limits.
    c.range(t.sheetSize, kFirstSizeCode, kLastSizeCode, "sheetSize");
    c.range(t.customScanSize_filler, 0, 1, "customScanSize_filler");
    c.finite(t.customScanSize_MiniWidth, "customScanSize_MiniWidth");
    c.finite(t.customScanSize_MiniHeight, "customScanSize_MiniHeight");
    c.finite(t.customScanSize_MaxWidth, "customScanSize_MaxWidth");
    c.finite(t.customScanSize_MaxHeight, "customScanSize_MaxHeight");
    c.count(t.numResolusions, kMaxResolutions, "numResolusions");
    c.range(t.resolution, -1, kMaxResolution, "resolution");
    c.count(t.numMoires, kMaxOnOffEntries, "numMoires");
    c.option(t.moire, "moire");
    c.count(t.numSharpness, kMaxOnOffEntries, "numSharpness");
    c.option(t.sharpness, "sharpness");
    c.count(t.numPreviews, kMaxOnOffEntries, "numPreviews");
    c.flag(t.preview, "preview");
    c.flag(t.nowADFAuto, "nowADFAuto");
    c.count(t.numSizes_ADFAuto, kMaxSizes, "numSizes_ADFAuto");
    c.range(t.sheetSize_ADFAuto, kFirstSizeCode, kLastSizeCode, "sheetSize_ADFAuto");
    c.range(t.paperRejection, -1, 1, "paperRejection");
    c.count(t.numRejections, kMaxOnOffEntries, "numRejections");
    c.flag(t.duprexAutoScan, "duprexAutoScan");
    c.flag(t.nowMerge, "nowMerge");
    c.count(t.numSizes_Merge, kMaxSizes, "numSizes_Merge");
    c.range(t.sheetSize_Merge, kFirstSizeCode, kLastSizeCode, "sheetSize_Merge");
    c.count(t.numDirectionDetections, kMaxOnOffEntries, "numDirectionDetections");
    c.option(t.directionDetection, "directionDetection");
    c.count(t.numTiltCorrections, kMaxOnOffEntries, "numTiltCorrections");
    c.option(t.tiltCorrection, "tiltCorrection");
    c.range(t.feederDirection, 0, 1, "feederDirection");
    c.range(t.bindDirection, 0, 1, "bindDirection");
    c.count(t.numColors, kMaxColorModes, "numColors");
    // Relies on these two constants being the lowest and highest colour mode codes; a new mode
    // outside them would be refused.
    c.range(t.color, kColorModeColor, kColorModeLineart, "color");
    c.count(t.numPrevents, kMaxOnOffEntries, "numPrevents");
    c.option(t.prevent, "prevent");
    c.count(t.numShadows, kMaxOnOffEntries, "numShadows");
    c.option(t.shadow, "shadow");
    c.range(t.copyZoom, 0, 10, "copyZoom");
    c.flag(t.uiscan, "uiscan");
    c.count(t.numAutoColorCorrect, kMaxOnOffEntries, "numAutoColorCorrect");
    c.option(t.autoColorCorrect, "autoColorCorrect");
    c.flag(t.useForADF, "useForADF");
    c.flag(t.useForPlaten, "useForPlaten");
}

void check(Checker& c, const ScanPref& p)
{
    c.flag(p.enable, "enable");
    c.count(p.numTypes, kMaxSheetTypes, "numTypes");
    c.range(p.sheetType, 0, kNumSheetTypes - 1, "sheetType");
    c.range(p.filmType, 0, 2, "filmType");
    // Walks the whole array, not just the first numTypes entries. The scope sits inside the loop
    // so that its frame is gone before the next index is pushed.
    for (int i = 0; i < kNumSheetTypes; ++i) {
        Checker::Scope scope(c, "typeInfo", i);
        check(c, p.typeInfo[i]);
    }
}

// The mail kind's curApplicationID indexes the user's mailer list, which
// has no length limit; every other record indexes its applicationList.
void check(Checker& c, const ScanActionInfo& a, bool indexesMailerList = false)
{
    c.flag(a.enable, "enable");
    c.flag(a.autoSave, "autoSave");
    c.flag(a.makeTodayDir, "makeTodayDir");
    c.terminated(a.folderCStr, "folderCStr");
    c.terminated(a.addSrcFileCStr, "addSrcFileCStr");
    c.terminated(a.launchAppCStr, "launchAppCStr");
    // Zero entries are skipped wherever they stand in the list. The test is made before require()
    // so that the message is formatted only for an unknown code.
    for (const FourCharCode code : a.supportFileTypes) {
        if (code != 0 && !saveFileKindFromCode(code))
            c.require(false, "supportFileTypes", QStringLiteral("unknown file kind '%1'").arg(fourccText(code)));
    }
    // -1 is accepted here and for the other indexes below, so users of the record must test for it
    // before indexing.
    c.range(a.curSpportFileID, -1, kNumSupportFileTypes - 1, "curSpportFileID");
    c.range(a.curSpportFileID_ADF, -1, kNumSupportFileTypes - 1, "curSpportFileID_ADF");
    c.require(isSaveFileKind(a.curAutoSaveID_Pict), "curAutoSaveID_Pict", QStringLiteral("not a file kind"));
    c.require(isSaveFileKind(a.curAutoSaveID_Text), "curAutoSaveID_Text", QStringLiteral("not a file kind"));
    c.saveName(a.fileName, "fileName");
    if (indexesMailerList)
        c.range(a.curApplicationID, -1, std::numeric_limits<std::int16_t>::max(), "curApplicationID");
    else
        c.range(a.curApplicationID, -1, kNumActionApplications - 1, "curApplicationID");
    c.flag(a.changeSendFileSize, "changeSendFileSize");
    c.flag(a.pdfSearchable, "pdfSearchable");
    c.flag(a.pdfSearchable_device, "pdfSearchable_device");
    // Opened last because it lasts to the end of the function: fields checked after it would be
    // reported as part of scanInfo.
    Checker::Scope scope(c, "scanInfo");
    check(c, a.scanInfo);
}

void check(Checker& c, const PushScanPref& p)
{
    for (int t = 0; t < kNumPushScanTypes; ++t) {
        // No scope is open for the type, so an error in these two arrays names the field without
        // its index.
        c.flag(p.pushScanEnable[t], "pushScanEnable");
        c.range(p.curPushScanOperationID[t], -1, kNumPushScanOperations - 1, "curPushScanOperationID");
    }
    for (int t = 0; t < kNumPushScanTypes; ++t) {
        for (int o = 0; o < kNumPushScanOperations; ++o) {
            Checker::Scope scope(c, "pushScanInfo", t, o);
            check(c, p.pushScanInfo[t][o]);
        }
    }
}

} // namespace

bool isSaveName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxSaveNameUnits && isPlainName(name);
}

// decode() calls this once the reader has found no problem, and gives up the record on any
// non-empty result. Blocks are checked whether enabled or not.
QString validate(const PrinterPref& pref)
{
    Checker c;
    if (pref.signature != kS800)
        c.require(false, "signature", QStringLiteral("'%1' instead of 'S800'").arg(fourccText(pref.signature)));
    c.flag(pref.inUse, "inUse");
    for (int s = 0; s < kNumScanSources; ++s) {
        Checker::Scope scope(c, "scanPref", s);
        check(c, pref.scanPref[s]);
    }
    {
        // The braces close this scope before the one-click loop; otherwise its errors would read
        // "pushScanPref.oneClickPref[0]".
        Checker::Scope scope(c, "pushScanPref");
        check(c, pref.pushScanPref);
    }
    for (int k = 0; k < kNumOneClickKinds; ++k) {
        Checker::Scope scope(c, "oneClickPref", k);
        // Only the mail record gets the wide limit for curApplicationID, since its index points
        // into the user's mailer list.
        check(c, pref.oneClickPref[k], k == int(OneClickKind::Mail));
    }
    c.flag(pref.isCombine, "isCombine");
    c.flag(pref.curItem, "curItem");
    return c.error();
}

} // namespace PrinterPrefCodec
