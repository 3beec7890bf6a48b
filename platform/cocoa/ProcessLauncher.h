#pragma once

// Every program start goes through here, as an argument vector, never a
// shell command. Tests install a recording launcher.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How a desktop helper (xdg-open, xdg-email) ended. These helpers start even
// when nothing on the system can take the job, and tell so only in their exit
// status once they end.
enum class HelperEnd {
    HandedOn,    // status 0: a program took the job
    NoProgram,   // the helper did not start, or found no program (status 3)
    Failed,      // any other status, or the helper crashed
};

class ProcessLauncher {
public:
    using HelperEnded = std::function<void(HelperEnd)>;

    virtual ~ProcessLauncher();

    // Starts `program` detached with `arguments`; gives its pid when asked.
    virtual bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) = 0;
    // Starts a desktop helper and hears how it ends: `ended` is called once,
    // on the main thread; at once with NoProgram when the helper does not
    // start (then the answer is false). This default starts it detached and
    // cannot hear its status, so it answers HandedOn when it started.
    virtual bool startHelper(const QString& program, const QStringList& arguments, HelperEnded ended);

    static ProcessLauncher& shared();
    static void setSharedForTest(std::unique_ptr<ProcessLauncher> launcher);
};

class DetachedProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid = nullptr) override;
    // Runs the helper as our child and reads its exit status. A helper still
    // running when the application ends is stopped; what it started is not.
    bool startHelper(const QString& program, const QStringList& arguments, HelperEnded ended) override;
};
