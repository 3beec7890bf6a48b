#pragma once

// The browser window's view mode and the view mode of its disk side (5 My
// Box, 6 folder, 7 history), for the areas below the browser that read them.
// The browser controller owns one per window and keeps it current; a reader
// is handed the model (the application delegate wires them) and may follow
// `changed`. While there is no browser window both modes read -1.
// Main thread only.

#include <QObject>

#include <cstdint>

class ViewModeModel final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::int32_t viewMode() const { return mViewMode; }
    std::int32_t diskViewMode() const { return mDiskViewMode; }
    // Emits `changed` when either mode differs.
    void setModes(std::int32_t viewMode, std::int32_t diskViewMode);

signals:
    void changed();

private:
    std::int32_t mViewMode = -1;
    std::int32_t mDiskViewMode = -1;
};
