#pragma once

// The start of the process: the launch words a pending push-scan event turns
// into, and the entry that parses them and runs the application.

#include "PushScanEventFile.h"

#include <QStringList>

#include <optional>

struct LaunchArguments {
    QStringList words; // the program path first
    bool fromEvent = false; // the words are those of a push-scan event
    std::optional<PushScanEventData> block; // handed on only when the block alone describes the event
};

// The arguments the program runs with: those it was started with, or, when a
// fresh push-scan event file matches a known device and no "tsrfolder:" word
// with a folder was given, the words of that event.
LaunchArguments mfpLaunchArguments(const QStringList& processWords);

// The process's words as the launch parses them. A word keeps every byte it
// was given (FileOps::pathFromNative): a folder name that is not UTF-8 names
// the folder it was given for.
QStringList launchWordsFromArgv(int argc, const char* const* argv);

// Parses `argv` into gMFPGlobal, makes the application and runs its event
// loop; returns its exit status.
int mfpMain(int argc, char** argv, const PushScanEventData* eventData);
