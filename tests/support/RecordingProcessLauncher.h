#pragma once

// A ProcessLauncher that records argument vectors instead of starting programs.

#include "ProcessLauncher.h"

#include <vector>

class RecordingProcessLauncher final : public ProcessLauncher {
public:
    static RecordingProcessLauncher& install();

    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) override;

    struct Launch {
        QString program;
        QStringList arguments;
    };
    std::vector<Launch> launches;
    bool succeed = true;
};
