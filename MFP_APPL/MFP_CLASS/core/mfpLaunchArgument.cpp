/*
 * Turns launch words into the launch fields of gMFPGlobal and puts the rest of that record into
 * its start state. The prefixed words are first gathered in a LaunchWords, and only when all are
 * read does decideLaunch choose between push scan, normal start and hand-over. Options beginning
 * with a dash bypass this and write to the record while the words are still being read, so a later
 * decision can overwrite the scanner name they set. The reset runs after the parse and must
 * therefore leave the launch fields alone. It is skipped for an open request that reaches a
 * running core controller.
 */
#include "mfpLaunchArgument.h"

#include "MFPGlobalRecord.h"
#include "ExPushScanSetting.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "mfpAppDelegate.h"
#include "mfpPushScanController.h"
#include "mfpUtil.h"

#include "ProcessServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

// The category starts at info level, so the debug line of logLaunchState appears only when logging
// rules enable it.
Q_LOGGING_CATEGORY(lcLaunch, "tessaro.launch", QtInfoMsg)

namespace {
const QString driverArg = QStringLiteral("driver:");
const QString scanArg = QStringLiteral("scantype:");
const QString eventArg = QStringLiteral("eventtype:");
const QString documentArg = QStringLiteral("documenttype:");
const QString tsrFolderArg = QStringLiteral("tsrfolder:");
const QString parentPidArg = QStringLiteral("parentPid:");
const QString tspsArg = QStringLiteral("tsps:");

// Both limits count encoded bytes, not characters: with three bytes per character, 33 characters
// make 99 bytes and pass, while 34 make 102 and are refused.
constexpr qsizetype kMaxDriverNameBytes = 99;
constexpr qsizetype kMaxScannerNameBytes = 255;

// Each bit is a separate power of two, so that several names can be combined in one value.
struct NotShowItem {
    const char* name;
    std::int32_t bit;
};

constexpr NotShowItem kNotShowItems[] = {
    { "Main", 1 },
    { "Sub", 2 },
    { "SubButton", 4 },
    { "OneClickCheckBoxToScan", 8 },
};

// What the words said; each value is absent when its word was not given.
struct LaunchWords {
    std::optional<QString> driver;
    std::optional<int> scantype;
    std::optional<int> eventtype;
    std::optional<int> documenttype;
    QString tsrFolder;   // a path, not a URL: its name may be any bytes
    std::optional<qint64> parentPid;
    QUrl tsps;
};

// Looks at the first character only, so "7x" gives 7. QChar::isDigit also accepts digits of other
// scripts, whose codes lie above '9'; the extra test refuses them, as subtracting '0' would not
// give their value.
std::optional<int> digit(const QString& value)
{
    if (value.isEmpty() || !value.at(0).isDigit() || value.at(0).unicode() > '9')
        return std::nullopt;
    return value.at(0).unicode() - '0';
}

// The text is parsed in 64 bits and compared with the range of the target type before the cast.
// For a 32-bit target 4294967297 is thus refused instead of wrapping to 1.
template <typename Number> std::optional<Number> number(const QString& value)
{
    bool ok = false;
    const qint64 parsed = value.toLongLong(&ok);
    if (!ok || parsed < std::numeric_limits<Number>::min() || parsed > std::numeric_limits<Number>::max())
        return std::nullopt;
    return static_cast<Number>(parsed);
}

// A relative path is resolved against the current directory. An empty value stays empty, so that
// decideLaunch treats the folder as not given.
QString absolutePath(const QString& value)
{
    return value.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(value).absoluteFilePath());
}

QUrl fileURL(const QString& value)
{
    if (value.isEmpty())
        return {};
    return QUrl::fromLocalFile(absolutePath(value));
}

// When a word is repeated the last one counts, and a refused number also erases an earlier good
// one: "scantype:1" followed by "scantype:x" leaves no scantype. A driver name that is too long
// leaves the earlier name in place. Words that match no prefix are ignored without a log entry.
void takeWord(const QString& word, LaunchWords* parsed)
{
    const auto refusedIfAbsent = [&word](const auto& value) {
        if (!value)
            qCWarning(lcLaunch) << "launch word refused:" << word;
    };
    if (word.startsWith(driverArg)) {
        const QString name = word.mid(driverArg.size());
        if (QFile::encodeName(name).size() <= kMaxDriverNameBytes)
            parsed->driver = name;
        else
            qCWarning(lcLaunch) << "scanner name longer than" << kMaxDriverNameBytes << "bytes refused";
    } else if (word.startsWith(scanArg)) {
        parsed->scantype = digit(word.mid(scanArg.size()));
        refusedIfAbsent(parsed->scantype);
    } else if (word.startsWith(eventArg)) {
        parsed->eventtype = number<int>(word.mid(eventArg.size()));
        refusedIfAbsent(parsed->eventtype);
    } else if (word.startsWith(documentArg)) {
        parsed->documenttype = digit(word.mid(documentArg.size()));
        refusedIfAbsent(parsed->documenttype);
    } else if (word.startsWith(tsrFolderArg)) {
        parsed->tsrFolder = absolutePath(word.mid(tsrFolderArg.size()));
    } else if (word.startsWith(parentPidArg)) {
        // Parsed as 32 bits although the field is wider, so the cast to the record's parentPid in
        // decideLaunch loses nothing.
        parsed->parentPid = number<std::int32_t>(word.mid(parentPidArg.size()));
        refusedIfAbsent(parsed->parentPid);
    } else if (word.startsWith(QLatin1Char('-'))) {
        analyzeLaunchOptions(word);
    } else if (word.startsWith(tspsArg)) {
        parsed->tsps = fileURL(word.mid(tspsArg.size()));
    }
}

