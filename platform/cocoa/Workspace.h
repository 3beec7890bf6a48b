#pragma once

// Desktop services: open a URL in its application, show files in the file
// manager, move files to the trash.

#include "ProcessLauncher.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Workspace {

// xdg-open through the ProcessLauncher. `ended`, when given, hears once how
// the job ended (ProcessLauncher::startHelper); false when it could not start.
bool openURL(const QUrl& url, ProcessLauncher::HelperEnded ended = {});
// The file manager's ShowItems over D-Bus; xdg-open on the folder when no
// file manager answers.
bool revealFiles(const QStringList& paths, ProcessLauncher::HelperEnded ended = {});
bool revealFolder(const QString& folder, ProcessLauncher::HelperEnded ended = {});
// The freedesktop trash; false when the file could not be moved there.
bool recycle(const QString& path);

} // namespace Workspace
