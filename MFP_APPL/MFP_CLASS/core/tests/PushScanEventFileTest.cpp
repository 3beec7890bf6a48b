/*
 * Follows a push-scan event from the file on disk to the words and block handed to the argument
 * parser. The tests write device files and an event file into the fixture's folders, then ask
 * GetPushScanFile for the decoded event or mfpLaunchArguments for the finished launch. An event
 * has to pass checks on age, file permissions, contents and device name before it is used; when it
 * fails, the process's own words go through unchanged. A usable event travels in one of two forms,
 * as scan codes turned into words or as a raw block beside the driver word.
 */
#include "PushScanEventFile.h"

#include "MFPGlobalRecord.h"
#include "PushScanFixture.h"
#include "mfpLaunchArgument.h"
#include "mfpMain.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace {

class PushScanEventFileTest : public PushScanFixture {
protected:
    // An event is usable only if its device name matches an installed device file, so a standard
    // device is written for each test.
    void SetUp() override
    {
        PushScanFixture::SetUp();
        writeStandardDevice();
    }
};

// secondsAgo is the age given to the event file; a negative value puts it in the future.
struct AgeCase {
    const char* name;
    int secondsAgo;
    bool found;
};

class EventFileAge : public PushScanEventFileTest, public ::testing::WithParamInterface<AgeCase> { };

