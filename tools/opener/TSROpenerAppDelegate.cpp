#include "TSROpenerAppDelegate.h"

#include "Bundle.h"
#include "ProcessLauncher.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcOpener, "tessaro.opener")

TSROpenerAppDelegate::TSROpenerAppDelegate(const Bundle& openerBundle, QObject* parent)
    : QObject(parent), opener(openerBundle)
{
}

QString TSROpenerAppDelegate::executableOfApplicationFolder(const QString& appFolder)
{
    const Bundle target(appFolder);
    const QVariant name = target.infoDictionary().value(QStringLiteral("CFBundleExecutable"));
    const QString executable = name.typeId() == QMetaType::QString ? name.toString() : QString();
    // Only a plain file name inside the folder's bin: a name with a slash or
    // a dot-dot would start a program outside the application folder.
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable == QStringLiteral(".")
        || executable == QStringLiteral("..")) {
        qCWarning(lcOpener) << appFolder << "names no plain executable:" << name;
        return {};
    }
    const QString bin = QFileInfo(appFolder + QStringLiteral("/bin")).canonicalFilePath();
    const QFileInfo program(appFolder + QStringLiteral("/bin/") + executable);
    const QFileInfo real(program.canonicalFilePath());
    if (bin.isEmpty() || !real.isFile() || !real.isExecutable() || real.absolutePath() != bin) {
        qCWarning(lcOpener) << program.filePath() << "is not an executable file of" << appFolder;
        return {};
    }
    return program.absoluteFilePath();
}

bool TSROpenerAppDelegate::applicationDidFinishLaunching()
{
    bool started = false;
    const QString setting = opener.pathForResource(QStringLiteral("Setting"), QStringLiteral("plist"));
    QString error;
    const auto value = setting.isEmpty() ? std::nullopt : PropertyList::readFile(setting, &error);
    const QVariant path = value ? value->toMap().value(QStringLiteral("Path")) : QVariant();
    if (path.typeId() == QMetaType::QString && QDir::isRelativePath(path.toString()) && !path.toString().isEmpty()) {
        // Resolved against whatever folder the opener was started in, a
        // relative "Path" could start any program found there.
        qCWarning(lcOpener) << "the application to open is not an absolute path:" << path.toString();
    } else if (path.typeId() == QMetaType::QString && !path.toString().isEmpty()) {
        // The extension is appended as it stands: a "Path" that already ends
        // in ".app" names a folder that does not exist.
        const QString program = executableOfApplicationFolder(path.toString() + QStringLiteral(".app"));
        if (!program.isEmpty())
            started = ProcessLauncher::shared().startDetached(program, {});
    } else {
        qCWarning(lcOpener) << "no application to open in" << (setting.isEmpty() ? opener.sharedSupportPath() : setting) << error;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return started;
}
