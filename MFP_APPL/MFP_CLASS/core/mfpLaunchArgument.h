#pragma once

// The launch words and options of the application, parsed into gMFPGlobal.
// The same parser runs for the process's own arguments before the event loop
// starts and for the words of a later open request.
//
// Words (a prefix of one argument, the value is the rest):
//   "driver:" scanner name (at most 99 bytes), "scantype:" one digit,
//   "eventtype:" number, "documenttype:" one digit, "tsrfolder:" folder path,
//   "parentPid:" pid (honoured only for a live process of our executable),
//   "tsps:" event-file path, and options "-d=", "-n=", "-o=", "-f=".
// Refused and logged: scanner names over their length, values that are not
// numbers; the word then counts as not given. Main thread.

#include "PushScanEventFile.h"

#include <QLoggingCategory>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcLaunch)

// Fills the launch fields of gMFPGlobal from `words` (a program path among
// them matches nothing) and puts the rest of the record into its start state.
// With `eventData` and a "driver:" name the launch is a push scan whose
// settings are decoded from the block.
void mfpAnalyzeArgument(const QStringList& words, const PushScanEventData* eventData);
// The same for the words of an open request. Once the core controller exists
// (mfpAppDelegate::registered()), only the launch fields change: the running
// services, folders and printer records stay.
void mfpAnalyzeArgumentC(const QStringList& words);

// The entry of the process information that the start state replaced with
// this process's id (0 when there was none): a launch that ends because
// another instance runs puts it back, so the entry keeps naming that instance.
qint64 mfpReplacedProcessInfoEntry();

// One word beginning with "-": "-d=", "-n=", "-o=" or "-f=" and a value.
void analyzeLaunchOptions(const QString& word);
void analyzeLaunchOptionScanner(const QString& value);
void analyzeLaunchOptionNotShow(const QString& value);
void analyzeLaunchOptionViewMode(const QString& value);
void analyzeLaunchOptionCallApp(const QString& value);
