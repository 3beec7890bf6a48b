#pragma once

// The alert family: every error, warning and confirmation the application
// shows. Messages come as keys of the string table (_ResStr) or as ready
// texts (_NSStr); explanations are always shown literally, never read as a
// format. Every function beeps once before it shows anything. Types: 0 error
// (the OK-only alerts then show the message alone), 1 and 3 information,
// 2 warning; any other type only beeps, and the questions then answer false.
// The windows given to the OK alerts take no mouse clicks while the alert is
// up and accept them afterwards. Main thread only.

#include "AlertService.h"
#include "MacTypes.h"
#include "ProcessLauncher.h"

#include <QString>

#include <cstdint>

class QWidget;

void mfp_Alert_StdOkAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    QWidget* firstWindow, QWidget* secondWindow);
void mfp_Alert_StdOkAlert_NSStr(
    AlertType type, const QString& message, const QString& explanation, QWidget* firstWindow, QWidget* secondWindow);
void mfp_Alert_AdjustMessageOkAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    QWidget* firstWindow, QWidget* secondWindow);
// The OK alert of `messageKey` whose text the caller filled in.
void mfp_Alert_StdOkAlert_Filled(AlertType type, const QString& messageKey, const QString& filledText, QWidget* window);

// OK (default) and Cancel; true for OK.
bool mfp_Alert_StdOkCancelAlert_ResStr(
    AlertType type, const QString& messageKey, const QString& explanationKey, QWidget* window);
// The OK and Cancel alert of `messageKey` whose text the caller filled in.
bool mfp_Alert_StdOkCancelAlert_Filled(AlertType type, const QString& messageKey, const QString& filledText,
    QWidget* window);
// Two buttons with ready titles; true for the default one.
bool mfp_Alert_CustomOkCabcelAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    const QString& defaultTitle, const QString& alternateTitle);
bool mfp_Alert_CustomOkCabcelAlert_NSStr(AlertType type, const QString& message, const QString& explanation,
    const QString& defaultTitle, const QString& alternateTitle);

// Attached to `window`; a modal panel when there is none.
void mfp_Alert_StdOkAlertSheet_ResStr(
    QWidget* window, AlertType type, const QString& messageKey, const QString& explanationKey);
void mfp_Exe_Alert_StdOkAlertSheet_NSStr(
    QWidget* window, AlertType type, const QString& message, const QString& explanation);
bool mfp_Exe_Alert_StdOkCancelAlertSheet_NSStr(
    QWidget* window, AlertType type, const QString& message, const QString& explanation);
bool mfp_Exe_Alert_StdOkCancelAlert_NSStr(AlertType type, const QString& message, const QString& explanation);

// The message of a status code from writing files: its cause (no space, no
// permission, ...) and, when given, the folder written into. Nothing for
// kNoErr. The failure is logged here once.
void mfp_Alert_ForWriteFile(StatusCode status, QWidget* window, const QString& folder = QString());
// The text that alert shows, for a window that shows it itself (logged once
// here as the alert is).
QString mfp_Alert_TextForWriteFile(StatusCode status, const QString& folder);
// A scanned picture is larger than `limit` x `limit` pixels and is not
// used (error).
void mfp_Alert_ForOversizedPage(std::int32_t limit);
// `file` (a picture or PDF to read from) is damaged: names it (warning).
void mfp_Alert_ForDamagedFile(const QString& file, QWidget* window);
// For a PDF to be edited or opened as one of ours: true when it is; else one
// warning with the real cause: damaged (it names the file; whose it was
// cannot be told) or someone else's ("IDS_SAVEPDF_MSG_26").
bool mfp_Alert_UnlessOurPdf(const QString& file, QWidget* window);
// The same where scanned pages would be lost with the job: the user tries
// again, lets the pages go, or chooses another folder. Later when the
// session ended while it was asked: the job ends and its pages wait in the
// work folder for the next start (pagesWaitForNextStart of gMFPGlobal).
enum class WriteFailureAnswer { TryAgain, Discard, OtherFolder, Later };
WriteFailureAnswer mfp_Alert_ForWriteFileChoice(StatusCode status, const QString& folder);
// The OCR language of `regionCode` has no recognition data on this system:
// names the language and the Debian package that installs it (error alert).
// False, and nothing shown, when the data is installed.
bool mfp_Alert_ForMissingOcrLanguage(std::int32_t regionCode, QWidget* window);

// What the user asked a desktop program to do.
enum class DesktopJob { Mail, ShowFolder, Help, OpenDocument };
// How the desktop helper for `job` ended: nothing when a program took the job,
// else one warning that names what is missing or that the program failed.
void mfp_Alert_ForDesktopHelper(DesktopJob job, HelperEnd end);
// The launcher's `ended` callback that shows the alert above.
ProcessLauncher::HelperEnded mfp_Alert_OnDesktopHelperEnd(DesktopJob job);
