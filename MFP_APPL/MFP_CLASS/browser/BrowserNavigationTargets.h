#pragma once

// The browser's answer to its own navigation trees: their choices go to the
// picture pane, which passes them to the computer or card panel when it is
// the current one; file operations go to the picture-view manager and the
// current panel. Everything it reaches lies in the browser or below it, so
// this is no call upward: the interface only lets the trees' tests record
// what the trees ask. The application delegate registers the one object with
// NavigationTargets when it is made. Main thread only.

#include "NavigationTargets.h"

class BrowserNavigationTargets final : public NavigationTargets {
public:
    static BrowserNavigationTargets& sharedNeighbours();

    void changeBrowserTab(std::int32_t subType) override;
    void changeDirectory(const QString& folder) override;
    void myBoxItemSelectedByIDXCategory(std::int32_t code) override;
    void myBoxItemSelected(const QString& year, const QString& month, const QString& day) override;
    void historyItemSelected(const QString& type, const QString& source, const QString& date) override;
    void memCardItemSelected(const QString& year, const QString& month, const QString& day) override;
    void updateSelectedImagesAfterCopyFile(const QString& path) override;
    void changeDirNameFrom(const QString& oldPath, const QString& newPath) override;
    void flushCache() override;
    void changeImagesOfIDXCategory(const QStringList& paths, std::int32_t code) override;
    bool currentViewHasPictures() override;
    std::int32_t browserSubType() override;
    void executeView() override;
};
