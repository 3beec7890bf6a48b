#pragma once

// Desktop services: open a URL in its application, show files in the file
// manager, move files to the trash.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Workspace {

// xdg-open through the ProcessLauncher.
bool openURL(const QUrl& url);
// The file manager's ShowItems over D-Bus; xdg-open on the folder when no
// file manager answers.
bool revealFiles(const QStringList& paths);
bool revealFolder(const QString& folder);
// The freedesktop trash; false when the file could not be moved there.
bool recycle(const QString& path);

} // namespace Workspace
