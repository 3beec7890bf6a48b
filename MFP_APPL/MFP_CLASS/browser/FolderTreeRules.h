#pragma once

// Which folders the folder tree shows and which ones it protects. The roots
// are the home folder, "/" and the mounted removable and network volumes;
// the system folders directly below the system root never show; the
// protected folders ("/", the home folder, the user's standard folders and
// the volume roots) are never renamed or trashed from the tree. Paths
// compare exactly, after cleaning: the file system is case-sensitive.
// A value type: the folder reader takes a copy to its thread.

#include <QString>
#include <QStringList>

// The pseudo path of the search-result row.
inline constexpr char kSearchResultPath[] = "MFPsearchResultPath";

struct FolderTreeRules {
    QStringList roots;
    QString systemRoot = QStringLiteral("/");
    QStringList protectedFolders;

    // This machine's roots and protected folders.
    static FolderTreeRules forThisSystem();
    // The mount points of removable and network volumes under the usual
    // media folders, in mount order.
    static QStringList mountedVolumes();

    bool isDisplayableDirectory(const QString& path) const;
    bool isExcludedSystemFolder(const QString& path) const;
    // The same test split for a listing: whether `folder` is the system
    // root, whose entries alone can be excluded, and whether an entry's
    // name is one of the excluded ones.
    bool isSystemRoot(const QString& folder) const;
    static bool isExcludedName(const QString& name);
    bool isRoot(const QString& path) const;
    // Protected standard folder: never renamed.
    bool isRestrictFolder(const QString& path) const;
    // Neither renamed nor trashed: protected folders and roots.
    bool isUntouchable(const QString& path) const { return isRestrictFolder(path) || isRoot(path); }
};

// The folder or one of its ancestors carries the immutable flag.
bool checkLocked(const QString& path);
// `inner` is `outer` or lies inside it, comparing canonical paths (links
// and ".." resolved; a path that does not exist yet resolved up to its
// deepest existing ancestor).
bool isSameOrChildFolder(const QString& outer, const QString& inner);
