#pragma once

// Every fixed location of the application, mapped once onto the XDG folders.
// Paths are computed from the environment on each call, so tests redirect all
// of them by setting HOME and the XDG variables. The Tessaro folders are
// created with mode 0700 when first asked for.

#include <QString>

class PlatformPaths {
public:
    static QString homeDir();
    static QString configDir();   // $XDG_CONFIG_HOME/Tessaro: preferences, printer records, index store
    static QString dataDir();     // $XDG_DATA_HOME/Tessaro: history, launcher list
    static QString cacheDir();    // $XDG_CACHE_HOME/Tessaro: usage counts
    static QString tempDir();     // $XDG_CACHE_HOME/Tessaro/Temp: the importer's work folders
    // $XDG_RUNTIME_DIR/Tessaro: event files, process info, device locks. Empty
    // when no runtime folder passes the ownership and mode checks.
    static QString runtimeDir();
    static QString picturesDir(); // the XDG pictures folder, default ~/Pictures (not created)

    // Creates `path` and missing parents with mode 0700 and checks that the
    // last component is a real folder owned by us, narrowing a wider mode to
    // 0700. False, with a logged reason, otherwise, also when the mode cannot
    // be narrowed.
    static bool ensurePrivateDir(const QString& path);
};
