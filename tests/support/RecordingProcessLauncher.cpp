#include "RecordingProcessLauncher.h"

RecordingProcessLauncher& RecordingProcessLauncher::install()
{
    auto launcher = std::make_unique<RecordingProcessLauncher>();
    RecordingProcessLauncher& ref = *launcher;
    ProcessLauncher::setSharedForTest(std::move(launcher));
    return ref;
}

bool RecordingProcessLauncher::startDetached(const QString& program, const QStringList& arguments, qint64* pid)
{
    launches.push_back({program, arguments});
    if (pid)
        *pid = 0;
    return succeed;
}
