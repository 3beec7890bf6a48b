#pragma once

// A ProcessLauncher that records argument vectors instead of starting programs.

#include "ProcessLauncher.h"

#include <vector>

class RecordingProcessLauncher final : public ProcessLauncher {
public:
    static RecordingProcessLauncher& install();

    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) override;
    // Records the helper like any start; one that starts keeps running until
    // endHelpers() says how it ended, one that does not ends at once.
    bool startHelper(const QString& program, const QStringList& arguments, HelperEnded ended) override;
    // Ends every running helper with `end`, in start order.
    void endHelpers(HelperEnd end);

    struct Launch {
        QString program;
        QStringList arguments;
    };
    std::vector<Launch> launches;
    bool succeed = true;
    std::vector<HelperEnded> runningHelpers;
};
