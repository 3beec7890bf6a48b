// The quit sequence: refused while work runs; the work folder is removed only
// when no other live instance of ours is recorded, only inside itself,
// without following links and without touching protected files.

#include "ApplicationLifecycle.h"
#include "TerminateApplication.h"
#include "CoreFixture.h"
#include "mfpUtil.h"

#include "mfpScanADFDirectionDlogDelegate.h"
#include "mfpScanADFDuplexDlogDelegate.h"
#include "mfpScanningDlogDelegate.h"

#include "CIntakery.h"
#include "PreferenceManager.h"
#include "WDCFileManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second live process of this program (a fork), until destroyed.
class LiveTwin {
public:
    LiveTwin()
    {
        if (::pipe(pipeFds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            char byte = 0;
            ::close(pipeFds[1]);
            [[maybe_unused]] const ssize_t got = ::read(pipeFds[0], &byte, 1);
            ::_exit(0);
        }
        ::close(pipeFds[0]);
    }
    ~LiveTwin()
    {
        ::close(pipeFds[1]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;

private:
    int pipeFds[2] = {-1, -1};
};

// A pid beyond the kernel's limit: no process runs it.
constexpr qint64 kNoProcess = 0x7FFFFFF0;

class Quit : public CoreFixture {
protected:
    // Files a session leaves in the work folder.
    void fillWorkFolder()
    {
        writeTestFile(workFolder() + QStringLiteral("/LINECACHE/LI0001.tiff"), "row");
        writeTestFile(workFolder() + QStringLiteral("/SCN_MFP/IMG_0001.jpg"), "page");
        writeTestFile(workFolder() + QStringLiteral("/SCN_MFP/deeper/.hidden"), "x");
    }
};

enum class Other { None, Stale, Live };

struct InstanceCase {
    const char* name;
    Other other;
    bool workFolderKept;
};

class QuitWithInstances : public Quit, public ::testing::WithParamInterface<InstanceCase> { };

TEST_P(QuitWithInstances, WorkFolderStaysOnlyForAnotherLiveInstance)
{
    start();
    fillWorkFolder();
    LiveTwin twin;
    ASSERT_GT(twin.pid, 0);
    const qint64 other = GetParam().other == Other::Live ? twin.pid : GetParam().other == Other::Stale ? kNoProcess : 0;
    mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, other);

    quit();
    EXPECT_EQ(QFileInfo::exists(workFolder()), GetParam().workFolderKept);
    EXPECT_EQ(QFileInfo::exists(workFolder() + QStringLiteral("/SCN_MFP/IMG_0001.jpg")), GetParam().workFolderKept);
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    EXPECT_EQ(info.normalPid, 0);
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitWithInstances,
    ::testing::Values(InstanceCase {"alone", Other::None, false},
                      InstanceCase {"staleEntryOfAnEndedInstance", Other::Stale, false},
                      InstanceCase {"anotherLiveInstance", Other::Live, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that was killed leaves the pages it scanned in the work folder. The
// next start asks before it removes them: kept pages are gathered in the
// document panel's page folder, for the panel to show. Another instance that
// may still use them, or a push-scan launch, leaves them alone without asking.
// When the session ends while it asks (a logout), nobody answered: the pages
// stay where they are, also through the quit, for the start after.
enum class Answer { NotAsked, Keep, Discard, SessionEnds };

struct LeftPagesCase {
    const char* name;
    LaunchMode mode;
    Other other;
    Answer answer;
};

class PagesLeftByAKilledRun : public Quit, public ::testing::WithParamInterface<LeftPagesCase> { };

TEST_P(PagesLeftByAKilledRun, AreOfferedBeforeTheNextStartRemovesThem)
{
    const QStringList pages = {QStringLiteral("/SCN_MFP/IMG_0001.jpg"), QStringLiteral("/OSCN_MFP/IMG_0002.jpg"),
                               QStringLiteral("/PSCN_MFP TSPS.20240101120000/IMG_0003.jpg")};
    for (const QString& page : pages)
        writeTestFile(workFolder() + page, "page " + page.toUtf8());
    LiveTwin twin;
    ASSERT_GT(twin.pid, 0);
    if (GetParam().other == Other::Live)
        mfp_Util_OverwritePID_INFO(ProcessInfoSlot::PushScan, twin.pid);
    const Answer answer = GetParam().answer;
    if (answer == Answer::SessionEnds)
        alerts->expectSessionEnd(QStringLiteral("IDS_START_KEEP_PAGES"));
    else if (answer != Answer::NotAsked)
        alerts->expect(QStringLiteral("IDS_START_KEEP_PAGES"), answer == Answer::Keep ? 0 : 1);
    mfpAppDelegate& started = start(GetParam().mode);
    if (answer != Answer::NotAsked) {
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("3"))) << "the question counts the pages";
    }
    EXPECT_TRUE(QFileInfo(workFolder()).isDir());
    const QStringList kept = started.takeKeptPages();
    if (answer == Answer::SessionEnds) {
        writeTestFile(workFolder() + QStringLiteral("/MAIL_WK/mail.jpg"), "copy");
        quit();
        EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("/MAIL_WK"))) << "the other work files go";
    }
    if (answer != Answer::Keep) {
        for (const QString& page : pages) {
            EXPECT_EQ(QFileInfo::exists(workFolder() + page), answer == Answer::NotAsked || answer == Answer::SessionEnds)
                << page.toStdString();
        }
        EXPECT_TRUE(kept.isEmpty());
        return;
    }
    const QString panelFolder = workFolder() + QStringLiteral("/SCN_MFP");
    QStringList keptNames;
    for (const QString& page : kept) {
        EXPECT_EQ(QFileInfo(page).canonicalPath(), QFileInfo(panelFolder).canonicalFilePath()) << page.toStdString();
        keptNames << QFileInfo(page).fileName();
    }
    EXPECT_EQ(keptNames,
              (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg"), QStringLiteral("IMG_0003.jpg")}));
    EXPECT_EQ(QDir(panelFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg"), QStringLiteral("IMG_0003.jpg")}));
    QFile second(panelFolder + QStringLiteral("/IMG_0002.jpg"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), QByteArray("page /OSCN_MFP/IMG_0002.jpg"));
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("/OSCN_MFP"))) << "the emptied folders go";
}

INSTANTIATE_TEST_SUITE_P(Quit, PagesLeftByAKilledRun,
    ::testing::Values(LeftPagesCase {"keptForTheDocumentPanel", LaunchMode::Normal, Other::None, Answer::Keep},
                      LeftPagesCase {"discarded", LaunchMode::Normal, Other::None, Answer::Discard},
                      LeftPagesCase {"sessionEndsWhileAsked", LaunchMode::Normal, Other::None, Answer::SessionEnds},
                      LeftPagesCase {"pushScanStart", LaunchMode::PushScan, Other::None, Answer::NotAsked},
                      LeftPagesCase {"anotherLiveInstance", LaunchMode::Normal, Other::Live, Answer::NotAsked}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages that cannot be kept are not removed either: the next start offers
// them again.
TEST_F(Quit, LeftPagesThatCannotBeKeptStayForTheNextStart)
{
    const QString page = workFolder() + QStringLiteral("/OSCN_MFP/IMG_0001.jpg");
    writeTestFile(page, "page");
    alerts->expect(QStringLiteral("IDS_START_KEEP_PAGES"), 0);
    // Another writer takes every name the page could move to.
    mfp_Util_SetBeforeMoveHookForTest([](const QString& target) { writeTestFile(target, "taken"); });
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_11"), 0);
    mfpAppDelegate& started = start();
    mfp_Util_SetBeforeMoveHookForTest({});
    EXPECT_TRUE(started.takeKeptPages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(page));
}

// Nothing that holds a window, or answers on the main thread, outlives the
// quit sequence: the application object goes right after it.
TEST_F(Quit, SharedDialogsAndTheFileManagerGoWithTheQuitSequence)
{
    start();
    mfpScanADFDuplexDlogDelegate::shared();
    mfpScanADFDirectionDlogDelegate::shared();
    mfpScanningDlogDelegate::shared();
    const QString picture = path(QStringLiteral("picture.png"));
    QImage(40, 30, QImage::Format_RGB32).save(picture);
    int replies = 0;
    WDCFileManager::defaultManager().requireData(this, [&replies](const QVariantMap&) { ++replies; }, picture);

    quit();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QStringList left;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        for (const char* name : {"mfpScanADFDuplexDlogDelegate", "mfpScanADFDirectionDlogDelegate",
                                 "mfpScanningDlogDelegate"}) {
            if (window->objectName() == QLatin1String(name))
                left << window->objectName();
        }
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    for (const auto* slot : {static_cast<const void*>(mfpScanADFDuplexDlogDelegate::registered()),
                             static_cast<const void*>(mfpScanADFDirectionDlogDelegate::registered()),
                             static_cast<const void*>(mfpScanningDlogDelegate::registered())})
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(replies, 0) << "a read still running at quit is dropped";
}

// The global record owns nothing: the core made the card and folder
// importers and ends them, and an importer someone else put in a slot is
// only let go of.
TEST_F(Quit, TheCoreEndsTheImportersItMadeAndNoOther)
{
    start();
    for (CIntakery* importer : {gMFPGlobal.cardSlot1.importer, gMFPGlobal.cardSlot2.importer,
                                gMFPGlobal.autoSaveImporter, gMFPGlobal.picturesImporter})
        EXPECT_NE(importer, nullptr);
    auto someoneElses = std::make_unique<CIntakery>();
    gMFPGlobal.picturesImporter = someoneElses.get();
    quit();
    for (CIntakery* importer : {gMFPGlobal.cardSlot1.importer, gMFPGlobal.cardSlot2.importer,
                                gMFPGlobal.autoSaveImporter, gMFPGlobal.picturesImporter})
        EXPECT_EQ(importer, nullptr);
    // Still alive, and ended here by its owner.
    EXPECT_EQ(someoneElses->CardInit(QUrl::fromLocalFile(home()), 0, 0, 0, CIntakery::kScopeFolder) >= 0, true);
    someoneElses.reset();
}

TEST_F(Quit, LinkInsideTheWorkFolderIsRemovedNotFollowed)
{
    start();
    const QString outside = path(QStringLiteral("keep/photo.jpg"));
    writeTestFile(outside, "mine");
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), workFolder() + QStringLiteral("/LINECACHE/link")));
    ASSERT_TRUE(QFile::link(outside, workFolder() + QStringLiteral("/file-link")));
    quit();
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(Quit, ProtectedFileIsLeftWithItsFlag)
{
    start();
    const QString locked = workFolder() + QStringLiteral("/SCN_MFP/locked.jpg");
    writeTestFile(locked, "page");
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot set the immutable flag";
    }
    quit();
    int after = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &after) == 0;
    after &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &after);
    ::close(fd);
    ASSERT_TRUE(read);
    EXPECT_TRUE(QFileInfo::exists(locked));
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("/LINECACHE")));
}

