#include "DesktopLaunchEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

namespace {

// Undoes the escapes every string value may carry.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar c = value.at(index);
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
        default: result.append(c).append(next); break;
        }
    }
    return result;
}

QStringList splitList(const QString& value)
{
    QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

// One word of the command line: its text, and whether any of it was quoted.
struct Word {
    QString text;
    bool quoted = false;
};

std::optional<QList<Word>> splitWords(const QString& exec)
{
    QList<Word> words;
    Word word;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        const QChar c = exec.at(index);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && index + 1 < exec.size()) {
                const QChar next = exec.at(index + 1);
                if (next == QLatin1Char('"') || next == QLatin1Char('`') || next == QLatin1Char('$')
                    || next == QLatin1Char('\\')) {
                    word.text.append(next);
                    ++index;
                } else {
                    word.text.append(c);
                }
            } else {
                // A field code inside quotes would be expanded by nobody: the
                // entry is malformed.
                if (c == QLatin1Char('%') && index + 1 < exec.size() && exec.at(index + 1) != QLatin1Char('%'))
                    return std::nullopt;
                if (c == QLatin1Char('%'))
                    ++index;
                word.text.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words.append(word);
            word = Word();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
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

} // namespace

std::optional<DesktopLaunchEntry> DesktopLaunchEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopLaunchEntry entry;
    entry.path = path;
    bool inGroup = false;
    bool hidden = false;
    QString type;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = unescapeValue(value);
        else if (key == QLatin1String("Exec"))
            entry.exec = unescapeValue(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = unescapeValue(value);
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = splitList(value);
        else if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (hidden || type != QLatin1String("Application") || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

QStringList DesktopLaunchEntry::arguments(const QStringList& files, const QList<QUrl>& urls) const
{
    const std::optional<QList<Word>> words = splitWords(exec);
    // The first word names the program itself; a field code there is no program.
    if (!words || words->isEmpty() || (!words->first().quoted && words->first().text.contains(QLatin1Char('%'))))
        return {};
    QStringList urlTexts;
    for (const QUrl& url : urls)
        urlTexts.append(url.toString(QUrl::FullyEncoded));
    QStringList result;
    for (const Word& word : *words) {
        if (!word.quoted && (word.text == QLatin1String("%F") || word.text == QLatin1String("%U"))) {
            result.append(word.text == QLatin1String("%F") ? files : urlTexts);
            continue;
        }
        if (!word.quoted && word.text == QLatin1String("%i")) {
            if (!icon.isEmpty())
                result << QStringLiteral("--icon") << icon;
            continue;
        }
        if (word.quoted) {
            result.append(word.text);
            continue;
        }
        QString text;
        bool dropped = false;
        for (qsizetype index = 0; index < word.text.size(); ++index) {
            const QChar c = word.text.at(index);
            if (c != QLatin1Char('%') || index + 1 == word.text.size()) {
                text.append(c);
                continue;
            }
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
    if (result.isEmpty() || result.first().isEmpty())
        return {};
    return result;
}

QStringList desktopEntryFiles()
{
    QStringList result;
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
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    return result;
}