// Ages 0 to 4 are accepted and 5 is already too old, so the window is five whole seconds including
// the current one. An event dated one second ahead is refused as well.
TEST_P(EventFileAge, OnlyTheLastFiveSecondsCount)
{
    const QString file = writeEvent(GetParam().secondsAgo, eventContents(plainPushScanBlock()));
    PushScanEvent event;
    ASSERT_EQ(GetPushScanFile(&event), GetParam().found);
    if (GetParam().found) {
        EXPECT_EQ(event.path, file);
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, EventFileAge,
    ::testing::Values(AgeCase { "thisSecond", 0, true }, AgeCase { "threeSecondsFourthTry", 3, true },
        AgeCase { "fourSecondsLastTry", 4, true }, AgeCase { "fiveSecondsTooOld", 5, false },
        AgeCase { "inTheFuture", -1, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushScanEventFileTest, NewestFileWins)
{
    PushScanEventData older = plainPushScanBlock();
    // Both files are inside the time window, so age alone excludes neither, and the path shows
    // which one was taken.
    older[5] = 9; // the block alone describes this one
    writeEvent(4, eventContents(older));
    const QString newer = writeEvent(1, eventContents(plainPushScanBlock()));
    PushScanEvent event;
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.path, newer);
}

// A row starts from contents that are valid and spoils one entry, so a refusal can only come from
// that entry.
struct ContentCase {
    const char* name;
    std::function<void(QVariantMap&)> change;
};

class UnusableEvent : public PushScanEventFileTest, public ::testing::WithParamInterface<ContentCase> { };

// Checks two levels: the event is not found, and the launch falls back to the process's own words,
// options included, with fromEvent false.
TEST_P(UnusableEvent, IsIgnoredAndTheArgumentsStay)
{
    QVariantMap contents = eventContents(plainPushScanBlock());
    GetParam().change(contents);
    writeEvent(1, contents);
    PushScanEvent event;
    EXPECT_FALSE(GetPushScanFile(&event));
    const QStringList processWords { QStringLiteral("/opt/Tessaro.app/bin/Tessaro"), QStringLiteral("-o=MainScan") };
    const LaunchArguments launch = mfpLaunchArguments(processWords);
    EXPECT_FALSE(launch.fromEvent);
    EXPECT_EQ(launch.words, processWords);
}

// The short block is filled with ones, so its byte 4 would pass and only the length of 30 is
// wrong. The last row is the reverse: 31 bytes are long enough, but byte 4 is 0 where 1 is
// required.
INSTANTIATE_TEST_SUITE_P(Contents, UnusableEvent,
    ::testing::Values(
        ContentCase { "otherFileID", [](QVariantMap& c) { c[QStringLiteral("FileID")] = QStringLiteral("Other"); } },
        ContentCase { "noEventData", [](QVariantMap& c) { c.remove(QStringLiteral("EventData")); } },
        ContentCase {
            "shortEventData", [](QVariantMap& c) { c[QStringLiteral("EventData")] = QByteArray(30, '\x01'); } },
        ContentCase {
            "eventDataNotData", [](QVariantMap& c) { c[QStringLiteral("EventData")] = QStringLiteral("x"); } },
        ContentCase { "noDeviceName", [](QVariantMap& c) { c.remove(QStringLiteral("DeviceName")); } },
        ContentCase {
            "unknownDevice", [](QVariantMap& c) { c[QStringLiteral("DeviceName")] = QStringLiteral("Other MFP"); } },
        ContentCase {
            "byteFourNotOne", [](QVariantMap& c) { c[QStringLiteral("EventData")] = QByteArray(31, '\0'); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushScanEventFileTest, FileThatIsNotAPropertyListIsIgnored)
{
    const QString file = writeEvent(1, eventContents(plainPushScanBlock()));
    for (const QByteArray& data : { QByteArray("not a property list"), QByteArray("\xff\xfe<plist/>") }) {
        // The file keeps the name that writeEvent gave it, so just the contents are at fault:
        // first plain text, then bytes that are not valid UTF-8.
        writeTestFile(file, data);
        PushScanEvent event;
        EXPECT_FALSE(GetPushScanFile(&event)) << data.constData();
    }
}

// Each row takes a good, fresh event and changes only how the file is stored, so the refusal must
// come from the checks on the file itself.
TEST_F(PushScanEventFileTest, FilesWeCannotTrustAreRefused)
{
    struct Row {
        const char* name;
        std::function<void(const QString& file)> spoil;
        // Marks rows whose set-up needs root; they are passed over for other users.
        bool needsRoot = false;
    };
    const Row rows[] = {
        { "groupWritable",
            [](const QString& file) {
                QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
            } },
        { "othersWritable",
            [](const QString& file) {
                QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
            } },
        { "symbolicLink",
            [this](const QString& file) {
                // The good file is moved away and a link takes its place, so the contents could
                // still be read through the link and only the link itself is the reason to refuse.
                const QString real = path(QStringLiteral("elsewhere.plist"));
                QFile::rename(file, real);
                ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(file).constData()), 0);
            } },
        { "largerThan64KiB",
            [](const QString& file) {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::ReadWrite));
                QByteArray text = out.readAll();
                // The spaces go in front of the closing tag, so the text stays a well-formed
                // property list and only its size is over the limit.
                text.replace("</plist>", QByteArray(64 * 1024, ' ') + "</plist>");
                out.resize(0);
                out.write(text);
            } },
        { "otherOwner",
            [](const QString& file) { ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 12345, 12345), 0); },
            true },
    };
    for (const Row& row : rows) {
        if (row.needsRoot && ::geteuid() != 0)
            continue; // only root can give a file away
        SCOPED_TRACE(row.name);
        // Written anew for each row, because the row before has spoiled its own copy.
        const QString file = writeEvent(1, eventContents(plainPushScanBlock()));
        row.spoil(file);
        PushScanEvent event;
        EXPECT_FALSE(GetPushScanFile(&event));
        // A file left behind would still be inside the five seconds when the next row runs. For
        // the link row this removes the link, not the file it points to.
        QFile::remove(file);
    }
}

TEST_F(PushScanEventFileTest, FirstDeviceFileInNameOrderWins)
{
    // The second name is written first on purpose: taking files in the order of creation would
    // give "tessaro:second", name order gives "tessaro:first".
    writeDevice(QStringLiteral("b-second.plist"),
        { { QStringLiteral("PLATEN"), QStringLiteral("tessaro:second") },
            { QStringLiteral("DeviceName"), QStringLiteral("Twin MFP") } });
    writeDevice(QStringLiteral("a-first.plist"),
        { { QStringLiteral("PLATEN"), QStringLiteral("tessaro:first") },
            { QStringLiteral("DeviceName"), QStringLiteral("Twin MFP") } });
    QVariantMap contents = eventContents(plainPushScanBlock());
    contents[QStringLiteral("DeviceName")] = QStringLiteral("Twin MFP");
    writeEvent(0, contents);
    PushScanEvent event;
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.dataSourceName, QStringLiteral("tessaro:first"));
}