TEST_F(Quit, StoredSendFolderOutsideTheWorkFolderIsNeverEmptied)
{
    // A preference file naming a folder of the user's as the send folder.
    const QString precious = home() + QStringLiteral("/Documents");
    writeTestFile(precious + QStringLiteral("/letter.txt"), "keep");
    ASSERT_TRUE(PreferenceManager::sharedManager().writePref({{QStringLiteral("sendTempDir"), precious}}));
    PreferenceManager::setSharedForTest(nullptr);

    start();
    ASSERT_EQ(gMFPGlobal.sendTempDir.pathNSStr, precious);
    quit();
    EXPECT_TRUE(QFileInfo::exists(precious + QStringLiteral("/letter.txt")));
}

// A quit asked from any area (terminateApplication) goes through the core to
// the running application's own should-terminate step; with none running it
// may go ahead.
TEST_F(CoreFixture, AQuitFromBelowAsksTheRunningApplication)
{
    struct Running final : ApplicationLifecycle {
        void applicationDidFinishLaunching() override { }
        void applicationWillTerminate() override { }
        bool applicationShouldTerminate() override
        {
            ++asked;
            return agrees;
        }
        bool agrees = false;
        int asked = 0;
    } running;
    start();
    EXPECT_TRUE(CoreAccess::current().shouldTerminateApplication()) << "no application runs";
    setRunningLifecycle(&running);
    EXPECT_FALSE(CoreAccess::current().shouldTerminateApplication());
    running.agrees = true;
    EXPECT_TRUE(CoreAccess::current().shouldTerminateApplication());
    setRunningLifecycle(nullptr);
    EXPECT_EQ(running.asked, 2);
}

