#pragma once

// The file operations of the folder tree: copy a folder to the clipboard,
// paste a copied folder into a folder, move a folder to the trash, give a
// folder a new name, and copy pictures dropped from a grid into a folder.
// Every refusal and failure ends with its alert and leaves the files as they
// were: a copy over an existing item is made beside it under a temporary
// name and swapped in only when complete, and a failed rename never removes
// anything. Main thread only.

#include "FolderTreeRules.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class FolderOperations {
public:
    // What the folder tree does after a change: rebuild and select again
    // (refresh), or rebuild and select `path` for the thumbnail area.
    struct Tree {
        std::function<void()> refresh;
        std::function<void(const QString& path)> selectForThumbnailArea;
    };

    FolderOperations(const FolderTreeRules& rules, Tree tree, QWidget* window = nullptr);

    // Longest copy and name the tree accepts.
    static constexpr int kMaxCopyBytes = 823;
    static constexpr int kMaxNameUnits = 64;

    static void copyToPasteboard(const QString& folder);
    // The folder on the clipboard into `target`. True when a copy was made.
    bool paste(const QString& target);
    bool pasteFolder(const QString& source, const QString& target);
    // Asks first; refused for roots and protected folders.
    bool trash(const QString& folder);
    bool rename(const QString& oldFullPath, const QString& newName, const QString& oldDisplayName);
    // Copies the pictures into `folder`; `selectedFolder` is the folder the
    // panel shows, re-read when a copy landed there.
    bool dropCopy(const QStringList& paths, const QString& folder, const QString& selectedFolder);

    // Copies `source` (file or folder) to `target`: first into a temporary
    // item in the target's folder, then renamed over the target. On failure
    // the target is as it was. False with the reason in *error.
    static bool copyReplacing(const QString& source, const QString& target, QString* error = nullptr);
    // A free name beside `path` for a duplicate: "name (2).ext", "name (3).ext" ...
    static QString duplicatePath(const QString& path);

    // Test seam: runs after every check, just before the rename.
    using BeforeRenameHook = std::function<void(const QString& old, const QString& target)>;
    static void setBeforeRenameHookForTest(BeforeRenameHook hook);

private:
    // The error alert of `key` (it beeps), `argument` filled in where the text has room for it.
    void alert(const char* key, const QString& argument = QString(), bool withArgument = true);
    QString conflictMessage(const QString& source, const QString& target) const;

    FolderTreeRules mRules;
    Tree mTree;
    QWidget* mWindow;
};
