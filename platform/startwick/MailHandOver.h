#pragma once

// Handing files to a mail program as attachments of a new message: the one
// place that builds these command lines, for the save job's mail and the
// scanner-button tasks alike. Nothing goes through a shell.
//
// The desktop's default mail program is reached through xdg-email; a chosen
// mail program gets its desktop entry's command line with a mailto: URL
// whose attach= fields carry the files' URLs. Main thread (ProcessLauncher).

#include "ProcessLauncher.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct DesktopLaunchEntry;

namespace MailHandOver {

// xdg-email's arguments: "--attach" and the path, for each file in order.
QStringList xdgEmailArguments(const QStringList& files);
// "mailto:?attach=<file URL>&attach=...", each file URL percent-encoded so
// that no "&", "?" or "#" in a file name can end the field.
QUrl mailtoWithAttachments(const QStringList& files);
// The chosen program's argument vector (program first); empty when its
// command line is malformed.
QStringList clientArguments(const DesktopLaunchEntry& client, const QStringList& files);

// Starts the default mail program (client nullptr) or the given one with the
// files attached. 0 when it started; -43 when there is nothing to start.
// `ended` hears once whether a mail program took the files: for the default
// one when xdg-email ends (it finds out only then that there is none), for a
// chosen one as soon as it started or could not.
int handOver(const DesktopLaunchEntry* client, const QStringList& files, ProcessLauncher::HelperEnded ended = {});

} // namespace MailHandOver