// The document kind and event index of a push-scan launch.
void mapPushScanKind(int documenttype, int eventtype)
{
    // Indexed by documenttype, so the range check has to come before the lookup. An absent
    // documenttype arrives as -1 and leaves both the sheet type and the event untouched.
    static constexpr std::int32_t kSheetTypes[] = { 7, 0, 1, 5, 6, 2, 7 };
    if (documenttype < 0 || documenttype > 6)
        return;
    gMFPGlobal.pushScanSheetType = kSheetTypes[documenttype];
    // For kinds 0 and 6 the events 0 to 4 become 0, 0, 1, 2, 3. The other kinds take only 1 to 4,
    // which become 0 to 3. Any other event leaves pushScanEvent as it was.
    if (documenttype == 0 || documenttype == 6) {
        if (eventtype >= 0 && eventtype <= 4)
            gMFPGlobal.pushScanEvent = eventtype == 0 ? 0 : eventtype - 1;
    } else if (eventtype >= 1 && eventtype <= 4) {
        gMFPGlobal.pushScanEvent = eventtype - 1;
    }
}

// The first match wins: event data with a driver, then eventtype, scantype and driver together,
// then a folder, and otherwise a normal start. An empty "driver:" counts as missing, so the first
// two cases are passed over. The parent and button event are reset first because a request to a
// running instance would otherwise keep those of the previous one.
void decideLaunch(const LaunchWords& parsed, const PushScanEventData* eventData)
{
    MFPGlobalRecord& g = gMFPGlobal;
    g.parentPid = -1;
    g.buttonTaskEvent = 0;
    const bool hasDriver = parsed.driver && !parsed.driver->isEmpty();
    if (eventData && hasDriver) {
        g.scannerName = *parsed.driver;
        ExPushScanSetting::initPushScanSetting(*eventData);
        g.launchMode = LaunchMode::PushScan;
    } else if (parsed.eventtype && parsed.scantype && hasDriver) {
        g.scannerName = *parsed.driver;
        // With scantype 0 the event number is passed on unchanged; otherwise mapPushScanKind
        // translates it. For example scantype 2, documenttype 1 and eventtype 3 give colour 1,
        // sheet type 0 and event 2.
        if (*parsed.scantype == 0) {
            g.launchMode = LaunchMode::Normal;
            g.buttonTaskEvent = *parsed.eventtype;
        } else {
            g.launchMode = LaunchMode::PushScan;
            g.pushScanSettingsURL = parsed.tsps;
            g.pushScanColor = *parsed.scantype == 2 ? 1 : 0;
            mapPushScanKind(parsed.documenttype.value_or(-1), *parsed.eventtype);
        }
    } else if (!parsed.tsrFolder.isEmpty()) {
        // A refused parent does not stop the hand-over; parentPid just stays -1.
        if (parsed.parentPid) {
            // Only a live push-scan instance of ours may name itself our parent.
            if (ProcessServices::isOurProcess(*parsed.parentPid))
                g.parentPid = static_cast<std::int32_t>(*parsed.parentPid);
            else
                qCWarning(lcLaunch) << "parentPid" << *parsed.parentPid << "is no process of ours";
        }
        g.launchMode = LaunchMode::HandOver;
        g.handOverFolder = parsed.tsrFolder;
    } else {
        g.launchMode = LaunchMode::Normal;
    }
}

// Pointers are set to null and nothing they refer to is deleted, so running this beside live
// services would cut the record off from them.
void resetStartState()
{
    MFPGlobalRecord& g = gMFPGlobal;
    g.mediaMode = MediaMode::None;
    mfpAppDelegate::registered() = nullptr;
    g.processName = QFileInfo(ProcessServices::currentExecutable()).fileName();
    g.processSerialNumber = ProcessServices::currentPid();
    mfp_Util_OverwritePID_INFO(g.processSerialNumber);

    for (DirInfo* dir : { &g.workDir, &g.scanTempDir, &g.autoSaveDir, &g.picturesDir, &g.todaySaveDir })
        dir->clear();
    g.recentDir.modDate.clear();
    g.printerPrefs = nullptr;
    g.numPrinterPrefs = 0;
    g.coApplLauncher = nullptr;
    for (CardSlot* slot : { &g.cardSlot1, &g.cardSlot2 }) {
        slot->importer = nullptr;
        // The card slots start at -1, unlike the other entries, which start at 0.
        slot->entry = -1;
    }
    g.autoSaveImporter = nullptr;
    g.autoSaveEntry = 0;
    g.picturesImporter = nullptr;
    g.picturesEntry = 0;
    g.recentImporter = nullptr;
    g.recentEntry = 0;
    // Only the first eight belong to the start state.
    std::fill(g.lastSaveDirs.begin(), g.lastSaveDirs.end() - 1, QString());
    g.simpleMode = false;
    g.adfMode = 0;
    mfpPushScanController::registered() = nullptr;
    g.diskListKind = 0;
    g.immediateScan = false;
    g.pdfEditViewMode = 0;
    g.closedByUser = false;
    g.thumbnailSizeLevel = 1;
    g.openMainWindow = true;
    g.firstTime = true;
}

