#pragma once

// What the save job asks of the areas above it: the picture-view manager files
// each written picture in the history and redraws its current grid, and the
// browser drops a saved picture from the selected-image list. The picture-view
// manager registers one object here when it wakes. Until then every request
// does nothing, so the save job also works on its own (tests install a
// recording one). Main thread only.

#include <QString>

#include <cstdint>

class SaveJobNeighbours {
public:
    virtual ~SaveJobNeighbours();

    // The registered object, or an inert one.
    static SaveJobNeighbours& current();
    // Registers `neighbours` (not owned); nullptr restores the inert one.
    static void setCurrent(SaveJobNeighbours* neighbours);

    // Files `path` in the history: mailed, handed to an application, or read
    // in `mediaMode`.
    virtual void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);
    virtual void redrawCurrentView();
    virtual void removeImageFromSelectedImageView(const QString& path);
};
