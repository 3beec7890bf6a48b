#pragma once

// Records the installed application in the launcher's path list,
// $XDG_DATA_HOME/Tessaro/"Brevant path.plist": an XML property list whose
// "Applications" dictionary holds one entry per application. Our entry,
// "Tessaro_4_0", carries "AppPath", "Version" and "AppName"; every other key
// of the file is kept as it is.
//
// Damaged input: a list that is not a property list (or is too large to be
// read as one) is kept beside the list as "Brevant path.plist.bad" and
// replaced by a list of our entry only; an "Applications" or entry value of
// another type is replaced by a dictionary. Anything at the list's path that
// is not a regular file is left alone and nothing is written.
//
// Every failure is told once on standard error; the program's exit status
// stays 0, as installers expect of it.

#include <QString>
#include <QTextStream>

struct LauncherRegistrationPlaces {
    QString listPath;     // the launcher list
    QString bundlePath;   // the Tessaro.app folder being registered
};

// The places for this process: the list under the XDG data folder, the
// canonical path of the application folder the program runs from.
LauncherRegistrationPlaces currentLauncherRegistrationPlaces();

// 1 when the application folder's Info.plist names this build's version as
// its "CFBundleVersion", else 0 (also when it cannot be read).
int checkAppVersion(const QString& bundlePath);
int checkAppVersion();

// Updates the list; answers 0 whatever happened, reporting failures on `errors`.
int CreateBrevantPlist(const LauncherRegistrationPlaces& places, QTextStream& errors);
int CreateBrevantPlist();