void logLaunchState()
{
    const MFPGlobalRecord& g = gMFPGlobal;
    // One arg call with all the values fills the places in a single pass, so a scanner name that
    // contains "%3" is not expanded itself.
    qCDebug(lcLaunch).noquote() << QStringLiteral("launchMode=%1 scannerName=\"%2\" pushScanSheetType=%3 "
                                                  "pushScanEvent=%4 buttonTaskEvent=%5")
                                       .arg(QString::number(static_cast<int>(g.launchMode)), g.scannerName,
                                           QString::number(g.pushScanSheetType), QString::number(g.pushScanEvent),
                                           QString::number(g.buttonTaskEvent));
}

void takeLaunchWords(const QStringList& words, const PushScanEventData* eventData)
{
    // Has to happen before the words are read, because "-d=" stores its name during the loop.
    // Clearing afterwards would lose that name, and not clearing would keep the one of an earlier
    // request.
    gMFPGlobal.scannerName.clear();
    if (words.isEmpty()) {
        gMFPGlobal.parentPid = -1;
        gMFPGlobal.buttonTaskEvent = 0;
        gMFPGlobal.launchMode = LaunchMode::Normal;
    } else {
        LaunchWords parsed;
        for (const QString& word : words)
            takeWord(word, &parsed);
        decideLaunch(parsed, eventData);
    }
}
} // namespace

void mfpAnalyzeArgument(const QStringList& words, const PushScanEventData* eventData)
{
    takeLaunchWords(words, eventData);
    resetStartState();
    logLaunchState();
}

void mfpAnalyzeArgumentC(const QStringList& words)
{
    // Once the core controller exists the record holds its services, folders
    // and printer records: words that arrive then change the launch fields only.
    const bool running = mfpAppDelegate::registered() != nullptr;
    // No event data comes with an open request, so it becomes a push scan only through eventtype,
    // scantype and driver.
    takeLaunchWords(words, nullptr);
    if (!running)
        resetStartState();
    logLaunchState();
}

// An option without "=" or without a value changes nothing. The whole prefix has to match, so
// "-dx=5" is ignored.
void analyzeLaunchOptions(const QString& word)
{
    const QStringList parts = word.split(QLatin1Char('='));
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return;
    const QString& value = parts.at(1);
    if (word.startsWith(QLatin1String("-d=")))
        analyzeLaunchOptionScanner(value);
    else if (word.startsWith(QLatin1String("-n=")))
        analyzeLaunchOptionNotShow(value);
    else if (word.startsWith(QLatin1String("-o=")))
        analyzeLaunchOptionViewMode(value);
    else if (word.startsWith(QLatin1String("-f=")))
        analyzeLaunchOptionCallApp(value);
}

// A refused name leaves the stored one in place. A name of 120 bytes is accepted here but refused
// after "driver:".
void analyzeLaunchOptionScanner(const QString& value)
{
    if (QFile::encodeName(value).size() > kMaxScannerNameBytes) {
        qCWarning(lcLaunch) << "scanner name longer than" << kMaxScannerNameBytes << "bytes refused";
        return;
    }
    gMFPGlobal.scannerName = value;
}

void analyzeLaunchOptionNotShow(const QString& value)
{
    // Adds to the bits already stored, so repeated options accumulate: "Main|SubButton" gives 1 +
    // 4 = 5. Unknown names are skipped, yet the field is set even if none matched, which keeps a
    // given option distinct from an absent one.
    std::int32_t bits = gMFPGlobal.notShowOption.value_or(0);
    for (const QString& item : value.split(QLatin1Char('|'))) {
        for (const auto& known : kNotShowItems) {
            if (item == QLatin1String(known.name))
                bits |= known.bit;
        }
    }
    gMFPGlobal.notShowOption = bits;
}

void analyzeLaunchOptionViewMode(const QString& value)
{
    gMFPGlobal.viewModeOption = value;
}

void analyzeLaunchOptionCallApp(const QString& value)
{
    gMFPGlobal.callingApplication = value;
    // The caller's name is stored whatever it is; only this exact spelling is also counted.
    if (value == QLatin1String("BRVX"))
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kOpenFromBRVX), 1);
}
