#pragma once

// A desktop entry (the ".desktop" files under the data folders'
// "applications"): its name, mime types and command line. The command line is
// turned into an argument vector by the entry format's own quoting and field
// codes; it never goes through a shell, so no file name or URL can change
// which program runs or what else it does. Any thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

struct DesktopLaunchEntry {
    QString path;       // the file it was read from
    QString name;       // Name=
    QString exec;       // Exec=, with the value escapes (\s, \n, \t, \r, \\) undone
    QString icon;       // Icon=
    QStringList mimeTypes;

    // The [Desktop Entry] group of `path`; nullopt when the file cannot be
    // read, is hidden or no application, or has no Exec=.
    static std::optional<DesktopLaunchEntry> read(const QString& path);

    // The program and its arguments for opening `files` (for %f, %F) and
    // `urls` (for %u, %U). %F and %U stand alone and give one argument per
    // item; %f and %u give the first item; %i, %c, %k and %% as the format
    // says; deprecated codes vanish. Empty when the line is malformed (an
    // unterminated quote, a field code inside quotes, nothing to run).
    QStringList arguments(const QStringList& files, const QList<QUrl>& urls) const;
};

// The ".desktop" files of every applications folder (the user's first), an
// id met twice counting only once, in id order.
QStringList desktopEntryFiles();
