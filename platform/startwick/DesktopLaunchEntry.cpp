/*
 * Finds desktop entry files, reads one into a small record, and expands the record's command line
 * into an argument vector. The listing gives paths without opening the files; each path can then
 * be passed to read, which turns away what is not an application. The command line is kept as one
 * string and split only when arguments are asked for. Codes are expanded after that split, so a
 * file name with spaces stays one argument.
 */
#include "DesktopLaunchEntry.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Items are trimmed after the split, so one made of blanks becomes empty only then and needs the
// second removal: "a; ;b;" gives "a" and "b".
QStringList splitList(const QString& value)
{
    QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

QString keyValue(const std::map<QString, QString>& keys, const char* key)
{
    const auto found = keys.find(QString::fromLatin1(key));
    return found == keys.end() ? QString() : found->second;
}

} // namespace

std::optional<DesktopLaunchEntry> DesktopLaunchEntry::read(const QString& path)
{
    const std::map<QString, QString> keys = DesktopEntry::groupKeys(path);
    if (!DesktopEntry::isApplication(keys))
        return std::nullopt;
    DesktopLaunchEntry entry;
    entry.path = path;
    entry.name = keyValue(keys, "Name");
    entry.exec = keyValue(keys, "Exec");
    entry.icon = keyValue(keys, "Icon");
    entry.mimeTypes = splitList(keyValue(keys, "MimeType"));
    return entry;
}

QStringList DesktopLaunchEntry::arguments(const QStringList& files, const QList<QUrl>& urls) const
{
    const std::optional<QList<DesktopEntry::ExecWord>> words = DesktopEntry::execWords(exec);
    // The first word names the program itself; a field code there is no program.
    if (!words || words->isEmpty() || (!words->first().quoted && words->first().text.contains(QLatin1Char('%'))))
        return {};
    QStringList urlTexts;
    for (const QUrl& url : urls)
        urlTexts.append(url.toString(QUrl::FullyEncoded));
    QStringList result;
    for (const DesktopEntry::ExecWord& word : *words) {
        // Only here does a code give one argument per item. Inside a longer word the loop below
        // inserts the first item alone: for files a and b, "%F" gives two arguments, "x=%F" just
        // "x=a".
        if (!word.quoted && (word.text == QLatin1String("%F") || word.text == QLatin1String("%U"))) {
            result.append(word.text == QLatin1String("%F") ? files : urlTexts);
            continue;
        }
        // This code yields two arguments, which the loop below cannot do, as it builds one per
        // word.
        if (!word.quoted && word.text == QLatin1String("%i")) {
            if (!icon.isEmpty())
                result << QStringLiteral("--icon") << icon;
            continue;
        }
        // Quoted words are taken literally, and an empty one still counts as an argument.
        if (word.quoted) {
            result.append(word.text);
            continue;
        }
        QString text;
        // Set when a file or URL code had nothing to insert. Other text keeps the word alive:
        // without files "--in=%f" gives "--in=", while "%f" alone gives nothing.
        bool dropped = false;
        for (qsizetype index = 0; index < word.text.size(); ++index) {
            const QChar c = word.text.at(index);
            // A percent sign at the very end is kept as text; the test also keeps the read of the
            // code letter below within the word.
            if (c != QLatin1Char('%') || index + 1 == word.text.size()) {
                text.append(c);
                continue;
            }
            // The increment consumes the code letter, so "%%f" gives the text "%f" and not a file
            // name.
            switch (word.text.at(++index).unicode()) {
            case '%': text.append(QLatin1Char('%')); break;
            case 'f':
            case 'F':
                if (files.isEmpty())
                    dropped = true;
                else
                    text.append(files.first());
                break;
            case 'u':
            case 'U':
                if (urlTexts.isEmpty())
                    dropped = true;
                else
                    text.append(urlTexts.first());
                break;
            case 'c': text.append(name); break;
            case 'k': text.append(path); break;
            default: break; // deprecated and unknown codes vanish
            }
        }
        // A word that was only an empty field code gives no argument at all.
        if (!(dropped && text.isEmpty()) && !(text.isEmpty() && word.text.startsWith(QLatin1Char('%'))))
            result.append(text);
    }
    // A quoted empty first word passes the check at the top, so the program is tested again here.
    if (result.isEmpty() || result.first().isEmpty())
        return {};
    return result;
}

QStringList desktopEntryFiles()
{
    QStringList result;
    // The first folder with a file name wins. Contents are not looked at, so a user's entry that
    // read would reject still hides the system one.
    QSet<QString> ids;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            if (ids.contains(name))
                continue;
            ids.insert(name);
            result.append(dir.filePath(name));
        }
    }
    // Compares file names, since full paths would group the result by folder. The order is
    // case-sensitive: "Z.desktop" comes before "a.desktop".
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    return result;
}
