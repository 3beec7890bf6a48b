#pragma once

// Applications as the desktop knows them: desktop entries ("*.desktop",
// [Desktop Entry] group). An application is an entry of type Application
// with a command; a program counts as one when an installed entry's Exec
// names it. Files are only read, never run. Main thread or any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace DesktopEntry {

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
