/*
 * Derives every path of the application folder from one root and reads Info.plist when a value
 * from it is first needed. mainBundle() fills a process-wide slot on first use, unless
 * setMainBundlePathForTest() has already set one. The file names and identifiers go through
 * infoDictionary(), which keeps its result in the object, so a later change to the plist goes
 * unseen. pathForResource() builds on sharedSupportPath() and so depends on that dictionary too.
 */
#include "Bundle.h"

#include "PropertyList.h"
#include "SharedSlot.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcBundle, "tessaro.bundle")

namespace {
constinit SharedSlot<Bundle> mainBundleSlot;
} // namespace

Bundle::Bundle(QString bundlePath) : path(std::move(bundlePath)) {}

const Bundle& Bundle::mainBundle()
{
    if (!mainBundleSlot.peek()) {
        // The /proc entry is a link to the running binary; without resolving it, dir() would give
        // /proc/self and not the bin folder.
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        QDir folder = QFileInfo(executable).dir();   // .../Tessaro.app/bin
        folder.cdUp();
        mainBundleSlot.set(std::make_unique<Bundle>(folder.absolutePath()));
    }
    return *mainBundleSlot.peek();
}

void Bundle::setMainBundlePathForTest(const QString& bundlePath)
{
    mainBundleSlot.set(std::make_unique<Bundle>(QDir(bundlePath).absolutePath()));
}

QString Bundle::executablePath() const
{
    const QString name = infoDictionary().value(QStringLiteral("CFBundleExecutable"), QStringLiteral("Tessaro")).toString();
    return path + QStringLiteral("/bin/") + name;
}

QString Bundle::sharedSupportPath() const
{
    // The folder comes from CFBundleName, not from where infoDictionary() found the plist, so the
    // two names have to agree.
    const QString name = infoDictionary().value(QStringLiteral("CFBundleName"), QStringLiteral("Tessaro")).toString();
    return path + QStringLiteral("/share/") + name;
}

QString Bundle::libraryPath() const
{
    return path + QStringLiteral("/lib");
}

QString Bundle::builtInPlugInsPath() const
{
    return path + QStringLiteral("/lib/plugins");
}

QString Bundle::bundleIdentifier() const
{
    return infoDictionary().value(QStringLiteral("CFBundleIdentifier"), QString::fromLatin1(kMainBundleIdentifier)).toString();
}

QString Bundle::version() const
{
    return infoDictionary().value(QStringLiteral("CFBundleVersion")).toString();
}

QVariantMap Bundle::infoDictionary() const
{
    if (!infoLoaded) {
        // Set before the read, so a failed one is not repeated or logged again; info stays empty
        // and the callers' defaults apply.
        infoLoaded = true;
        // Info.plist sits in share/<folder>; the folder's name is what the
        // file itself says, so look for the one Info.plist under share/.
        const QDir share(path + QStringLiteral("/share"));
        // The first folder by name that holds an Info.plist decides; the search ends there even
        // when that plist cannot be parsed.
        for (const QString& folder : share.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file = share.filePath(folder + QStringLiteral("/Info.plist"));
            if (!QFileInfo::exists(file))
                continue;
            QString error;
            const auto value = PropertyList::readFile(file, &error);
            if (value)
                info = value->toMap();
            else
                qCWarning(lcBundle) << error;
            break;
        }
    }
    return info;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    const QString file = sharedSupportPath() + QLatin1Char('/') + name + (type.isEmpty() ? QString() : QLatin1Char('.') + type);
    return QFileInfo::exists(file) ? file : QString();
}
