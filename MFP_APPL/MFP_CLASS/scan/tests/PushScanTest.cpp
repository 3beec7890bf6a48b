// The push scan's own rules around the scan engine: which record and feeder
// an event chooses, when the run refuses to start, how the hand-over's answer
// (or its absence) ends the run, how a normal instance is started on the
// folder, and how the receiving instance answers.

#include "HandOverBus.h"
#include "TestPaths.h"
#include "PicViewNeighbours.h"
#include "PushScanReceiver.h"
#include "mfpLaunchAPPController.h"
#include "mfpPushScanController.h"

#include "CoreAccess.h"
#include "ModelDescription.h"
#include "SaneDeviceDescription.h"
#include "ExPushScanSetting.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoNames.h"
#include "ScanCodes.h"
#include "TerminateApplication.h"

#include "CPlatenry.h"
#include "Clock.h"
#include "FileOps.h"
#include "PlatformPaths.h"
#include "ProcessServices.h"
#include "RecordingProcessLauncher.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace {

// ---- Creators of co-applications -------------------------------------------

struct CreatorCase {
    // Goes into the generated test name through the name lambda, so each row needs a unique name
    // made of letters and digits alone; gtest refuses blanks, dashes and duplicates.
    const char* name;
    const char* creator;
    std::int32_t launcherPurpose;   // what the launcher says of an unknown creator
    // An empty optional means that neither the creator nor the launcher's purpose leads to a
    // control type, which is a valid answer here and not an error.
    std::optional<AppControlType> type;
};

class CreatorsToControlTypes : public ::testing::TestWithParam<CreatorCase> { };

TEST_P(CreatorsToControlTypes, FollowTheKnownCreatorsThenTheLaunchersPurpose)
{
    const CreatorCase row = GetParam();
    // The optional is compared as a whole, so a row that expects std::nullopt fails when any type
    // at all comes back.
    EXPECT_EQ(mfpLaunchAPPController::controlTypeForCreator(fourcc(row.creator), row.launcherPurpose), row.type);
}

