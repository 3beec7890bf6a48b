/*
 * Keeps each requested start in `launches` and answers with `succeed`, so a test decides whether
 * programs seem to start. A started helper's callback waits in `runningHelpers` until endHelpers()
 * calls it.
 */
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

bool RecordingProcessLauncher::startHelper(const QString& program, const QStringList& arguments, HelperEnded ended)
{
    const bool started = startDetached(program, arguments);
    if (!started) {
        if (ended)
            ended(HelperEnd::NoProgram);
        return false;
    }
    if (ended)
        runningHelpers.push_back(std::move(ended));
    return true;
}

void RecordingProcessLauncher::endHelpers(HelperEnd end)
{
    std::vector<HelperEnded> ending;
    // Emptied before the calls: a callback that starts another helper adds to the member, not to
    // the vector being walked.
    ending.swap(runningHelpers);
    for (const HelperEnded& ended : ending)
        ended(end);
}
