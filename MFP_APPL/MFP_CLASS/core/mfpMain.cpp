/*
 * Chooses the words a launch runs with and carries the process from parsing them to the end of the
 * event loop. mfpLaunchArguments decides between the start words and those of a push-scan event,
 * and launchWordsFromArgv decodes the raw arguments. mfpMain parses first, then creates the
 * application and its lifecycle object, which goes through its two launch steps before the loop
 * and hears of the end through aboutToQuit.
 */
#include "mfpMain.h"

#include "AppDelegate.h"
#include "TerminationSignals.h"
#include "mfpLaunchArgument.h"

#include "FileOps.h"

#include <QApplication>

LaunchArguments mfpLaunchArguments(const QStringList& processWords)
{
    LaunchArguments arguments { processWords, false, std::nullopt };
    PushScanEvent event;
    if (!GetPushScanFile(&event))
        return arguments;
    // A hand-over from a push-scan instance wins over an event file.
    for (const QString& word : processWords) {
        // The length test passes over a bare prefix: "tsrfolder:" alone has 10 characters, which
        // is not more than 11 - 1, so the event is still used.
        if (word.startsWith(QLatin1String("tsrfolder:")) && word.size() > qsizetype(sizeof("tsrfolder:") - 1))
            return arguments;
    }
    const QString program = processWords.value(0);
    arguments.fromEvent = true;
    arguments.words = QStringList { program, QStringLiteral("driver:") + event.dataSourceName };
    // With scantype -1 the words stop at the driver and the block carries the event; otherwise
    // four more words describe it and block stays empty.
    if (event.scantype == -1) {
        arguments.block = event.block;
        return arguments;
    }
    arguments.words << QStringLiteral("scantype:") + QString::number(event.scantype)
                    << QStringLiteral("eventtype:") + QString::number(event.eventtype)
                    << QStringLiteral("documenttype:") + QString::number(event.documenttype)
                    << QStringLiteral("tsps:") + event.path;
    return arguments;
}

QStringList launchWordsFromArgv(int argc, const char* const* argv)
{
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words.append(FileOps::pathFromNative(QByteArray(argv[i])));
    return words;
}

int mfpMain(int argc, char** argv, const PushScanEventData* eventData)
{
    // From the moment this instance records itself it must get to its
    // terminate step, also when it is asked to end before the loop runs.
    TerminationSignals::catchEarly();
    // Must come before QApplication, whose constructor takes argc by reference and removes the
    // options Qt itself understands.
    mfpAnalyzeArgument(launchWordsFromArgv(argc, argv), eventData);

    QApplication application(argc, argv);
    const TerminationSignals termination;
    const std::unique_ptr<ApplicationLifecycle> lifecycle = std::make_unique<AppDelegate>();
    setRunningLifecycle(lifecycle.get());
    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, [&lifecycle] { lifecycle->applicationWillTerminate(); });
    lifecycle->applicationWillFinishLaunching();
    lifecycle->applicationDidFinishLaunching();
    // quit() has no effect before exec() runs, so the call is queued and takes effect once the
    // loop starts.
    if (TerminationSignals::requested())
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    const int status = application.exec();
    // Cleared while lifecycle still exists, since the object is destroyed on return.
    setRunningLifecycle(nullptr);
    return status;
}
