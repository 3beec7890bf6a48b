#pragma once

// The opener's one step: read "Path" from the Setting.plist of its own
// application folder, append ".app" and open that application folder, then
// quit. Opening X.app starts X.app/bin/<CFBundleExecutable of X.app's
// Info.plist> detached, with no arguments, through ProcessLauncher.
//
// Damaged input: a missing or unreadable Setting.plist, a "Path" that is not
// a non-empty absolute path, a target without Info.plist or "CFBundleExecutable",
// an executable name that is not one plain file name, or a file that is not
// a regular executable inside the target's bin folder: nothing is started.
// The opener quits in every case, as the launcher expects; its exit status
// says whether a program was started (0) or not (1).

#include <QObject>
#include <QString>

class Bundle;

class TSROpenerAppDelegate final : public QObject {
    Q_OBJECT
public:
    // `openerBundle` is the opener's own application folder.
    explicit TSROpenerAppDelegate(const Bundle& openerBundle, QObject* parent = nullptr);

    // Opens the target and asks the application to quit; true when a program
    // was started.
    bool applicationDidFinishLaunching();

    // The program that opening `appFolder` starts, or empty (reason logged).
    static QString executableOfApplicationFolder(const QString& appFolder);

private:
    const Bundle& opener;
};
