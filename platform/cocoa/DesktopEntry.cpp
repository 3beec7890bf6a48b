#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <map>

namespace DesktopEntry {

namespace {

// Entries are a few kilobytes; a larger file is not read whole.
constexpr qint64 kMaxDesktopEntryBytes = 256 * 1024;

// The keys of the [Desktop Entry] group; the first value of a key counts.
std::map<QString, QString> entryKeys(const QString& path)
{
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : file.read(kMaxDesktopEntryBytes).split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0)
            keys.try_emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

QString value(const std::map<QString, QString>& keys, const QString& key)
{
    const auto found = keys.find(key);
    return found == keys.end() ? QString() : found->second;
}

QString nameOf(const std::map<QString, QString>& keys)
{
    const QString locale = QLocale().name();
    for (const QString& key : { QStringLiteral("Name[%1]").arg(locale),
             QStringLiteral("Name[%1]").arg(locale.section(QLatin1Char('_'), 0, 0)), QStringLiteral("Name") }) {
        const QString name = value(keys, key);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

bool isApplicationEntry(const std::map<QString, QString>& keys)
{
    return value(keys, QStringLiteral("Type")) == QLatin1String("Application")
        && value(keys, QStringLiteral("Hidden")) != QLatin1String("true")
        && !value(keys, QStringLiteral("Exec")).isEmpty();
}

// The program of an Exec line: its first word, quotes taken off; a bare
// name is looked up on the search path.
QString programOf(const QString& exec)
{
    QString word;
    if (exec.startsWith(QLatin1Char('"'))) {
        const qsizetype end = exec.indexOf(QLatin1Char('"'), 1);
        word = exec.mid(1, end < 0 ? -1 : end - 1);
    } else {
        word = exec.section(QLatin1Char(' '), 0, 0);
    }
    if (word.isEmpty())
        return {};
    if (!word.contains(QLatin1Char('/')))
        word = QStandardPaths::findExecutable(word);
    return word.isEmpty() ? QString() : QFileInfo(word).canonicalFilePath();
}

std::optional<Application> applicationOf(const QString& entryPath)
{
    const auto keys = entryKeys(entryPath);
    if (!isApplicationEntry(keys))
        return std::nullopt;
    return Application { entryPath, QFileInfo(entryPath).fileName(), nameOf(keys) };
}

} // namespace

QString displayName(const QString& entryPath)
{
    return nameOf(entryKeys(entryPath));
}

std::optional<Application> applicationForPath(const QString& path, const QStringList& entryFolders)
{
    // Links first: what counts is what the link points at.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    const QFileInfo info(target);
    if (!info.isFile())
        return std::nullopt;
    if (target.endsWith(QLatin1String(".desktop")))
        return applicationOf(target);
    if (!info.isExecutable())
        return std::nullopt;
    const QStringList folders = entryFolders.isEmpty()
        ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
        : entryFolders;
    for (const QString& folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const auto keys = entryKeys(entry.filePath());
            if (isApplicationEntry(keys) && programOf(value(keys, QStringLiteral("Exec"))) == target)
                return Application { entry.canonicalFilePath(), entry.fileName(), nameOf(keys) };
        }
    }
    return std::nullopt;
}

} // namespace DesktopEntry
