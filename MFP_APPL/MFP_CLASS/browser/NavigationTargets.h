#pragma once

// What the navigation trees tell the picture pane and the disk and
// memory-card panels: which folder, date, category or history group to show,
// and what a file operation changed. The browser's own object
// (BrowserNavigationTargets) is registered at start; until then every
// request does nothing, and tests install a recording object.
// Main thread only.

#include <QString>
#include <QStringList>

#include <cstdint>

class NavigationTargets {
public:
    virtual ~NavigationTargets();

    static NavigationTargets& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(NavigationTargets* neighbours);

    // The thumbnail area's file sub-type: 0 My Box, 1 folder, 2 history,
    // 3 search results.
    virtual void changeBrowserTab(std::int32_t subType);
    virtual void changeDirectory(const QString& folder);
    virtual void myBoxItemSelectedByIDXCategory(std::int32_t code);
    // Empty texts for the parts not chosen.
    virtual void myBoxItemSelected(const QString& year, const QString& month, const QString& day);
    virtual void historyItemSelected(const QString& type, const QString& source, const QString& date);
    virtual void memCardItemSelected(const QString& year, const QString& month, const QString& day);

    // A copy landed at `path`: the selected-image lists take the new file.
    virtual void updateSelectedImagesAfterCopyFile(const QString& path);
    // A folder was renamed: the panels and lists follow.
    virtual void changeDirNameFrom(const QString& oldPath, const QString& newPath);
    // The current panel re-reads its folder.
    virtual void flushCache();
    // The dragging grid files `paths` under `code`.
    virtual void changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code);
    // The grid of the current panel shows pictures.
    virtual bool currentViewHasPictures();
    // The picture pane's file sub-type (as changeBrowserTab); the inert
    // answer is the history's, 2.
    virtual std::int32_t browserSubType();
    // The current panel lists its pictures again.
    virtual void executeView();
};
