// A press of the virtual device's scan button, end to end on one session
// bus: the button watcher starts a push-scan instance, which scans, saves and
// hands the folder to a normal instance (the running one, or one it starts).
//
// Every program of a run writes into one log file: the watcher's standard
// error, inherited by the instances it starts and they start in turn. This
// test process adopts those orphans (a child subreaper), so it reads their
// exit status.

#include "ProgramProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 120'000;
const char kLogging[] = "tessaro.core.info=true;tessaro.scanaction.info=true;tessaro.buttons.info=true";

class PushScanHandOver : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        logPath = path("programs.log");
    }
    void TearDown() override
    {
        for (QProcess* program : {&normal, &watcher}) {
            program->terminate();
            program->waitForFinished(20'000);
        }
        for (const qint64 pid : adopted) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
        }
        TempHome::TearDown();
    }

    void startNormalInstance()
    {
        normal.setProcessEnvironment(programEnvironment(QLatin1String(kLogging)));
        normal.start(programPath(), {});
        ASSERT_TRUE(normal.waitForStarted());
        ASSERT_TRUE(waitForLog(normal, &normalLog, "this instance owns org.tessaro.Tessaro4")) << normalLog.constData();
        ASSERT_TRUE(servesCalls(kWaitMs));
    }
    // Starts the watcher and presses the device's scan button.
    void pressScan()
    {
        watcher.setProcessEnvironment(programEnvironment(QLatin1String(kLogging)));
        watcher.setStandardErrorFile(logPath);
        watcher.start(QStringLiteral(TESSARO_BUNDLE_DIR "/bin/tessaro-buttons"), {});
        ASSERT_TRUE(watcher.waitForStarted());
        writeTestFile(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/press-scan"), {});
    }
    // The shared log once it holds a line matching `pattern`; its match.
    QRegularExpressionMatch waitForLine(const QString& pattern)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < kWaitMs) {
            QFile file(logPath);
            if (file.open(QIODevice::ReadOnly)) {
                const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
                if (match.hasMatch())
                    return match;
            }
            QThread::msleep(100);
        }
        return {};
    }
    QString log() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The push-scan instance the watcher started, adopted by this process.
    qint64 pushInstance()
    {
        const QRegularExpressionMatch started = waitForLine(QStringLiteral("started pid (\\d+)$"));
        const qint64 pid = started.hasMatch() ? started.captured(1).toLongLong() : 0;
        if (pid > 0)
            adopted.append(pid);
        return pid;
    }
    // Waits for an adopted process; its exit status, or -1 when it did not exit.
    int exitStatus(qint64 pid)
    {
        int status = 0;
        if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid)
            return -1;
        adopted.removeAll(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString logPath;
    QProcess normal;
    QByteArray normalLog;
    QProcess watcher;
    QList<qint64> adopted;
};

TEST_F(PushScanHandOver, RunningInstanceShowsTheSavedFolderAndAnswersYes)
{
    startNormalInstance();
    pressScan();
    const qint64 push = pushInstance();
    ASSERT_GT(push, 0) << log().toStdString();
    const QRegularExpressionMatch handed = waitForLine(QStringLiteral("folder (.+) handed to the running instance$"));
    ASSERT_TRUE(handed.hasMatch()) << log().toStdString();
    const QString folder = handed.captured(1);
    EXPECT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty()) << "the scan was saved there";

    EXPECT_EQ(exitStatus(push), 0);
    const QString all = log();
    EXPECT_TRUE(all.contains(QStringLiteral("the running instance answered YES"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("push scan done: the application ends"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("did not answer"))) << all.toStdString();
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
    ASSERT_TRUE(normal.waitForFinished(20'000));

    pressScan();
    const qint64 push = pushInstance();
    ASSERT_GT(push, 0) << log().toStdString();
    const QRegularExpressionMatch started =
        waitForLine(QStringLiteral("a normal instance \\(pid (\\d+)\\) was started on (.+)$"));
    ASSERT_TRUE(started.hasMatch()) << log().toStdString();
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
        << log().toStdString();
    EXPECT_EQ(exitStatus(push), 0);
    EXPECT_FALSE(log().contains(QStringLiteral("did not answer")));
    QDirIterator files(root(), {QStringLiteral("x")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << "no shell ran the folder's name";
}

} // namespace
