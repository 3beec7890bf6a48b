#pragma once

// The browser's picture pane: the source panel of the current view mode is
// placed in it at the pane's size, and follows the pane when the window is
// resized. Its type picks the panel (0 platen, 1 feeder, 2 film, 3 auto
// scan, 4 the computer, 5 the memory card); the core shows the panel of the
// type's media mode. Main thread only.

#include <QWidget>

#include <cstdint>

class ThumbnailArea : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailArea(QWidget* parent = nullptr);

    std::int32_t type() const { return mType; }
    std::int32_t subType() const { return mSubType; }
    // Asks the core for the panel of `type`; false when it refuses, and the
    // type then stays.
    bool setType(std::int32_t type);
    // The file tab shown with type 4: 0 My Box, 1 folder, 2 history, 3 search.
    void setSubType(std::int32_t subType) { mSubType = subType; }
    // The memory card can be reached.
    bool enableMemcard();
    // Fits the panels in the pane to its size.
    void executeView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int32_t mType = -1;
    std::int32_t mSubType = 0;
};
