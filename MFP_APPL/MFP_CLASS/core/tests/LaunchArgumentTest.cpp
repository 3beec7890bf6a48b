/*
 * Feeds lists of launch words to the argument parser and checks what it leaves in the shared
 * record gMFPGlobal. The two table-driven suites follow one pattern: a row gives the words, the
 * parser runs, and the row's check function reads the record. The other tests cover what a plain
 * word list cannot show: raw bytes from argv, an event block passed beside the words, the usage
 * count and process ids that a parse stores, and the start state it resets or keeps. Where a test
 * must tell a field left alone from a field set, it fills the field before the parse.
 */
#include "mfpLaunchArgument.h"

#include "ApplicationBus.h"
#include "ExPushScanSetting.h"
#include "FileOps.h"
#include "mfpMain.h"
#include "MFPGlobalRecord.h"
#include "PushScanFixture.h"
#include "mfpUtil.h"

#include "PropertyList.h"
#include "ProcessServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class LaunchArgumentTest : public PushScanFixture { };

// One row holds the words that follow the program path and a check that receives the record after
// the parse. The name becomes the suffix of the test's name, so it must be unique in the table and
// made of letters, digits and underscores.
struct WordsCase {
    const char* name;
    QStringList words;
    std::function<void(const MFPGlobalRecord&)> check;
};

class LaunchWordsCase : public LaunchArgumentTest, public ::testing::WithParamInterface<WordsCase> { };

// No row expects 42 as the translation of a documenttype, so finding 42 afterwards means the
// parser did not write the sheet type at all.
TEST_P(LaunchWordsCase, SetTheLaunchFields)
{
    // Values a parse must not touch unless its words say so.
    gMFPGlobal.pushScanSheetType = 42;
    gMFPGlobal.pushScanEvent = 3;
    mfpAnalyzeArgumentC(QStringList { QStringLiteral("/app/bin/Tessaro") } + GetParam().words);
    GetParam().check(gMFPGlobal);
}

const QString kProgram = QStringLiteral("/app/bin/Tessaro");

// Builds the complete set of push-scan words. The codes are passed as text so that a row can also
// give values outside the known range.
QStringList pushScan(const char* scantype, const char* eventtype, const char* documenttype)
{
    // The scanner name contains a colon itself, so only the first colon of a word may end its key:
    // this one has to yield "tessaro:mfp-a4".
    return { QStringLiteral("driver:tessaro:mfp-a4"), QStringLiteral("scantype:") + QLatin1String(scantype),
        QStringLiteral("eventtype:") + QLatin1String(eventtype),
        QStringLiteral("documenttype:") + QLatin1String(documenttype), QStringLiteral("tsps:/run/TSPS.1.plist") };
}

