#pragma once

// The selected-image area of the browser: its three lists (0 scanner,
// 1 memory card, 2 computer), which one is current, and whether the area is
// shown. Each list keeps its items while another is current. Main thread
// only.

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>

class ImageListView;

class ImageListAreaMgr {
public:
    static ImageListAreaMgr& sharedManager();

    ImageListAreaMgr();
    ~ImageListAreaMgr();

    std::int32_t mode() const { return mMode; }
    // Makes a list current without showing it.
    void setMode(std::int32_t mode) { mMode = mode; }
    // The current list; nullptr when the mode names none.
    ImageListView* currentListView();
    // List `index` (0-2); nullptr for any other index.
    ImageListView* listView(std::int32_t index);

    // Makes list `index` current and shows the area.
    void show(std::int32_t index);
    void hide();
    bool isVisible() const { return mVisible; }
    // Clears the current list's highlight.
    void unselect();
    qint64 imageCount();
    // Drops the lists' own picture lists; called as the application ends.
    void releaseLists();

private:
    std::array<std::unique_ptr<ImageListView>, 3> mLists;
    std::int32_t mMode = 0;
    bool mVisible = true;
    bool mReleased = false;
    bool mPostRoutineAdded = false;
};
