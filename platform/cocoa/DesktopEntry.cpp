/*
 * Reads desktop entry files and finds the application a path belongs to. A path is first resolved
 * through its links; an entry file is then read directly, while for a program the entry folders
 * are searched for an entry whose Exec line starts that same file. Both ways parse the entry into
 * a key map, test it for being an application and pick a localised name. Nothing is cached, so
 * each lookup reads the files again.
 */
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

// Undoes the escapes every string value may carry.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value.at(index);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || index + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++index);
        switch (next.unicode()) {
        case 's': result.append(QLatin1Char(' ')); break;
        case 'n': result.append(QLatin1Char('\n')); break;
        case 't': result.append(QLatin1Char('\t')); break;
        case 'r': result.append(QLatin1Char('\r')); break;
        case '\\': result.append(QLatin1Char('\\')); break;
        // An unknown escape keeps its backslash. Exec lines need this, because execWords undoes a
        // second layer: \\$ in a quoted part of the file becomes \$ here and $ there.
        default: result.append(c).append(next); break;
        }
    }
    return result;
}

QString value(const std::map<QString, QString>& keys, const QString& key)
{
    const auto found = keys.find(key);
    return found == keys.end() ? QString() : found->second;
}

QString nameOf(const std::map<QString, QString>& keys)
{
    // For the locale de_AT this tries Name[de_AT], then Name[de], then Name. An empty value counts
    // as missing.
    const QString locale = QLocale().name();
    for (const QString& key : { QStringLiteral("Name[%1]").arg(locale),
             QStringLiteral("Name[%1]").arg(locale.section(QLatin1Char('_'), 0, 0)), QStringLiteral("Name") }) {
        const QString name = value(keys, key);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// The program of an Exec line: its first word; a bare name is looked up on
// the search path.
QString programOf(const QString& exec)
{
    const std::optional<QList<ExecWord>> words = execWords(exec);
    if (!words || words->isEmpty())
        return {};
    QString word = words->first().text;
    // A line that starts with "" has an empty first word, which names no program.
    if (word.isEmpty())
        return {};
    if (!word.contains(QLatin1Char('/')))
        word = QStandardPaths::findExecutable(word);
    // The canonical path makes the result comparable with the resolved target in
    // applicationForPath; it is empty when the file does not exist.
    return word.isEmpty() ? QString() : QFileInfo(word).canonicalFilePath();
}

std::optional<Application> applicationOf(const QString& entryPath)
{
    const auto keys = groupKeys(entryPath);
    // An unreadable file gives an empty map, which fails this test too.
    if (!isApplication(keys))
        return std::nullopt;
    return Application { entryPath, QFileInfo(entryPath).fileName(), nameOf(keys) };
}

} // namespace

std::map<QString, QString> groupKeys(const QString& entryPath)
{
    std::map<QString, QString> keys;
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QByteArray text = file.read(kMaxDesktopEntryBytes);
    bool inEntry = false;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        // The last line may lack a newline; from then passes the end and the loop stops.
        if (end < 0)
            end = text.size();
        const QString line = QString::fromUtf8(QByteArrayView(text).sliced(from, end - from)).trimmed();
        from = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The group ends at the next header: what follows (actions,
            // other groups) is not looked at.
            if (inEntry)
                break;
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Keys outside the entry group and lines with nothing before the equals sign are dropped.
        // Of duplicate keys the first stays, since try_emplace does not overwrite.
        if (inEntry && equals > 0)
            keys.try_emplace(line.left(equals).trimmed(), unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

// A missing key reads as empty, so an entry without Hidden passes but one without Type or Exec
// does not. The comparisons are case-sensitive.
bool isApplication(const std::map<QString, QString>& keys)
{
    return value(keys, QStringLiteral("Type")) == QLatin1String("Application")
        && value(keys, QStringLiteral("Hidden")) != QLatin1String("true")
        && !value(keys, QStringLiteral("Exec")).isEmpty();
}

// Splits an Exec value at blanks outside quotes. Quoted and bare parts that touch form one word:
// a"b c"d gives ab cd, marked quoted. A blank line gives an empty list; nullopt means malformed.
// Outside quotes percent signs are copied as they stand, so %f remains in the word.
std::optional<QList<ExecWord>> execWords(const QString& exec)
{
    QList<ExecWord> words;
    ExecWord word;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec.at(index);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && index + 1 < exec.size()) {
                const QChar next = exec.at(index + 1);
                // Inside quotes only these four characters can be escaped. Before any other the
                // backslash stays, and that character is handled on the next pass.
                if (next == QLatin1Char('"') || next == QLatin1Char('`') || next == QLatin1Char('$')
                    || next == QLatin1Char('\\')) {
                    word.text.append(next);
                    ++index;
                } else {
                    word.text.append(c);
                }
            } else {
                // A field code inside quotes would be expanded by nobody: the
                // line is malformed.
                if (c == QLatin1Char('%') && index + 1 < exec.size() && exec.at(index + 1) != QLatin1Char('%'))
                    return std::nullopt;
                // A doubled percent sign stands for one: the second is skipped and the first
                // appended.
                if (c == QLatin1Char('%'))
                    ++index;
                word.text.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words.append(word);
            word = ExecWord();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            // Set at the opening quote, so that "" yields an empty word instead of none.
            inWord = true;
            word.quoted = true;
        } else {
            word.text.append(c);
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

QString displayName(const QString& entryPath)
{
    return nameOf(groupKeys(entryPath));
}

std::optional<Application> applicationForPath(const QString& path, const QStringList& entryFolders)
{
    // Links first: what counts is what the link points at.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Empty when the path does not exist or its link leads nowhere.
    if (target.isEmpty())
        return std::nullopt;
    const QFileInfo info(target);
    if (!info.isFile())
        return std::nullopt;
    // An entry file needs no execute permission, and entryFolders plays no part for it.
    if (target.endsWith(QLatin1String(".desktop")))
        return applicationOf(target);
    if (!info.isExecutable())
        return std::nullopt;
    const QStringList folders = entryFolders.isEmpty()
        ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
        : entryFolders;
    // The first match wins: folders in the order given, entries by name within each.
    for (const QString& folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const auto keys = groupKeys(entry.filePath());
            // Both sides are link-free paths. If foo on the search path links to /opt/foo/run,
            // Exec=foo %U matches a target of /opt/foo/run.
            if (isApplication(keys) && programOf(value(keys, QStringLiteral("Exec"))) == target)
                return Application { entry.canonicalFilePath(), entry.fileName(), nameOf(keys) };
        }
    }
    return std::nullopt;
}

} // namespace DesktopEntry