// Two entries share one device name and differ in the Network flag, so the event's Connection
// entry has to decide between them.
TEST_F(PushScanEventFileTest, NetworkEventMatchesOnlyNetworkEntries)
{
    QVariantMap contents = eventContents(plainPushScanBlock());
    contents[QStringLiteral("Connection")] = QStringLiteral("Network");
    writeEvent(0, contents);
    PushScanEvent event;
    // At this point only the local device exists, and a network event must not fall back to it.
    EXPECT_FALSE(GetPushScanFile(&event));

    writeDevice(QStringLiteral("z-net.plist"),
        { { QStringLiteral("PLATEN"), QStringLiteral("tessaro:mfp-a4-net") },
            { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") }, { QStringLiteral("Network"), true } });
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.dataSourceName, QStringLiteral("tessaro:mfp-a4-net"));

    // And a local event never takes the network entry.
    contents.remove(QStringLiteral("Connection"));
    writeEvent(0, contents);
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.dataSourceName, QStringLiteral("tessaro:mfp-a4"));
}

TEST_F(PushScanEventFileTest, EntryWithoutDeviceNameMatchesTheDefaultSourceName)
{
    // The entry has no DeviceName to compare. It is found through its PLATEN value, which is the
    // event's device name with a fixed word in front.
    writeDevice(QStringLiteral("0-unnamed.plist"), { { QStringLiteral("PLATEN"), QStringLiteral("Morix Plain MFP") } });
    QVariantMap contents = eventContents(plainPushScanBlock());
    contents[QStringLiteral("DeviceName")] = QStringLiteral("Plain MFP");
    writeEvent(0, contents);
    PushScanEvent event;
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.dataSourceName, QStringLiteral("Morix Plain MFP"));
}

// One file lacks the PLATEN entry and one is not a property list at all. Neither may stop the scan
// of the folder, so the standard device is still listed, alone.
TEST_F(PushScanEventFileTest, DeviceFilesWithoutAPlatenNameAreSkipped)
{
    writeDevice(
        QStringLiteral("0-broken.plist"), { { QStringLiteral("DeviceName"), QStringLiteral("Virtual MFP A4") } });
    writeTestFile(bundle() + QStringLiteral("/share/Tessaro/Database/1-garbage.plist"), "garbage");
    const QList<PushScanDevice> devices = pushScanDeviceList();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].twainDSName, QStringLiteral("tessaro:mfp-a4"));
}

// bytes lists index and value of the bytes that are set; the rest of the block is zero. The three
// codes are the expected result, with -1 meaning that the event gives no code.
struct BlockCase {
    const char* name;
    std::vector<std::pair<int, std::uint8_t>> bytes;
    int scantype;
    int eventtype;
    int documenttype;
};

class EventBlock : public PushScanEventFileTest, public ::testing::WithParamInterface<BlockCase> { };

TEST_P(EventBlock, DecodesIntoLaunchCodes)
{
    // Starts from zeros so that bytes a row does not name cannot hold leftovers.
    PushScanEventData block {};
    for (const auto& [index, value] : GetParam().bytes)
        block[std::size_t(index)] = value;
    writeEvent(0, eventContents(block));
    PushScanEvent event;
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.scantype, GetParam().scantype);
    EXPECT_EQ(event.eventtype, GetParam().eventtype);
    EXPECT_EQ(event.documenttype, GetParam().documenttype);
    // The raw block is handed on unchanged, whether or not codes were taken from it.
    EXPECT_EQ(event.block, block);
}

