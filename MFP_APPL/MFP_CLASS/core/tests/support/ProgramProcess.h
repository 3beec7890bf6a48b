#pragma once

// The built program as a process of a test: it runs offscreen with the
// test's private home and the application's own SANE configuration, so it
// finds the virtual scanner, and its log is read from its standard error.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

QString programPath();
// The test process's environment (its private home included) plus the
// platform, the SANE configuration and `loggingRules`.
QProcessEnvironment programEnvironment(const QString& loggingRules = {});

// A test ends the program with QProcess::terminate() (SIGTERM), never with
// kill() on processId(): once the program has ended that id is 0, and kill(0)
// signals the whole process group, CTest included.

// How long a test waits for the program's next log line or for its end. A
// started program takes milliseconds for either, but under a sanitizer on a
// loaded machine it can be silent for many seconds: the bound is only
// against a hang.
inline constexpr int kProgramWaitMs = 120'000;

// Reads the process's standard error into *log until it holds `text` in a
// complete line, the process ends or kProgramWaitMs pass without a line;
// true when the text came.
bool waitForLog(QProcess& program, QByteArray* log, const QByteArray& text);

// Once the name is claimed, the first instance still builds its windows
// before it serves calls, for seconds on a loaded machine. The bus delivers
// an introspection of the instance's object on its main thread, so a reply
// means it is up and listening.
bool servesCalls(int timeoutMs);
