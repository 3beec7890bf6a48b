/*
 * Gives a test what it needs to run the built program and to know how far it has come. programPath
 * and programEnvironment supply a QProcess with its start values, waitForLog follows standard
 * error, and servesCalls asks over the session bus. The caller keeps the log between calls, so
 * text read earlier still counts.
 */
#include "ProgramProcess.h"
#include "TestPaths.h"

#include "ApplicationBus.h"

#include <QDBusConnection>
#include <QDBusMessage>

QString programPath()
{
    return tessaroBundlePath("/bin/Tessaro");
}

QProcessEnvironment programEnvironment(const QString& loggingRules)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SANE_CONFIG_DIR"), tessaroBundlePath("/share/Tessaro/sane"));
    const QString libraries = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    // The bundle's folder is searched first: "/x" becomes "<bundle>/lib/sane:/x". With nothing
    // inherited no colon is added, because the loader takes an empty entry as the current folder.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       tessaroBundlePath("/lib/sane")
                           + (libraries.isEmpty() ? QString() : QLatin1Char(':') + libraries));
    if (!loggingRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    return environment;
}

bool waitForLog(QProcess& program, QByteArray* log, const QByteArray& text)
{
    program.setReadChannel(QProcess::StandardError);
    while (true) {
        const qsizetype at = log->indexOf(text);
        if (at >= 0 && log->indexOf('\n', at) >= 0)
            return true;
        if (program.state() == QProcess::NotRunning || !program.waitForReadyRead(kProgramWaitMs)) {
            *log += program.readAllStandardError();
            // At the end of the process or after the timeout, the text counts even without its
            // newline.
            return log->contains(text);
        }
        *log += program.readAllStandardError();
    }
}

bool servesCalls(int timeoutMs)
{
    const QDBusMessage probe = QDBusMessage::createMethodCall(QLatin1String(ApplicationBus::kServiceName),
        QLatin1String(ApplicationBus::kObjectPath), QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    // A timeout or a missing service comes back as an error message, hence false.
    return QDBusConnection::sessionBus().call(probe, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}