// The question closes as the last window, which asks for a quit again while
// the first is still being answered: only the first is asked, and a later
// quit is asked anew.
TEST_F(CoreFixture, AQuitAskedWhileTheApplicationIsBeingAskedIsNotAskedAgain)
{
    struct Running final : ApplicationLifecycle {
        void applicationDidFinishLaunching() override { }
        void applicationWillTerminate() override { }
        bool applicationShouldTerminate() override
        {
            if (++asked < 5)
                terminateApplication();
            return false;
        }
        int asked = 0;
    } running;
    start();
    setTerminateApplicationForTest({});
    setRunningLifecycle(&running);
    terminateApplication();
    EXPECT_EQ(running.asked, 1);
    terminateApplication();
    EXPECT_EQ(running.asked, 2);
    setRunningLifecycle(nullptr);
}

struct RefusalCase {
    const char* name;
    bool scanning;
    bool merging;
    bool panelKeeps;
    bool mayQuit;
};

class QuitRefusal : public CoreFixture, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(QuitRefusal, WorkUnderWayKeepsTheApplication)
{
    const RefusalCase& row = GetParam();
    start();
    core->mNowScanning = row.scanning;
    gMFPGlobal.mergeScanning = row.merging;
    manager.agreeToQuit = !row.panelKeeps;
    EXPECT_EQ(core->applicationShouldTerminate(), row.mayQuit);
    core->mApplClose();
    EXPECT_EQ(terminations, row.panelKeeps ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitRefusal,
    ::testing::Values(RefusalCase {"nothingRuns", false, false, false, true},
                      RefusalCase {"driverWindowScan", true, false, false, false},
                      RefusalCase {"mergeScan", false, true, false, false},
                      RefusalCase {"panelHoldsUnsavedScans", false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
