#pragma once

// Applications as the desktop knows them: desktop entries ("*.desktop",
// [Desktop Entry] group). An application is an entry of type Application
// with a command; a program counts as one when an installed entry's Exec
// names it. Files are only read, never run. Main thread or any thread.
// The one reader of entry files and of their Exec lines: the launcher's
// entries (DesktopLaunchEntry) are built on it.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace DesktopEntry {

// The keys of an entry's [Desktop Entry] group, the value escapes (\s, \n,
// \t, \r, \\) undone; the first value of a key counts. Empty when the
// file cannot be read.
std::map<QString, QString> groupKeys(const QString& entryPath);
// Whether the keys describe an application: type Application, not hidden,
// with a command.
bool isApplication(const std::map<QString, QString>& keys);

// One word of an Exec line: its text, quotes and their escapes taken off,
// and whether any of it was quoted (a quoted word holds no field code).
struct ExecWord {
    QString text;
    bool quoted = false;
};
// The words of an Exec line, split as the entry format says (blanks part
// them, double quotes keep them whole). None for an unterminated quote or
// a field code inside quotes; %% inside quotes stays one %.
std::optional<QList<ExecWord>> execWords(const QString& exec);

struct Application {
    QString entryPath; // the entry file, links resolved
    QString entryId;   // its file name, the id the desktop knows it by
    QString name;      // the name it shows in the user's language
};

// The name an entry shows in the user's language: Name[ll_CC], Name[ll],
// then Name. Null when the file cannot be read or has no name.
QString displayName(const QString& entryPath);

// The application `path` stands for, after its links are resolved: an
// application entry itself, or a program named by the Exec of an entry in
// `entryFolders` (by default the applications folders of the system and
// the user). None for anything else, or a path that does not exist.
std::optional<Application> applicationForPath(const QString& path, const QStringList& entryFolders = {});

} // namespace DesktopEntry
