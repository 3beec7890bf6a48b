// A press of the virtual device's scan button, end to end on one session
// bus: the button watcher starts a push-scan instance, which scans, saves and
// hands the folder to a normal instance (the running one, or one it starts).
// Callers other than the push-scan instance, and a hand-over while the
// receiver's scanner is busy, are tried against the running program too.
//
// A push scan also saves where, under which name and in which format its
// operation's record says, as the preferences store it.
//
// Every program of a run writes into one pipe: the watcher's standard error,
// inherited by the instances it starts and they start in turn, read as it
// arrives. This test process adopts those orphans (a child subreaper), so it
// reads their exit status.

#include "ApplicationBus.h"
#include "TestPaths.h"
#include "HandOverBus.h"
#include "ProgramProcess.h"
#include "TempHome.h"

#include "FileOps.h"
#include "ObjectTable.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "ScanCodes.h"
#include "mfpUtil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 120'000;
const char kLogging[] =
    "tessaro.core.info=true;tessaro.scanaction.info=true;tessaro.buttons.info=true;tessaro.alert.info=true";

// Waits until process `pid` ends, at most `timeoutMs`; true when it did.
// A pidfd becomes readable when the process exits.
bool waitForExit(qint64 pid, int timeoutMs)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd exited {fd, POLLIN, 0};
    const int ready = ::poll(&exited, 1, timeoutMs);
    ::close(fd);
    return ready == 1;
}

