#pragma once

// Processes of this application: pids, and "alive" meaning a running process
// of our user and our executable. Any thread.

#include <QList>
#include <QString>

namespace ProcessServices {

qint64 currentPid();
// The executable of this process (/proc/self/exe resolved).
QString currentExecutable();
// True when `pid` runs, belongs to our uid and runs the same executable file
// as this process (compared by device and inode, so a rebuilt binary at the
// same path does not count).
bool isOurProcess(qint64 pid);
// Other live processes of our executable and uid, this one excluded.
QList<qint64> otherInstances();

// When `pid` started, in clock ticks since boot (/proc/<pid>/stat, field
// 22); -1 when no such process runs. With the pid it names one process for
// good: a pid used again belongs to a process that started later.
qint64 startTime(qint64 pid);

} // namespace ProcessServices
