#pragma once

// A reopen request while the application runs: a pending push-scan event
// becomes a scanner-button task of this instance; otherwise the process
// information decides between bringing an instance to the front and starting
// a new copy of the program. Main thread only.

#include <QUrl>

// Whether a reopen may start a new copy of the program. A request that a
// just started copy handed over must not: that copy would hand over again.
enum class CopyStart { Allowed, Refused };

// 1 when a new copy of the program was started, else 0. With 0 the caller
// does its ordinary reopen handling.
int ProcessReopenEvent(CopyStart copyStart = CopyStart::Allowed);
// 1 when a new copy may be started; 0 when an instance was brought to the
// front instead. `noEventFile`: no push-scan event file was found.
int CanLaunchProcess(bool noEventFile);
// True when the folder exists or could be made (its parent must exist).
bool OpenFolderAtURL(const QUrl& folder);
