#include "ProcessLauncher.h"

#include "SharedSlot.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcLauncher, "tessaro.launcher")

namespace {
constinit SharedSlot<ProcessLauncher> sharedProcessLauncherSlot;

// xdg-utils' exit status for "a required tool could not be found".
constexpr int kHelperFoundNoTool = 3;

HelperEnd helperEnd(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit)
        return HelperEnd::Failed;
    if (exitCode == 0)
        return HelperEnd::HandedOn;
    return exitCode == kHelperFoundNoTool ? HelperEnd::NoProgram : HelperEnd::Failed;
}
} // namespace

ProcessLauncher::~ProcessLauncher() = default;

ProcessLauncher& ProcessLauncher::shared()
{
    return sharedProcessLauncherSlot.get<DetachedProcessLauncher>();
}

void ProcessLauncher::setSharedForTest(std::unique_ptr<ProcessLauncher> launcher)
{
    sharedProcessLauncherSlot.set(std::move(launcher));
}

bool ProcessLauncher::startHelper(const QString& program, const QStringList& arguments, HelperEnded ended)
{
    const bool started = startDetached(program, arguments);
    if (ended)
        ended(started ? HelperEnd::HandedOn : HelperEnd::NoProgram);
    return started;
}

bool DetachedProcessLauncher::startDetached(const QString& program, const QStringList& arguments, qint64* pid)
{
    const bool started = QProcess::startDetached(program, arguments, QString(), pid);
    if (!started)
        qCWarning(lcLauncher) << "cannot start" << program;
    return started;
}

bool DetachedProcessLauncher::startHelper(const QString& program, const QStringList& arguments, HelperEnded ended)
{
    auto* process = new QProcess(QCoreApplication::instance());
    // The helper's own messages go to our log; it reads nothing from us.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, ended](int exitCode, QProcess::ExitStatus status) {
                         // The application ending stops a helper that still
                         // runs; that is nothing to tell the user about.
                         if (QCoreApplication::closingDown() || !QCoreApplication::instance())
                             return;
                         const HelperEnd end = helperEnd(exitCode, status);
                         if (end != HelperEnd::HandedOn)
                             qCWarning(lcLauncher) << program << "ended with status" << exitCode << "and did not do its job";
                         process->deleteLater();
                         if (ended)
                             ended(end);
                     });
    // A helper still waiting at quit (xdg-open waits for the program it
    // started when no desktop service answers) is stopped without a word;
    // the program it started goes on.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] {
            QObject::disconnect(process, &QProcess::finished, nullptr, nullptr);
            process->kill();
            process->waitForFinished();
        });
    }
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        qCWarning(lcLauncher) << "cannot start" << program << process->errorString();
        process->disconnect();
        delete process;
        if (ended)
            ended(HelperEnd::NoProgram);
        return false;
    }
    return true;
}