// The rows with a known creator pass purpose 0, so their result can only come from the creator.
// 'ARCW' with purpose 1 shows that the creator wins: 'VRNQ' with the same 1 gives AlbumPrint. The
// 'VRNQ' rows walk the purposes 1 to 4 and the values on both sides of them, 0 and 5, which give
// no type.
INSTANTIATE_TEST_SUITE_P(LaunchApp, CreatorsToControlTypes,
    ::testing::Values(
        CreatorCase {"pymkIsOcr", "PYMK", 0, AppControlType::Ocr},
        CreatorCase {"textIsOcr", "TEXT", 0, AppControlType::Ocr},
        CreatorCase {"mbdsIsOcr", "mBdS", 0, AppControlType::Ocr},
        CreatorCase {"arcwIsEditing", "ARCW", 0, AppControlType::Edit},
        CreatorCase {"zediIsLabelPrinting", "ZEDI", 0, AppControlType::LabelPrint},
        CreatorCase {"ourselvesTakeThePages", "mfpA", 0, AppControlType::PushScanPages},
        CreatorCase {"knownCreatorIgnoresTheLauncher", "ARCW", 1, AppControlType::Edit},
        CreatorCase {"otherWithPhotoPrinting", "VRNQ", 1, AppControlType::AlbumPrint},
        CreatorCase {"otherWithLabelPrinting", "VRNQ", 2, AppControlType::LabelPrint},
        CreatorCase {"otherWithEditing", "VRNQ", 3, AppControlType::Edit},
        CreatorCase {"otherWithOcr", "VRNQ", 4, AppControlType::Ocr},
        CreatorCase {"otherWithoutPurpose", "VRNQ", 0, std::nullopt},
        CreatorCase {"otherBeyondThePurposes", "VRNQ", 5, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A shipped model's application entry sits at the index of its purpose; a
// creator the engine sends by its fixed table must land on that same purpose,
// or the scanner's buttons open the wrong program.
TEST(ShippedModels, EveryListedCreatorServesThePurposeOfItsEntry)
{
    // The callback hands the model a fixed list of three devices, so the result does not depend on
    // what is connected to the machine that runs the test.
    ModelDescription model([] {
        return QList<SaneDeviceDescription> {{QStringLiteral("tessaro:mfp-a4")}, {QStringLiteral("tessaro:net-office")},
                                             {QStringLiteral("test:0")}};
    });
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    for (const char* printerName : {"Tessaro Virtual MFP A4", "Tessaro Network MFP (Office)", "SANE Test Scanner 0"}) {
        SCOPED_TRACE(printerName);
        Str255 printer;
        ASSERT_TRUE(printer.assign(QString::fromLatin1(printerName)));
        // The printer name selects the model's database, so this must come before the application
        // list and the launch lists are read.
        ASSERT_EQ(model.setDatabaseByPrinterName(printer, Str255 {}), kNoErr);
        // The index of an entry is its purpose. The checks below look at the slots 1 to 4 and
        // leave slot 0 and the ones above 4 alone.
        std::array<ModelApplication, 9> entries;
        ASSERT_EQ(model.getApplicationListFromDBFile(Str255 {}, printer, &entries), kNoErr);
        for (std::int32_t purpose = 1; purpose <= 4; ++purpose) {
            // A creator of 0 marks a slot without an application, so it is passed over; a model
            // need not fill every purpose.
            const FourCharCode creator = entries[purpose].creator;
            if (creator == 0)
                continue;
            // Two ways must lead to one type: through the creator and through the purpose alone.
            // 'ARCW', for example, gives Edit even when purpose 1 comes with it, so an entry with
            // that creator passes only at an index whose own purpose is Edit.
            EXPECT_EQ(mfpLaunchAPPController::controlTypeForCreator(creator, purpose),
                      mfpLaunchAPPController::controlTypeForPurpose(purpose))
                << "entry " << purpose << " " << fourccText(creator).toStdString();
        }
        // The scan-settings dialog names the 'ZEDI' application in its
        // question about several originals on the glass.
        const auto labelPrint = std::find_if(entries.begin() + 1, entries.begin() + 5,
                                             [](const ModelApplication& e) { return e.creator == fourcc("ZEDI"); });
        // begin() + 5 is one past slot 4 and was also the end of the search, so it is the "not
        // found" value here; comparing with entries.end() would let a miss through and the next
        // lines would read slot 5.
        ASSERT_NE(labelPrint, entries.begin() + 5) << "no entry has the creator 'ZEDI'";
        EXPECT_FALSE(labelPrint->displayName.isEmpty());
        EXPECT_FALSE(labelPrint->fileName.isEmpty());
        // A failed ASSERT returns from this lambda only, so the remaining jobs and push-scan
        // operations of the model are still checked. The `where` text tells which of the lists
        // held the creator without an entry.
        const auto checkListed = [&](std::span<const FourCharCode> creators, const std::string& where) {
            for (const FourCharCode creator : creators) {
                // 'mfpA' is this application itself, which takes the pages without an outside
                // program, so no entry has to name it.
                if (creator == fourcc("mfpA"))
                    continue;
                const auto entry = std::find_if(entries.begin() + 1, entries.begin() + 5,
                                                [&](const ModelApplication& e) { return e.creator == creator; });
                ASSERT_NE(entry, entries.begin() + 5)
                    << where << " offers " << fourccText(creator).toStdString() << ", which no entry names";
            }
        };
        // The buffer is shared by the calls below and not cleared between them. Only the first
        // `count` values belong to the latest call, so each check gets a span cut to that length.
        std::array<FourCharCode, 16> buffer {};
        for (std::int32_t kind = 0; kind <= 12; ++kind) {
            // The count is tested before the cast to size_t: zero means nothing to check, and a
            // negative value would turn into a huge length.
            const int count = model.getOneClickLaunchApps(buffer, kind);
            if (count > 0)
                checkListed(std::span(buffer).first(static_cast<std::size_t>(count)), "one-click job " + std::to_string(kind));
        }
        // Runs through 3 types and 13 operations, 39 pairs, so a pair that offers nothing simply
        // adds no check. A failure is reported in the form "push scan 1/3", type first.
        for (std::int32_t type = 0; type <= 2; ++type) {
            for (std::int32_t operation = 0; operation <= 12; ++operation) {
                const int count = model.getPushScanLaunchApps(buffer, type, operation);
                if (count > 0)
                    checkListed(std::span(buffer).first(static_cast<std::size_t>(count)),
                                "push scan " + std::to_string(type) + "/" + std::to_string(operation));
            }
        }
    }
}

// ---- The push-scan controller ------------------------------------------------

// The core as the controller sees it: one printer record, or none.
class OneRecordCore final : public CoreAccess {
public:
    // Gives the same default record whatever device name is asked for. Without a record it returns
    // false and leaves *pref as it was, so a caller must look at the result before it uses the
    // preferences.
    bool mGetPushScanPrefByDSName(PushScanPref* pref, const Str255&) override
    {
        if (!hasRecord)
            return false;
        *pref = PushScanPref {};
        return true;
    }
    bool hasRecord = true;
};

// The using-declaration makes mSetEnableTermForTSR callable from the tests, which then play the
// part of the job that reports its end.
class PushController final : public mfpPushScanController {
public:
    explicit PushController(CoreAccess* core) : mfpPushScanController(core, nullptr) {}
    using mfpPushScanController::mSetEnableTermForTSR;
};

// Puts a push-scan start in place: a clock moved by hand, scripted alerts, a fresh global record
// and no launch settings. The record and the settings are shared by the whole process, so they are
// reset on the way in and on the way out; a test that changes them does not disturb the next one.
class PushScan : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Timers now run only when a test calls clock.advance(), so a wait of 30 seconds takes no
        // real time and can be checked to the millisecond.
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        gMFPGlobal = MFPGlobalRecord {};
        gMFPGlobal.launchMode = LaunchMode::PushScan;
        gMFPGlobal.scannerName = QStringLiteral("tessaro:mfp-a4");
        ExPushScanSetting::setSharedForTest(nullptr);
    }
    void TearDown() override
    {
        ExPushScanSetting::setSharedForTest(nullptr);
        gMFPGlobal = MFPGlobalRecord {};
        TempHome::TearDown();
    }

    ManualClock clock {QDateTime(QDate(2026, 3, 2), QTime(14, 30, 15))};
    ScriptedAlerts* alerts = nullptr;
    OneRecordCore core;
};

TEST_F(PushScan, UnusableEventOrMissingRecordEndsTheRunWithAMessage)
{
    struct Row {
        const char* name;
        std::int32_t event;
        bool hasRecord;
    };
    // Each row breaks one thing. Events 16 and -1 come with a printer record, so only the event
    // can stop them; event 0 comes without a record, so only the missing record can.
    for (const Row row : {Row {"eventBeyondTheRecords", 16, true}, Row {"unknownDeviceEvent", -1, true},
                          Row {"noPrinterRecord", 0, false}}) {
        SCOPED_TRACE(row.name);
        core.hasRecord = row.hasRecord;
        gMFPGlobal.pushScanEvent = row.event;
        PushController controller(&core);
        // The answer is queued before the launch because the alert is raised inside mLanchVexlor,
        // which needs it at once.
        alerts->expect(QStringLiteral("IDS_ERROR1_MSG_3"));
        controller.mLanchVexlor();
        EXPECT_TRUE(controller.mGetEnableTerm());
        EXPECT_EQ(controller.getNumScanedFiles(), 0);
    }
}

TEST_F(PushScan, DeviceEventWithoutARecordIndexEndsTheRun)
{
    // The device's block names no known event: the launch data give -1.
    std::array<std::uint8_t, 31> block {};
    block[5] = 9;
    ExPushScanSetting::initPushScanSetting(block);
    PushController controller(&core);
    alerts->expect(QStringLiteral("IDS_ERROR1_MSG_3"));
    controller.mLanchVexlor();
    // The test never sets the event itself and reads it only after the launch; -1 is the value
    // that the "unknownDeviceEvent" row above sets by hand, and it ends in the same message.
    EXPECT_EQ(gMFPGlobal.pushScanEvent, -1);
    EXPECT_TRUE(controller.mGetEnableTerm());
}

struct FeederCase {
    const char* name;
    std::int32_t sheetType;
    int launchDocument;   // -2: no launch data; else the block's byte 8
    std::int32_t feederType;
};

// WithParamInterface adds the parameter without a second test base, because PushScan already
// brings one through TempHome.
class FeederTypes : public PushScan, public ::testing::WithParamInterface<FeederCase> { };

TEST_P(FeederTypes, FollowTheSheetType)
{
    const FeederCase row = GetParam();
    gMFPGlobal.pushScanSheetType = row.sheetType;
    // With launch data, the sheet type derived from the device's block replaces the row's own
    // value, so these rows go the same way as a real start from the device.
    if (row.launchDocument != -2) {
        std::array<std::uint8_t, 31> block {};
        block[6] = 1;   // document
        block[8] = static_cast<std::uint8_t>(row.launchDocument);
        ExPushScanSetting::initPushScanSetting(block);
        gMFPGlobal.pushScanSheetType = ExPushScanSetting::getSharedObject()->getSheetType();
    }
    PushController controller(&core);
    controller.mDetectFeederType();
    EXPECT_EQ(controller.mGetFeederType(), row.feederType);
}

// The results are 0 for the platen, 1 for the feeder, 2 for film and 3 for automatic scan. Sheet
// type 0 alone gives 0; the same type with byte 8 set to 2 gives 1, and with byte 8 set to 1 it
// gives 0 again, so for documents the device's block decides.
INSTANTIATE_TEST_SUITE_P(PushScan, FeederTypes,
    ::testing::Values(FeederCase {"documentIsThePlaten", 0, -2, 0},
                      FeederCase {"documentOnTheDevicesFeeder", 0, 2, 1},
                      FeederCase {"documentOnTheDevicesPlaten", 0, 1, 0}, FeederCase {"photo", 1, -2, 0},
                      FeederCase {"film", 2, -2, 2}, FeederCase {"refinedFilm", 4, -2, 2},
                      FeederCase {"feeder", 5, -2, 1}, FeederCase {"duplexFeeder", 6, -2, 1},
                      FeederCase {"autoScan", 7, -2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushScan, CounterAndPageFolderNames)
{
    struct Row {
        std::int32_t sheetType;
        ScanActionType action;
        const char* counter;
    };
    // Sheet type 3 has its own counter, even for a mail. Sheet type 7 changes the counter for a
    // save only: with Save it gives the automatic-scan counter, with LaunchApp the plain
    // application counter.
    for (const Row row : {Row {3, ScanActionType::Mail, PCInfo::kPushScanMFPFilm},
                          Row {7, ScanActionType::Save, PCInfo::kPushScanMFPSaveAutoScan},
                          Row {0, ScanActionType::Save, PCInfo::kPushScanMFPSave},
                          Row {0, ScanActionType::Mail, PCInfo::kPushScanMFPMail},
                          Row {7, ScanActionType::LaunchApp, PCInfo::kPushScanMFPApp}})
        EXPECT_STREQ(mfpPushScanController::counterName(row.sheetType, row.action), row.counter) << row.sheetType;
    EXPECT_EQ(mfpPushScanController::actionForEvent(2), ScanActionType::Mail);
    EXPECT_EQ(mfpPushScanController::actionForEvent(3), ScanActionType::LaunchApp);
    EXPECT_EQ(mfpPushScanController::actionForEvent(1), ScanActionType::Save);
    // An empty URL gives the bare folder name. With a launch file, its name without the ".plist"
    // ending follows after a blank, so two launches with different files do not share a page
    // folder.
    EXPECT_EQ(mfpPushScanController::pageFolderName({}), QStringLiteral("PSCN_MFP"));
    EXPECT_EQ(mfpPushScanController::pageFolderName(QUrl::fromLocalFile("/run/Tessaro/TSPS.20260302143015.plist")),
              QStringLiteral("PSCN_MFP TSPS.20260302143015"));
}

struct AnswerCase {
    const char* name;
    // An empty optional and a null string differ: the first means that nobody answered, the second
    // that an answer came but held no value. The second ends the run without a message.
    std::optional<QString> reply;   // none: no answer at all
    // Read only when there is no reply. It separates a call that failed at once from one that
    // stays silent until the timer runs out.
    bool lostBus = false;           // the call itself failed
    const char* alert = nullptr;
};

class HandOverAnswer : public PushScan, public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(HandOverAnswer, EndsTheRunOnceWithItsMessage)
{
    const AnswerCase row = GetParam();
    PushController controller(&core);
    // Must come before the job reports its end: from here on an answer is due, and that keeps the
    // run alive. Without a hand-over, the same kind of report ends the run, as
    // WithoutAHandOverTheRunEndsWhenTheJobEnds shows.
    controller.mPrepareReceptionFromTSR();
    // The send-to-application job ends while the answer is due: the run waits.
    controller.mSetEnableTermForTSR(mfpPushScanController::TermSender::LaunchController);
    EXPECT_FALSE(controller.mGetEnableTerm());
    if (row.alert)
        alerts->expect(QLatin1String(row.alert));
    if (row.reply) {
        controller.mNotifiedFromUITSR(*row.reply);
    } else if (row.lostBus) {
        controller.mNoReplyFromTSR();
    } else {
        // Checks both sides of the limit: after 29,999 ms the run still waits, and 1 ms later, at
        // exactly 30,000 ms, it has ended.
        clock.advance(29'999);
        EXPECT_FALSE(controller.mGetEnableTerm());
        clock.advance(1);
    }
    EXPECT_TRUE(controller.mGetEnableTerm());
    // A late answer or the timer after it shows nothing more.
    controller.mNotifiedFromUITSR(QStringLiteral("NO"));
    clock.advance(30'000);
    // The late "NO" would raise IDS_ERROR15_MSG_1 if it were still listened to, so the count would
    // be 1 for a row without an alert and 2 for the others.
    EXPECT_EQ(alerts->shown.size(), row.alert ? 1u : 0u);
}

// Silence and a failed call end with the same message, while a refusal has its own. "YES" and an
// answer without a value end the run quietly.
INSTANTIATE_TEST_SUITE_P(PushScan, HandOverAnswer,
    ::testing::Values(AnswerCase {"yes", QStringLiteral("YES")},
                      AnswerCase {"no", QStringLiteral("NO"), false, "IDS_ERROR15_MSG_1"},
                      AnswerCase {"noValue", QString()},
                      AnswerCase {"silenceFor30s", std::nullopt, false, "IDS_ERROR1_MSG_4"},
                      AnswerCase {"errorReply", std::nullopt, true, "IDS_ERROR1_MSG_4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushScan, WithoutAHandOverTheRunEndsWhenTheJobEnds)
{
    PushController controller(&core);
    // What the end asks of the application, in order.
    QStringList requests;
    // The signal and the terminate hook write into one list, so the final comparison also proves
    // their order.
    QObject::connect(&controller, &mfpPushScanController::mainMenuAcceptsClicksRequested, &controller,
        [&requests](bool accepts) { requests << QStringLiteral("clicks %1").arg(accepts); });
    setTerminateApplicationForTest([&requests] { requests << QStringLiteral("terminate"); });
    controller.mIdle();
    EXPECT_TRUE(requests.isEmpty()) << "the job has not ended";
    controller.mSetEnableTermForTSR(mfpPushScanController::TermSender::None);
    EXPECT_TRUE(controller.mGetEnableTerm());
    // Two idle rounds follow the end, yet the list below holds one pair of requests: the end is
    // carried out once, however often mIdle is called later.
    controller.mIdle();
    controller.mIdle();
    // The hook holds a reference to the local `requests`, so it has to be taken out before the
    // test returns.
    setTerminateApplicationForTest({});
    EXPECT_EQ(requests, QStringList({QStringLiteral("clicks 1"), QStringLiteral("terminate")}))
        << "the main menu takes clicks again, then the application ends, once";
}

// ---- Starting a normal instance on the folder ---------------------------------

class Relaunch : public PushScan {
protected:
    void SetUp() override
    {
        PushScan::SetUp();
        // With a live normal instance the folder could go over the bus, and no process would be
        // started. A fatal failure in SetUp keeps the test body from running.
        ASSERT_FALSE(HandOverBus::normalInstanceAlive()) << "this test's bus has no normal instance";
        launcher = &RecordingProcessLauncher::install();
        controller = mfpLaunchAPPController::mInitLaunchAPPController();
        // registered() returns a reference to the slot itself, so it can be assigned. The slot
        // holds a plain pointer; `controller` remains the owner.
        mfpLaunchAPPController::registered() = controller.get();
    }

    RecordingProcessLauncher* launcher = nullptr;
    std::unique_ptr<mfpLaunchAPPController> controller;
};

// The registered slot is the controller's own: a controller that goes leaves
// no pointer behind for the next push scan to call through.
TEST_F(Relaunch, AControllerThatGoesLeavesItsSlotEmpty)
{
    ASSERT_EQ(mfpLaunchAPPController::registered(), controller.get());
    controller.reset();
    EXPECT_EQ(mfpLaunchAPPController::registered(), nullptr);
}

TEST_F(Relaunch, TheFolderAndOurPidArePlainWords)
{
    const QString folder = path("a'b; touch x");
    // The folder has to exist, because canonicalPath() returns an empty string for a missing path
    // and the expected argument below is built from it. The quote, the semicolon and the blanks in
    // its name are characters that a shell would treat as syntax.
    ASSERT_TRUE(QDir().mkpath(folder));
    PushController push(&core);
    int ends = 0;
    controller->mStartFromPushScan(&push, [&ends](mfpLaunchAPPController* sender) {
        EXPECT_EQ(sender, nullptr);
        ++ends;
    }, {QUrl::fromLocalFile(path("page.jpg"))}, AppControlType::PushScanSaved, folder);
    clock.advance(500);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, ProcessServices::currentExecutable());
    // The list is compared as a whole: the folder stays one argument behind its prefix, blanks
    // included, and the process id is the second. A name split at its blanks would give a longer
    // list.
    EXPECT_EQ(launcher->launches[0].arguments,
              (QStringList {QStringLiteral("tsrfolder:") + QDir(folder).canonicalPath(),
                            QStringLiteral("parentPid:%1").arg(ProcessServices::currentPid())}));
    EXPECT_FALSE(push.awaitingReply()) << "nothing is awaited after a start";
    clock.advance(1);
    EXPECT_EQ(ends, 1);
    // A further second passes to show that the end is reported once and no timer goes on repeating
    // it.
    clock.advance(1000);
    EXPECT_EQ(ends, 1);
}

TEST_F(Relaunch, FailedStartIsAlerted)
{
    launcher->succeed = false;
    alerts->expect(QStringLiteral("IDS_ERROR7_MSG_1"));
    controller->handOver(home());
    // The recorder notes the attempt although it fails, so a size of 1 means tried once and not
    // repeated after the alert.
    EXPECT_EQ(launcher->launches.size(), 1u);
}

TEST_F(Relaunch, NoPagesEndAtOnce)
{
    // With an empty page list the end comes after 1 ms and nothing is started, so the push-scan
    // controller may be null here.
    int ends = 0;
    controller->mStartFromPushScan(nullptr, [&ends](mfpLaunchAPPController*) { ++ends; }, {},
                                   AppControlType::PushScanSaved, home());
    clock.advance(1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(launcher->launches.empty());
}

// ---- The receiving instance ----------------------------------------------------

class RecordingBrowser final : public PicViewNeighbours {
public:
    // The bool is written as 0 or 1, so mode 6 with `forcibly` set becomes "setViewMode:6:1".
    void setViewMode(std::int32_t mode, bool forcibly) override { calls << QStringLiteral("setViewMode:%1:%2").arg(mode).arg(forcibly); }
    void showWindow() override { calls << QStringLiteral("showWindow"); }
    QStringList calls;
};

TEST_F(PushScan, BusyScannerAnswersNoAndChangesNothing)
{
    RecordingBrowser browser;
    PicViewNeighbours::setCurrent(&browser);
    CPlatenry scanner;
    Str255 name;
    name.assign(QStringLiteral("tessaro:mfp-a4"));
    scanner.SetDriverName(name);
    gMFPGlobal.scanner = &scanner;
    // The lock file below lies in this folder, so the folder must be there before the lock can be
    // taken.
    ASSERT_TRUE(PlatformPaths::ensurePrivateDir(PlatformPaths::runtimeDir()));
    const QString folder = QDir(home()).canonicalPath();
    PushScanReceiver receiver;
    {
        // Another process scans with the device.
        FileOps::FileLock held(PlatformPaths::runtimeDir() + QStringLiteral("/tessaro:mfp-a4.lock"),
                               FileOps::FileLock::Wait::DontBlock);
        // If the lock were not held, the "NO" below would prove nothing. Its file name is the
        // scanner's driver name plus ".lock", the same name that was given to SetDriverName above.
        ASSERT_TRUE(held.isLocked());
        EXPECT_EQ(receiver.mNotified(folder), QStringLiteral("NO"));
        EXPECT_TRUE(browser.calls.isEmpty());
        EXPECT_FALSE(gMFPGlobal.picturesDir.ok);
    }
    // The lock went with the end of the block above. The same receiver now accepts the same
    // folder, so the earlier refusal has left nothing behind.
    EXPECT_EQ(receiver.mNotified(folder), QStringLiteral("YES"));
    EXPECT_EQ(browser.calls, (QStringList {"setViewMode:6:1", "showWindow"}));
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, folder);
    // Both globals point to objects on this test's stack and must be cleared before those go.
    gMFPGlobal.scanner = nullptr;
    PicViewNeighbours::setCurrent(nullptr);
}

} // namespace