// The parser translates the codes instead of storing them. In these rows scantype 1 and 2 give
// colour 0 and 1, eventtype 1, 2 and 4 give event 0, 1 and 3, and documenttype 0, 1, 3, 5 and 6
// give sheet type 7, 0, 5, 2 and 7.
INSTANTIATE_TEST_SUITE_P(Words, LaunchWordsCase,
    ::testing::Values(WordsCase { "noWordsIsNormal", {},
                          [](const MFPGlobalRecord& g) {
                              EXPECT_EQ(g.launchMode, LaunchMode::Normal);
                              // -1 is the value for "no parent process"; the hand-over rows below
                              // rely on it too.
                              EXPECT_EQ(g.parentPid, -1);
                              EXPECT_TRUE(g.scannerName.isEmpty());
                          } },
        WordsCase { "pushScan", pushScan("1", "2", "3"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::PushScan);
                EXPECT_EQ(g.scannerName, QStringLiteral("tessaro:mfp-a4"));
                // documenttype 3 becomes 5, and on the next line eventtype 2 becomes 1, so a
                // parser that stored the raw numbers would fail on both.
                EXPECT_EQ(g.pushScanSheetType, 5);
                EXPECT_EQ(g.pushScanEvent, 1);
                EXPECT_EQ(g.pushScanColor, 0);
                // The tsps word carries a plain path, while the record keeps it as a file URL.
                EXPECT_EQ(g.pushScanSettingsURL, QUrl::fromLocalFile(QStringLiteral("/run/TSPS.1.plist")));
                // Words alone do not create the shared settings object, even when they name a
                // settings file; it takes an event block, as
                // EventBlockWithScannerNameDecodesTheSettings shows.
                EXPECT_EQ(ExPushScanSetting::getSharedObject(), nullptr);
            } },
        WordsCase { "scantypeTwoIsColour", pushScan("2", "1", "1"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.pushScanColor, 1);
                EXPECT_EQ(g.pushScanSheetType, 0);
                EXPECT_EQ(g.pushScanEvent, 0);
            } },
        WordsCase { "documentSixMapsEventZero", pushScan("1", "0", "6"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.pushScanSheetType, 7);
                // eventtype 0 ends up as event 0, the same as eventtype 1, and not as -1.
                EXPECT_EQ(g.pushScanEvent, 0);
            } },
        WordsCase { "documentZeroEventFour", pushScan("1", "4", "0"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.pushScanSheetType, 7);
                EXPECT_EQ(g.pushScanEvent, 3);
            } },
        WordsCase { "documentFiveIsSheetTwo", pushScan("1", "4", "5"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.pushScanSheetType, 2);
                EXPECT_EQ(g.pushScanEvent, 3);
            } },
        WordsCase { "eventOutOfRangeKeepsTheEvent", pushScan("1", "5", "1"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.pushScanSheetType, 0);
                // eventtype 5 has no translation, so the 3 set before the parse stays, where
                // simply subtracting one would have given 4. The sheet type is still taken from
                // documenttype 1.
                EXPECT_EQ(g.pushScanEvent, 3);
            } },
        WordsCase { "documentNineChangesNeither", pushScan("1", "2", "9"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::PushScan);
                EXPECT_EQ(g.pushScanSheetType, 42);
                // eventtype 2 would normally give 1. An unknown documenttype holds back the event
                // as well as the sheet type, yet the launch still counts as a push scan.
                EXPECT_EQ(g.pushScanEvent, 3);
            } },
        WordsCase { "scantypeZeroIsAButtonTask", pushScan("0", "17", "0"),
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::Normal);
                // With scantype 0 the words describe a button task: eventtype is stored as it is,
                // 17, with no range of 1 to 4 and no subtraction, and the launch mode stays
                // normal.
                EXPECT_EQ(g.buttonTaskEvent, 17);
                EXPECT_EQ(g.scannerName, QStringLiteral("tessaro:mfp-a4"));
                // documenttype 0 would give sheet type 7 in a push scan; for a button task the
                // field is not written.
                EXPECT_EQ(g.pushScanSheetType, 42);
            } },
        WordsCase { "withoutScannerNoPushScan",
            { QStringLiteral("scantype:1"), QStringLiteral("eventtype:1"), QStringLiteral("documenttype:1") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.launchMode, LaunchMode::Normal); } },
        WordsCase { "overlongScannerNameIsRefused",
            { QStringLiteral("driver:") + QString(100, QLatin1Char('s')), QStringLiteral("scantype:1"),
                QStringLiteral("eventtype:1") },
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::Normal);
                // A name of 100 characters is dropped whole, not cut to fit. Without a scanner
                // name the scantype word that follows cannot make this a push scan, so the mode is
                // normal too.
                EXPECT_TRUE(g.scannerName.isEmpty());
            } },
        WordsCase { "laterWordWins",
            { QStringLiteral("driver:first"), QStringLiteral("driver:second"), QStringLiteral("scantype:0"),
                QStringLiteral("eventtype:x"), QStringLiteral("eventtype:3") },
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.scannerName, QStringLiteral("second"));
                // "eventtype:x" is not a number, and it does not keep the later "eventtype:3" from
                // being used.
                EXPECT_EQ(g.buttonTaskEvent, 3);
            } },
        WordsCase { "handOverFolder", { QStringLiteral("tsrfolder:/home/u/Pictures/Scans") },
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::HandOver);
                EXPECT_EQ(g.handOverFolder, QStringLiteral("/home/u/Pictures/Scans"));
                EXPECT_EQ(g.parentPid, -1);
            } },
        WordsCase { "handOverFromOurPushScanInstance",
            { QStringLiteral("tsrfolder:/tmp"),
                QStringLiteral("parentPid:") + QString::number(ProcessServices::currentPid()) },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.parentPid, ProcessServices::currentPid()); } },
        WordsCase { "parentThatIsNoProcessOfOursIsRefused",
            { QStringLiteral("tsrfolder:/tmp"), QStringLiteral("parentPid:1") },
            [](const MFPGlobalRecord& g) {
                EXPECT_EQ(g.launchMode, LaunchMode::HandOver);
                // Process 1 is refused as the parent, but only that word is lost: the folder still
                // makes this a hand-over. The row above shows the accepted case, with the test's
                // own process id.
                EXPECT_EQ(g.parentPid, -1);
            } },
        WordsCase { "emptyHandOverFolderIsNormal", { QStringLiteral("tsrfolder:") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.launchMode, LaunchMode::Normal); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-over folder whose name is not UTF-8 is the folder given, byte for
// byte, from the process's words to the check that lets it be opened.
TEST_F(LaunchArgumentTest, HandOverFolderWhoseNameIsNotUtf8KeepsItsBytes)
{
    const QString scans = path(QStringLiteral("scans"));
    ASSERT_TRUE(QDir().mkpath(scans));
    // The bytes FF and FE never occur in valid UTF-8, so a lossy conversion to QString anywhere on
    // the way would change the name. The canonical path is used so that no symbolic link remains
    // in the part above the folder.
    const QByteArray folder = FileOps::nativePath(QFileInfo(scans).canonicalFilePath()) + "/kestrel_\xFF\xFE";
    // Creating the folder from the raw bytes keeps the set-up independent of the conversion being
    // tested.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray word = "tsrfolder:" + folder;
    // The array only points into word, so word has to live until the parse is done.
    const char* const argv[] = { "/app/bin/Tessaro", word.constData() };
    mfpAnalyzeArgumentC(launchWordsFromArgv(2, argv));
    EXPECT_EQ(gMFPGlobal.launchMode, LaunchMode::HandOver);
    // The comparison is made on bytes, because two QStrings that had both lost the same bytes
    // would still compare equal.
    EXPECT_EQ(FileOps::nativePath(gMFPGlobal.handOverFolder), folder);
    // An empty string is the answer for a folder that is accepted.
    EXPECT_EQ(handOverFolderCheck(gMFPGlobal.handOverFolder), QString());
    ::rmdir(folder.constData());
}

struct OptionCase {
    const char* name;
    QStringList words;
    std::function<void(const MFPGlobalRecord&)> check;
};

class LaunchOption : public LaunchArgumentTest, public ::testing::WithParamInterface<OptionCase> { };

// The rows here use the dash options, which take their value after an equals sign, unlike the
// colon words above.
TEST_P(LaunchOption, SetsItsField)
{
    mfpAnalyzeArgumentC(QStringList { kProgram } + GetParam().words);
    GetParam().check(gMFPGlobal);
}

// The items of -n are bits in one number: Main and SubButton give 5 (4 + 1), Sub and
// OneClickCheckBoxToScan give 10 (8 + 2). A second -n adds its bits to those of the first, and an
// unknown item such as Foo adds none. "-n=" leaves the optional empty while "-n=Foo" stores 0, so
// an option that was not given stays distinct from one that named nothing known.
INSTANTIATE_TEST_SUITE_P(Options, LaunchOption,
    ::testing::Values(OptionCase { "notShowItemsAddUp", { QStringLiteral("-n=Main|SubButton") },
                          [](const MFPGlobalRecord& g) { EXPECT_EQ(g.notShowOption, 5); } },
        OptionCase { "notShowWithoutValueIsIgnored", { QStringLiteral("-n=") },
            [](const MFPGlobalRecord& g) { EXPECT_FALSE(g.notShowOption.has_value()); } },
        OptionCase { "notShowKeepsEarlierBits",
            { QStringLiteral("-n=Sub"), QStringLiteral("-n=OneClickCheckBoxToScan|Foo") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.notShowOption, 10); } },
        OptionCase { "notShowUnknownItemKeepsZero", { QStringLiteral("-n=Foo") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.notShowOption, 0); } },
        OptionCase { "scannerOption", { QStringLiteral("-d=tessaro:mfp-net") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.scannerName, QStringLiteral("tessaro:mfp-net")); } },
        OptionCase { "overlongScannerOptionIsRefused", { QStringLiteral("-d=") + QString(256, QLatin1Char('s')) },
            [](const MFPGlobalRecord& g) { EXPECT_TRUE(g.scannerName.isEmpty()); } },
        OptionCase { "optionWithoutEqualsIsIgnored", { QStringLiteral("-d"), QStringLiteral("-platform") },
            [](const MFPGlobalRecord& g) { EXPECT_TRUE(g.scannerName.isEmpty()); } },
        OptionCase { "viewMode", { QStringLiteral("-o=SubScanFilm") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.viewModeOption, QStringLiteral("SubScanFilm")); } },
        OptionCase { "callingApplication", { QStringLiteral("-f=Other") },
            [](const MFPGlobalRecord& g) { EXPECT_EQ(g.callingApplication, QStringLiteral("Other")); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchArgumentTest, LauncherStartIsCounted)
{
    mfpAnalyzeArgumentC({ kProgram, QStringLiteral("-f=BRVX") });
    EXPECT_EQ(gMFPGlobal.callingApplication, QStringLiteral("BRVX"));
    // Besides setting the field, this value of -f makes the parser write a usage count under the
    // home folder; the file is read back to see it.
    const auto counts = PropertyList::readFile(home() + QStringLiteral("/.cache/Tessaro/org.tessaro.Tessaro4.plist"));
    ASSERT_TRUE(counts.has_value());
    const QVariantMap last = counts->toList().constLast().toMap();
    // The entry's id is "OpenFrom" followed by the value given to -f.
    EXPECT_EQ(last.value(QStringLiteral("ALMID")).toString(), QStringLiteral("OpenFromBRVX"));
    EXPECT_EQ(last.value(QStringLiteral("ALMCount")).toLongLong(), 1);
}

TEST_F(LaunchArgumentTest, EventBlockWithScannerNameDecodesTheSettings)
{
    PushScanEventData block = plainPushScanBlock();
    // Byte 5 holds the scan event and comes back unchanged as 2; it is not lowered by one the way
    // an eventtype word is.
    block[5] = 2;
    mfpAnalyzeArgument({ kProgram, QStringLiteral("driver:tessaro:mfp-a4") }, &block);
    EXPECT_EQ(gMFPGlobal.launchMode, LaunchMode::PushScan);
    ASSERT_NE(ExPushScanSetting::getSharedObject(), nullptr);
    EXPECT_EQ(ExPushScanSetting::getSharedObject()->getScanEvent(), 2);
}

TEST_F(LaunchArgumentTest, EventBlockWithoutScannerNameIsANormalLaunch)
{
    const PushScanEventData block = plainPushScanBlock();
    // A driver word with nothing after the colon gives no scanner name, and then the block is not
    // decoded although it was passed.
    mfpAnalyzeArgument({ kProgram, QStringLiteral("driver:") }, &block);
    EXPECT_EQ(gMFPGlobal.launchMode, LaunchMode::Normal);
    EXPECT_EQ(ExPushScanSetting::getSharedObject(), nullptr);
}

TEST_F(LaunchArgumentTest, ParseResetsTheStartStateAndRecordsTheProcess)
{
    MFPGlobalRecord& g = gMFPGlobal;
    g.mediaMode = MediaMode::Film;
    g.simpleMode = true;
    g.thumbnailSizeLevel = 4;
    g.closedByUser = true;
    // The whole array is filled so that the checks below can show which slots a parse clears and
    // which it leaves.
    g.lastSaveDirs.fill(QStringLiteral("/old"));
    g.lineCacheDir = DirInfo::forFolder(root());
    g.recentDir = DirInfo::forFolder(root());
    g.autoSaveDir = DirInfo::forFolder(root());

    mfpAnalyzeArgumentC({ kProgram });

    EXPECT_EQ(g.mediaMode, MediaMode::None);
    EXPECT_FALSE(g.simpleMode);
    EXPECT_EQ(g.thumbnailSizeLevel, 1);
    EXPECT_FALSE(g.closedByUser);
    EXPECT_TRUE(g.openMainWindow);
    EXPECT_TRUE(g.firstTime);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(g.lastSaveDirs[i].isEmpty()) << i;
    // The start state covers only slots 0 to 7; whatever slot 8 holds must survive a parse.
    EXPECT_EQ(g.lastSaveDirs[8], QStringLiteral("/old"));
    EXPECT_FALSE(g.autoSaveDir.ok);
    EXPECT_TRUE(g.autoSaveDir.pathNSStr.isEmpty());
    EXPECT_TRUE(g.lineCacheDir.ok); // not part of the start state
    EXPECT_EQ(g.recentDir.pathNSStr, root()); // only its date is cleared
    EXPECT_TRUE(g.recentDir.modDate.isEmpty());
    EXPECT_EQ(g.processSerialNumber, ProcessServices::currentPid());

    // The parse also stores the process id outside the record, with one slot for a normal instance
    // and another for a push-scan instance. A normal launch fills only the first.
    PID_INFO info;
    ASSERT_EQ(mfp_Util_ReadPID_INFO(&info), kNoErr);
    EXPECT_EQ(info.normalPid, ProcessServices::currentPid());
    EXPECT_EQ(info.pushScanPid, 0);
}

TEST_F(LaunchArgumentTest, PushScanInstanceRecordsItselfInTheSecondSlot)
{
    mfpAnalyzeArgumentC(QStringList { kProgram } + pushScan("1", "1", "6"));
    PID_INFO info;
    ASSERT_EQ(mfp_Util_ReadPID_INFO(&info), kNoErr);
    // A push-scan launch must not claim the normal slot, since the two kinds of instance are told
    // apart by the slot that holds their id.
    EXPECT_EQ(info.normalPid, 0);
    EXPECT_EQ(info.pushScanPid, ProcessServices::currentPid());
}

} // namespace