// In the first and third rows the document type is one more than the low four bits of byte 0: 0x35
// gives 6 and 0x32 gives 3. Byte 1 passes through as 4 in the third row, while 7 in the first ends
// as 1. In the second row bytes 5 and 11 are set, and the codes stay at -1 because the block
// itself describes the scan.
INSTANTIATE_TEST_SUITE_P(Blocks, EventBlock,
    ::testing::Values(BlockCase { "plainPushScan", { { 4, 1 }, { 0, 0x35 }, { 1, 7 } }, 1, 1, 6 },
        BlockCase { "blockDescribesTheScan", { { 4, 1 }, { 5, 2 }, { 11, 3 } }, -1, -1, -1 },
        BlockCase { "codesFromByteZeroAndOne", { { 4, 1 }, { 0, 0x32 }, { 1, 4 }, { 30, 1 } }, 2, 4, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

// This device takes another path: byte 4 is left at 0, which would make the standard device's
// event unusable, yet the event is accepted. Byte 1 becomes the event code 12, scantype 0 marks a
// button task, and the block comes back all zero.
TEST_F(PushScanEventFileTest, ButtonOnlyDeviceGivesATaskEventAndNoBlock)
{
    writeDevice(QStringLiteral("0-kyto.plist"),
        { { QStringLiteral("PLATEN"), QStringLiteral("Dravello Kyto 2") },
            { QStringLiteral("DeviceName"), QStringLiteral("Kyto") } });
    PushScanEventData block {};
    block[1] = 12;
    QVariantMap contents = eventContents(block);
    contents[QStringLiteral("DeviceName")] = QStringLiteral("Kyto");
    writeEvent(0, contents);
    PushScanEvent event;
    ASSERT_TRUE(GetPushScanFile(&event));
    EXPECT_EQ(event.scantype, 0);
    EXPECT_EQ(event.eventtype, 12);
    EXPECT_EQ(event.documenttype, 0);
    EXPECT_EQ(event.block, PushScanEventData {});
}

// With codes available the event becomes words in a fixed order after the program path, ending
// with the path of the event file, and no block is passed along.
TEST_F(PushScanEventFileTest, EventBecomesLaunchWords)
{
    const QString file = writeEvent(2, eventContents(plainPushScanBlock()));
    const LaunchArguments launch = mfpLaunchArguments({ QStringLiteral("/app/bin/Tessaro") });
    EXPECT_TRUE(launch.fromEvent);
    EXPECT_FALSE(launch.block.has_value());
    EXPECT_EQ(launch.words,
        (QStringList { QStringLiteral("/app/bin/Tessaro"), QStringLiteral("driver:tessaro:mfp-a4"),
            QStringLiteral("scantype:1"), QStringLiteral("eventtype:1"), QStringLiteral("documenttype:6"),
            QStringLiteral("tsps:") + file }));
}

TEST_F(PushScanEventFileTest, BlockAloneTravelsWithTheDriverWord)
{
    PushScanEventData block = plainPushScanBlock();
    // A byte set here makes the block describe the scan itself, so there are no codes to turn into
    // words.
    block[5] = 1;
    block[12] = 4;
    writeEvent(0, eventContents(block));
    const LaunchArguments launch = mfpLaunchArguments({ QStringLiteral("/app/bin/Tessaro") });
    EXPECT_EQ(
        launch.words, (QStringList { QStringLiteral("/app/bin/Tessaro"), QStringLiteral("driver:tessaro:mfp-a4") }));
    // The words name only the scanner, so the settings would be lost if the block did not come
    // with them.
    ASSERT_TRUE(launch.block.has_value());
    EXPECT_EQ(*launch.block, block);
}

// The event file is fresh and valid, so it would be used if the folder word did not take
// precedence over it.
TEST_F(PushScanEventFileTest, HandOverFolderWinsOverAnEventFile)
{
    writeEvent(1, eventContents(plainPushScanBlock()));
    const QString folder = path(QStringLiteral("scans"));
    const QStringList processWords { QStringLiteral("/app/bin/Tessaro"), QStringLiteral("tsrfolder:") + folder };
    const LaunchArguments launch = mfpLaunchArguments(processWords);
    EXPECT_FALSE(launch.fromEvent);
    // The pointer leads into launch, which must stay alive for the call; null says that there is
    // no block.
    mfpAnalyzeArgument(launch.words, launch.block ? &*launch.block : nullptr);
    EXPECT_EQ(gMFPGlobal.launchMode, LaunchMode::HandOver);
    EXPECT_EQ(gMFPGlobal.handOverFolder, folder);

    // "tsrfolder:" without a folder does not count.
    EXPECT_TRUE(mfpLaunchArguments({ QStringLiteral("/app/bin/Tessaro"), QStringLiteral("tsrfolder:") }).fromEvent);
}

} // namespace
