#include "MailtoEntries.h"

#include "DesktopLaunchEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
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

// An entry's file name: ".desktop" at the end, not hidden.
bool isEntryName(std::string_view name)
{
    constexpr std::string_view suffix = ".desktop";
    return name.size() > suffix.size() && name.ends_with(suffix) && name.front() != '.';
}

// A regular file or a link to one, as the folder listing counts entries.
bool isEntryFile(int folder, const char* name, unsigned char type)
{
    if (type == DT_REG)
        return true;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return ::fstatat(folder, name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// The ".desktop" files of a folder (regular files or links to one, hidden
// ones left out), unsorted. Read with readdir: the directory iterator makes
// a file information object for each of the thousands of entries a desktop
// holds, which cost more than the whole rest of the search.
QStringList entryNames(const QString& path)
{
    QStringList names;
    DIR* const folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return names;
    while (const dirent* item = ::readdir(folder)) {
        const std::string_view name = item->d_name;
        if (isEntryName(name) && isEntryFile(::dirfd(folder), item->d_name, item->d_type))
            names.append(QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))));
    }
    ::closedir(folder);
    return names;
}

// Of `ids`, those the listing of `path` would hold, without listing it.
QStringList existingEntries(const QString& path, const QStringList& ids)
{
    QStringList names;
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return names;
    for (const QString& id : ids) {
        const QByteArray name = QFile::encodeName(id);
        if (isEntryName(std::string_view(name.constData(), std::size_t(name.size())))
            && isEntryFile(folder, name.constData(), DT_UNKNOWN))
            names.append(id);
    }
    ::close(folder);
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
    // Read at once and scanned in place: line by line through the device
    // took longer than the rest of the search.
    const QByteArray text = file.readAll();
    bool inIndex = false;
    bool sawGroup = false;
    QStringList ids;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(from, end - from).trimmed();
        from = end + 1;
        if (line.startsWith('[')) {
            inIndex = line == "[MIME Cache]";
            sawGroup = sawGroup || inIndex;
            continue;
        }
        if (!inIndex || !line.startsWith(wanted))
            continue;
        for (QByteArrayView rest = line.sliced(wanted.size()); !rest.isEmpty();) {
            qsizetype stop = rest.indexOf(';');
            if (stop < 0)
                stop = rest.size();
            const QString name = QString::fromUtf8(rest.first(stop).trimmed());
            rest = rest.sliced(std::min(stop + 1, rest.size()));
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
    // The folders before whose ids are not in `earlier` yet: listed and
    // hashed only when a later folder has entries they could hide.
    QList<QStringList> earlierNames;
    QStringList unlistedFolders;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        const QFileInfo index(dir.filePath(QStringLiteral("mimeinfo.cache")));
        const std::optional<QStringList> listed =
            index.isFile() ? mimeIndexEntries(index.filePath(), kMailto) : std::nullopt;
        // An index written since the folder last changed knows every entry:
        // only the entries it names are read, and the folder is not listed.
        // The desktop's tool renames its index into place, which changes the
        // folder just after the index was written.
        const qint64 indexNs = listed ? modifiedNs(index.filePath()) : 0;
        const bool current = listed && indexNs + kRenameSlackNs >= modifiedNs(folder);
        QStringList names;   // this folder's ids, when it was listed
        QStringList candidates;
        if (current) {
            candidates = existingEntries(folder, *listed);
        } else {
            // Without an index every entry is read; with an older one, the
            // entries it names and those written after it.
            names = entryNames(folder);
            const QSet<QString> named = listed ? QSet<QString>(listed->cbegin(), listed->cend()) : QSet<QString>();
            for (const QString& name : std::as_const(names)) {
                if (!listed || named.contains(name) || modifiedNs(dir.filePath(name)) > indexNs)
                    candidates.append(name);
            }
        }
        if (!candidates.isEmpty()) {
            for (const QString& before : std::as_const(unlistedFolders))
                earlierNames.append(entryNames(before));
            unlistedFolders.clear();
            for (const QStringList& before : std::as_const(earlierNames))
                earlier.unite(QSet<QString>(before.cbegin(), before.cend()));
            earlierNames.clear();
            candidates.removeIf([&earlier](const QString& name) { return earlier.contains(name); });
        }
        if (current)
            unlistedFolders.append(folder);
        else
            earlierNames.append(names);
        for (const QString& name : std::as_const(candidates)) {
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