// A value of a TIFF file's first directory: a rational (XResolution, 282)
// or a short (SamplesPerPixel, 277); 0 when the file is no TIFF or has none.
double tiffTag(const QString& path, quint32 tag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 8 || (!bytes.startsWith("II*") && !bytes.startsWith("MM")))
        return 0;
    const bool little = bytes[0] == 'I';
    const auto number = [&](qsizetype at, int width) -> quint32 {
        if (at < 0 || at + width > bytes.size())
            return 0;
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const auto byte = static_cast<quint8>(bytes[at + (little ? width - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    const qsizetype directory = number(4, 4);
    const quint32 entries = number(directory, 2);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + qsizetype(i) * 12;
        if (number(entry, 2) != tag)
            continue;
        if (number(entry + 2, 2) == 3)   // a short, kept in the entry
            return number(entry + 8, 2);
        const qsizetype value = number(entry + 8, 4);
        const quint32 denominator = number(value + 4, 4);
        return denominator == 0 ? 0 : double(number(value, 4)) / denominator;
    }
    return 0;
}

class PushScanHandOver : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override
    {
        for (const qint64 pid : adopted) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            if (!waitForExit(pid, 20'000))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
        }
        if (deviceHolder.valid()) {
            releaseDevice.set_value();
            deviceHolder.wait();
        }
        for (QProcess* program : {&normal, &watcher}) {
            program->terminate();
            program->waitForFinished(20'000);
        }
        TempHome::TearDown();
    }

    void startNormalInstance()
    {
        // A second start waits for its own announcement, not the last one's.
        normalLog.clear();
        normal.setProcessEnvironment(programEnvironment(QLatin1String(kLogging)));
        normal.start(programPath(), {});
        ASSERT_TRUE(normal.waitForStarted());
        ASSERT_TRUE(waitForLog(normal, &normalLog, "this instance owns org.tessaro.Tessaro4")) << normalLog.constData();
        ASSERT_TRUE(servesCalls(kWaitMs));
    }
    // Rewrites the stored printer records as the preferences' OK does:
    // `edit` changes a record and answers whether it did; the number of
    // records changed.
    int editPrinterRecords(const std::function<bool(PrinterPref&)>& edit)
    {
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        QList<StoredPrinterRecord> stored;
        int edited = 0;
        if (PreferenceManager::sharedManager().readPrinterPrefs(&stored, [](const auto&, QString*) { return true; })) {
            for (StoredPrinterRecord& printer : stored) {
                QVariantMap objects;
                for (auto it = printer.objects.cbegin(); it != printer.objects.cend(); ++it)
                    objects.insert(QString::number(it.key()), it.value());
                QString error;
                const std::unique_ptr<PrinterPref> record = PrinterPrefCodec::decode(printer.record, objects, &error);
                EXPECT_TRUE(record) << error.toStdString();
                if (!record || !edit(*record))
                    continue;
                EXPECT_EQ(PrinterPrefCodec::validate(*record), QString());
                const PrinterPrefCodec::Stored encoded = PrinterPrefCodec::encode(*record);
                printer.record = encoded.record;
                printer.objects.clear();
                for (auto it = encoded.objects.cbegin(); it != encoded.objects.cend(); ++it)
                    printer.objects.insert(it.key().toLongLong(), it.value());
                ++edited;
            }
        }
        EXPECT_TRUE(PreferenceManager::sharedManager().writePrinterPrefs(stored));
        PreferenceManager::setSharedForTest(nullptr);
        return edited;
    }
    // Starts the watcher and presses the device's scan button.
    void pressScan() { press(QStringLiteral("scan")); }
    void press(const QString& button)
    {
        watcher.setProcessEnvironment(programEnvironment(QLatin1String(kLogging)));
        watcher.start(tessaroBundlePath("/bin/tessaro-buttons"), {});
        ASSERT_TRUE(watcher.waitForStarted());
        watcher.setReadChannel(QProcess::StandardError);
        writeTestFile(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/press-") + button, {});
    }
    // The scan button pressed while the program runs: the push instance's
    // process id (0 when it did not start) and the folder it handed to the
    // program (empty when it handed none over).
    QString pressWithTheProgramRunning(qint64* push)
    {
        startNormalInstance();
        pressScan();
        *push = pushInstance();
        if (*push <= 0)
            return QString();
        return waitForLine(QStringLiteral("folder (.+) handed to the running instance$")).captured(1);
    }
    // Reads the shared log until it holds `count` lines matching `pattern`,
    // at most two minutes; the last of them (no match when fewer came).
    QRegularExpressionMatch waitForLine(const QString& pattern, int count = 1)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        const auto nth = [&] {
            QRegularExpressionMatchIterator matches = line.globalMatch(sharedLog);
            for (int i = 1; matches.hasNext(); ++i) {
                const QRegularExpressionMatch match = matches.next();
                if (i == count)
                    return match;
            }
            return QRegularExpressionMatch();
        };
        QElapsedTimer elapsed;
        elapsed.start();
        while (true) {
            sharedLog += QString::fromUtf8(watcher.readAllStandardError());
            const QRegularExpressionMatch match = nth();
            if (match.hasMatch())
                return match;
            const qint64 left = kWaitMs - elapsed.elapsed();
            if (left <= 0 || !watcher.waitForReadyRead(static_cast<int>(left))) {
                sharedLog += QString::fromUtf8(watcher.readAllStandardError());
                return nth();
            }
        }
    }
    // The shared log so far, with what the pipe holds now.
    std::string log()
    {
        while (watcher.waitForReadyRead(0)) { }
        sharedLog += QString::fromUtf8(watcher.readAllStandardError());
        return sharedLog.toStdString();
    }
    // The `count`-th push-scan instance the watcher started, adopted by this
    // process.
    qint64 pushInstance(int count = 1)
    {
        const QRegularExpressionMatch started = waitForLine(QStringLiteral("started pid (\\d+)$"), count);
        const qint64 pid = started.hasMatch() ? started.captured(1).toLongLong() : 0;
        if (pid > 0)
            adopted.append(pid);
        return pid;
    }
    // Waits at most two minutes for an adopted process; its exit status, or
    // -1 when it did not exit normally.
    int exitStatus(qint64 pid)
    {
        int status = 0;
        if (!waitForExit(pid, kWaitMs) || ::waitpid(static_cast<pid_t>(pid), &status, 0) != pid)
            return -1;
        adopted.removeAll(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QProcess normal;
    QByteArray normalLog;
    QProcess watcher;
    QString sharedLog;
    QList<qint64> adopted;
    // A thread of this process that holds the device until TearDown.
    std::promise<void> releaseDevice;
    std::future<void> deviceHolder;
};

TEST_F(PushScanHandOver, RunningInstanceShowsTheSavedFolderAndAnswersYes)
{
    qint64 push = 0;
    const QString folder = pressWithTheProgramRunning(&push);
    ASSERT_GT(push, 0) << log();
    ASSERT_FALSE(folder.isEmpty()) << log();
    EXPECT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty()) << "the scan was saved there";

    EXPECT_EQ(exitStatus(push), 0);
    const QString all = QString::fromStdString(log());
    EXPECT_TRUE(all.contains(QStringLiteral("the running instance answered YES"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("push scan done: the application ends"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("did not answer"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("tessaro.alert"))) << all.toStdString();
    EXPECT_TRUE(waitForLog(normal, &normalLog, "handed over; answered YES")) << normalLog.constData();
    EXPECT_TRUE(normalLog.contains(QStringLiteral("view mode 6 shows %1").arg(folder).toUtf8())) << normalLog.constData();
}

TEST_F(PushScanHandOver, WithoutARunningInstanceOneIsStartedOnTheFolderAsPlainWords)
{
    // The pictures folder has a name a shell would run: "a'b; touch x".
    const QString pictures = home() + QStringLiteral("/a'b; touch x");
    ASSERT_TRUE(QDir().mkpath(pictures));
    writeTestFile(home() + QStringLiteral("/.config/user-dirs.dirs"),
                  QByteArrayLiteral("XDG_PICTURES_DIR=\"$HOME/a'b; touch x\"\n"));
    // A first run makes the printer records the push scan reads, then ends.
    startNormalInstance();
    normal.terminate();
    ASSERT_TRUE(normal.waitForFinished(kProgramWaitMs));

    pressScan();
    const qint64 push = pushInstance();
    ASSERT_GT(push, 0) << log();
    const QRegularExpressionMatch started =
        waitForLine(QStringLiteral("a normal instance \\(pid (\\d+)\\) was started on (.+)$"));
    ASSERT_TRUE(started.hasMatch()) << log();
    const qint64 opened = started.captured(1).toLongLong();
    adopted.append(opened);
    const QString folder = started.captured(2);
    EXPECT_TRUE(folder.startsWith(pictures + QLatin1Char('/'))) << folder.toStdString();

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(opened));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QList<QByteArray> words = cmdline.readAll().split('\0');
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    const QList<QByteArray> expected {QFile::encodeName(programPath()), ("tsrfolder:" + folder).toUtf8(),
                                      "parentPid:" + QByteArray::number(push)};
    EXPECT_EQ(words, expected);

    EXPECT_TRUE(waitForLine(QStringLiteral("opened on the push scan's folder %1$")
                                .arg(QRegularExpression::escape(folder))).hasMatch())
        << log();
    EXPECT_EQ(exitStatus(push), 0);
    const QString all = QString::fromStdString(log());
    EXPECT_FALSE(all.contains(QStringLiteral("did not answer"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("tessaro.alert"))) << all.toStdString();
    QDirIterator files(root(), {QStringLiteral("x")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << "no shell ran the folder's name";
}

// Calls the running instance's hand-over as the push-scan instance would,
// from this process: not our program, so a caller to refuse.
QDBusMessage handOverFrom(QDBusConnection caller, const QString& folder)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(ApplicationBus::kServiceName),
        QLatin1String(ApplicationBus::kObjectPath), QLatin1String(HandOverBus::kNotificationsInterface),
        QLatin1String(HandOverBus::kNotificationMethod));
    message << QVariantMap {{QLatin1String(HandOverBus::kSavePathKey), folder}};
    return caller.call(message, QDBus::Block, 30'000);
}

TEST_F(PushScanHandOver, ForeignCallerGetsAnErrorAndTheViewStays)
{
    const QString folder = QDir(home()).canonicalPath() + QStringLiteral("/Scans");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeTestFile(folder + QStringLiteral("/IMG.jpg"), "not shown");
    startNormalInstance();

    const struct {
        const char* name;
        bool ownsPushScanName;
    } callers[] = {
        {"aPlainCaller", false},
        {"theOwnerOfThePushScanName", true},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.name);
        const QString connection = QString::fromLatin1(c.name);
        {
            QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
            ASSERT_TRUE(caller.isConnected());
            if (c.ownsPushScanName) {
                ASSERT_EQ(caller.interface()->registerService(QLatin1String(ApplicationBus::kPushScanServiceName)).value(),
                          QDBusConnectionInterface::ServiceRegistered);
            }
            const QDBusMessage reply = handOverFrom(caller, folder);
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
            EXPECT_TRUE(waitForLog(normal, &normalLog, "D-Bus TSRNotificationName from " + caller.baseService().toUtf8()))
                << normalLog.constData();
        }
        QDBusConnection::disconnectFromBus(connection);
    }
    // Still serving, and nothing was shown or answered.
    EXPECT_TRUE(servesCalls(kWaitMs));
    normalLog += normal.readAllStandardError();
    EXPECT_FALSE(normalLog.contains("view mode")) << normalLog.constData();
    EXPECT_FALSE(normalLog.contains("handed over; answered")) << normalLog.constData();
}

TEST_F(PushScanHandOver, BusyScannerOfTheRunningInstanceAnswersNo)
{
    startNormalInstance();
    pressScan();
    const qint64 push = pushInstance();
    ASSERT_GT(push, 0) << log();
    // Once the page is saved, this process takes the device as soon as the
    // push scan lets it go, and holds it: the hand-over follows at the push
    // instance's next tick, half a second after the save at the earliest.
    ASSERT_TRUE(waitForLine(QStringLiteral("page saved: ")).hasMatch()) << log();
    auto taken = std::make_shared<std::promise<bool>>();
    std::future<bool> held = taken->get_future();
    const QString lockPath = PlatformPaths::runtimeDir() + QStringLiteral("/tessaro:mfp-a4.lock");
    deviceHolder = std::async(std::launch::async, [lockPath, taken, released = releaseDevice.get_future()] {
        FileOps::FileLock device(lockPath, FileOps::FileLock::Wait::Block);
        taken->set_value(device.isLocked());
        released.wait();
    });
    const bool holding = held.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready && held.get();
    ASSERT_TRUE(holding) << "the push scan kept the device";

    const QRegularExpressionMatch handed = waitForLine(QStringLiteral("folder (.+) handed to the running instance$"));
    ASSERT_TRUE(handed.hasMatch()) << log();
    EXPECT_TRUE(waitForLine(QStringLiteral("the running instance answered NO$")).hasMatch()) << log();
    EXPECT_TRUE(waitForLine(QStringLiteral("alert IDS_ERROR15_MSG_1$")).hasMatch())
        << "the push scan says its pictures are not shown: " << log();
    EXPECT_TRUE(waitForLog(normal, &normalLog, "handed over; answered NO")) << normalLog.constData();
    EXPECT_TRUE(normalLog.contains("hand-over refused: the scanner is busy")) << normalLog.constData();
    EXPECT_FALSE(normalLog.contains("view mode")) << normalLog.constData();
}

TEST_F(PushScanHandOver, TheScanButtonsOperationSavesWhereItsRecordSays)
{
    // A first run makes the printer records; then operation 0, the scan
    // button's, is set as the preferences' OK stores it: the automatic
    // type, saved without a dialog as TIFF into a new folder under a name
    // of the user's, at a resolution of the user's: the device has no panel
    // to choose one, so its event leaves the scan to these settings.
    startNormalInstance();
    normal.terminate();
    ASSERT_TRUE(normal.waitForFinished(kProgramWaitMs));
    const QString receipts = QDir(home()).canonicalPath() + QStringLiteral("/Receipts");
    ASSERT_TRUE(QDir().mkpath(receipts));
    ASSERT_GT(editPrinterRecords([&](PrinterPref& record) {
        ScanActionInfo& operation = record.pushScanPref.pushScanInfo[0][0];
        if (!operation.enable)
            return false;   // a printer without push scans
        operation.autoSave = 1;
        operation.makeTodayDir = 0;
        operation.fileName.assign(QStringLiteral("Receipt"));
        operation.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(receipts));
        const QByteArray path = receipts.toUtf8();
        std::fill(std::begin(operation.folderCStr), std::end(operation.folderCStr), '\0');
        std::copy(path.begin(), path.end(), operation.folderCStr);
        operation.scanInfo.sheetType = 7;
        const auto* automatic = std::find(std::begin(operation.supportFileTypes),
                                          std::end(operation.supportFileTypes), fourcc("AUTO"));
        if (automatic == std::end(operation.supportFileTypes)) {
            ADD_FAILURE() << "the scan button's operation offers no automatic format";
            return false;
        }
        operation.curSpportFileID = std::int16_t(automatic - std::begin(operation.supportFileTypes));
        operation.curAutoSaveID_Pict = 1;   // TIFF for pictures
        operation.curAutoSaveID_Text = 1;   // and for text
        for (ScanTypeInfo& type : operation.scanInfo.typeInfo) {
            if (type.resolution > 0)
                type.resolution = 150;
        }
        return true;
    }), 0) << "the virtual printer's scan button saves";

    qint64 push = 0;
    const QString folder = pressWithTheProgramRunning(&push);
    ASSERT_GT(push, 0) << log();
    ASSERT_FALSE(folder.isEmpty()) << log();
    EXPECT_EQ(exitStatus(push), 0);
    EXPECT_EQ(QDir(folder).canonicalPath(), receipts);
    const QStringList saved = QDir(receipts).entryList(QDir::Files);
    ASSERT_EQ(saved, QStringList {QStringLiteral("Receipt.tif")}) << log();
    EXPECT_EQ(tiffTag(receipts + QStringLiteral("/Receipt.tif"), 282), 150.0) << "the resolution of the settings";
    EXPECT_EQ(tiffTag(receipts + QStringLiteral("/Receipt.tif"), 277), 3.0) << "a colour document in colour";
    // Nothing went to the automatic-save folder or anywhere else.
    QStringList elsewhere;
    QDirIterator pictures(home(), {QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.pdf")},
                          QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        const QString found = QFileInfo(pictures.next()).canonicalFilePath();
        if (QFileInfo(found).path() != receipts)
            elsewhere.append(found);
    }
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(QLatin1Char(' ')).toStdString();
    const QString all = QString::fromStdString(log());
    EXPECT_FALSE(all.contains(QStringLiteral("tessaro.alert"))) << all.toStdString();
}

TEST_F(PushScanHandOver, TheCopyButtonRunsTheJobItsSlotIsLinkedTo)
{
    // The copy button's task event goes to the copy slot, linked by default
    // to the copy job; linked to the save job instead, as the link tab's OK
    // stores it, a press runs the one-click save job.
    startNormalInstance();
    normal.terminate();
    ASSERT_TRUE(normal.waitForFinished(kProgramWaitMs));
    ASSERT_GT(editPrinterRecords([](PrinterPref& record) {
        record.linkButtonCopy = 1;
        return true;
    }), 0);

    startNormalInstance();
    press(QStringLiteral("copy"));
    const QByteArray saveJob = "one-click job of kind " + QByteArray::number(int(OneClickKind::Save)) + " started: true";
    ASSERT_TRUE(waitForLog(normal, &normalLog, saveJob)) << normalLog.constData() << log();
    ASSERT_TRUE(waitForLog(normal, &normalLog, "page saved: ")) << normalLog.constData();
    EXPECT_FALSE(normalLog.contains("one-click job of kind " + QByteArray::number(int(OneClickKind::Copy))))
        << normalLog.constData();
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("page saved: \"(.+)\"$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(normalLog));
    ASSERT_TRUE(saved.hasMatch()) << normalLog.constData();
    const QString picture = saved.captured(1);
    EXPECT_TRUE(picture.endsWith(QLatin1String(".jpg"))) << picture.toStdString();
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << picture.toStdString();
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF")) << "a JPEG file";
    QStringList pictures;
    QDirIterator found(home(), {QStringLiteral("*.jpg"), QStringLiteral("*.tif"), QStringLiteral("*.pdf")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        pictures.append(found.next());
    EXPECT_EQ(pictures, QStringList {picture}) << "one job, one picture";
}

TEST_F(PushScanHandOver, WithoutASessionBusEveryPressScansBesideTheRunningInstance)
{
    // The program and the watcher outlived the session bus they were
    // started on: no instance reaches another.
    QProcessEnvironment noBus = programEnvironment(QLatin1String(kLogging));
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root() + QStringLiteral("/gone"));
    // The program runs in another session of the user too, with a home and
    // runtime folder of its own: it is not this session's instance.
    QProcessEnvironment elsewhere = noBus;
    const QString otherHome = root() + QStringLiteral("/other");
    const QString otherRuntime = otherHome + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    ASSERT_TRUE(QFile::setPermissions(otherRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        elsewhere.insert(QLatin1String(variable), otherHome + QLatin1Char('/') + QLatin1String(variable));
    elsewhere.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
    QProcess stranger;
    stranger.setProcessEnvironment(elsewhere);
    stranger.start(programPath(), {});
    ASSERT_TRUE(stranger.waitForStarted());
    QByteArray strangerLog;
    ASSERT_TRUE(waitForLog(stranger, &strangerLog, "filings of a push-scan instance are not heard")) << strangerLog.constData();

    normal.setProcessEnvironment(noBus);
    normal.start(programPath(), {});
    ASSERT_TRUE(normal.waitForStarted());
    // Up once its index is ready, past the scanners it lists.
    ASSERT_TRUE(waitForLog(normal, &normalLog, "filings of a push-scan instance are not heard")) << normalLog.constData();
    watcher.setProcessEnvironment(noBus);
    watcher.start(tessaroBundlePath("/bin/tessaro-buttons"), {});
    ASSERT_TRUE(watcher.waitForStarted());
    watcher.setReadChannel(QProcess::StandardError);

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        writeTestFile(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/press-scan"), {});
        const qint64 push = pushInstance(press);
        ASSERT_GT(push, 0) << log();
        EXPECT_EQ(exitStatus(push), 0) << log();
        EXPECT_TRUE(waitForLine(QStringLiteral("page saved: "), press).hasMatch()) << log();
        // The running instance cannot be told; a second one would refuse.
        EXPECT_TRUE(waitForLine(QStringLiteral("no bus to the running instance: the desktop shows"), press).hasMatch())
            << log();
    }
    const QString all = QString::fromStdString(log());
    EXPECT_FALSE(all.contains(QStringLiteral("tessaro.alert"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("a normal instance"))) << "no second instance is started";
    PID_INFO info;
    mfp_Util_ReadPID_INFO(&info);
    EXPECT_EQ(info.normalPid, normal.processId()) << "the entry still names the running instance";
    EXPECT_EQ(normal.state(), QProcess::Running);
    stranger.terminate();
    EXPECT_TRUE(stranger.waitForFinished(kProgramWaitMs));
}

} // namespace
