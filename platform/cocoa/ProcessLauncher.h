#pragma once

// Every program start goes through here, as an argument vector, never a
// shell command. Tests install a recording launcher.

#include <QString>
#include <QStringList>

#include <memory>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher();

    // Starts `program` detached with `arguments`; gives its pid when asked.
    virtual bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) = 0;

    static ProcessLauncher& shared();
    static void setSharedForTest(std::unique_ptr<ProcessLauncher> launcher);
};

class DetachedProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) override;
};
