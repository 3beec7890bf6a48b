#include "MailtoEntries.h"

#include "DesktopLaunchEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Modification time in nanoseconds since the epoch; 0 when unknown. Read
// directly: a file time as a local date would load the time zone data.
qint64 modifiedNs(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The ".desktop" files of a folder, unsorted, without a pattern match.
QStringList entryNames(const QDir& dir)
{
    QStringList names;
    QDirIterator it(dir.path(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.endsWith(QLatin1String(".desktop")))
            names.append(name);
    }
    return names;
}

const QString kMailto = QStringLiteral("x-scheme-handler/mailto");
// A larger index is no index a desktop writes.
constexpr qint64 kMaxIndexBytes = 64LL * 1024 * 1024;
// How much older than its folder's last change an index may be and still
// count as written after it.
constexpr qint64 kRenameSlackNs = 1000000000;

} // namespace

std::optional<QStringList> mimeIndexEntries(const QString& indexFile, const QString& mimeType)
{
    QFile file(indexFile);
    if (file.size() > kMaxIndexBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray wanted = mimeType.toUtf8() + '=';
    bool inIndex = false;
    bool sawGroup = false;
    QStringList ids;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inIndex = line == "[MIME Cache]";
            sawGroup = sawGroup || inIndex;
            continue;
        }
        if (!inIndex || !line.startsWith(wanted))
            continue;
        for (const QByteArray& id : line.mid(wanted.size()).split(';')) {
            const QString name = QString::fromUtf8(id.trimmed());
            if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !ids.contains(name))
                ids.append(name);
        }
    }
    if (!sawGroup)
        return std::nullopt;
    return ids;
}

QStringList mailtoEntryFiles()
{
    QStringList result;
    QSet<QString> earlier;   // ids of the folders before: they hide the same id here
    // Names of the folders before, hashed into `earlier` only when a later
    // folder has entries they could hide.
    QList<QStringList> earlierNames;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        const QFileInfo index(dir.filePath(QStringLiteral("mimeinfo.cache")));
        const std::optional<QStringList> listed =
            index.isFile() ? mimeIndexEntries(index.filePath(), kMailto) : std::nullopt;
        // An index written since the folder last changed knows every entry:
        // only the entries it names are read, and no entry is looked at
        // otherwise. The desktop's tool renames its index into place, which
        // changes the folder just after the index was written.
        const qint64 indexNs = listed ? modifiedNs(index.filePath()) : 0;
        const bool current = listed && indexNs + kRenameSlackNs >= modifiedNs(folder);
        const QStringList names = entryNames(dir);
        if (!names.isEmpty()) {
            for (const QStringList& before : std::as_const(earlierNames))
                earlier.unite(QSet<QString>(before.cbegin(), before.cend()));
            earlierNames.clear();
        }
        QStringList candidates;
        if (current) {
            const QSet<QString> named(listed->cbegin(), listed->cend());
            for (const QString& name : names) {
                if (named.contains(name) && !earlier.contains(name))
                    candidates.append(name);
            }
        } else {
            // Without an index every entry is read; with an older one, the
            // entries it names and those written after it.
            const QSet<QString> named = listed ? QSet<QString>(listed->cbegin(), listed->cend()) : QSet<QString>();
            for (const QString& name : names) {
                if (earlier.contains(name))
                    continue;
                if (!listed || named.contains(name) || modifiedNs(dir.filePath(name)) > indexNs)
                    candidates.append(name);
            }
        }
        earlierNames.append(names);
        for (const QString& name : candidates) {
            const QString path = dir.filePath(name);
            const std::optional<DesktopLaunchEntry> read = DesktopLaunchEntry::read(path);
            if (read && read->mimeTypes.contains(kMailto))
                result.append(path);
        }
    }
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    return result;
}
