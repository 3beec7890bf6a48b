#pragma once

// The browser's picture pane: the source panel of the current view mode is
// placed in it at the pane's size, and follows the pane when the window is
// resized. Its type picks the panel (0 platen, 1 feeder, 2 film, 3 auto
// scan, 4 the computer, 5 the memory card); the core shows the panel of the
// type's media mode. Main thread only.

#include <QWidget>

#include <QString>

#include <cstdint>

struct ImageFile;

class ThumbnailArea : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailArea(QWidget* parent = nullptr);
    ~ThumbnailArea() override;

    // The browser's area; nullptr before the window is made.
    static ThumbnailArea* sharedThumbnailArea();

    std::int32_t type() const { return mType; }
    std::int32_t subType() const { return mSubType; }
    // Asks the core for the panel of `type`; false when it refuses, and the
    // type then stays.
    bool setType(std::int32_t type);
    // The file tab shown with type 4: 0 My Box, 1 folder, 2 history, 3 search.
    // The last tab other than search is remembered.
    void setSubType(std::int32_t subType);
    std::int32_t lastSubType() const { return mLastSubType; }
    // Switches the file tab; the computer panel, when current, selects its
    // first picture and sets itself up again for it.
    void changeBrowserTab(std::int32_t tab);
    // Choices of the navigation trees, passed to the computer panel (the
    // card panel for card dates) only while it is the current one. A choice
    // made while the search results show first goes back to the tab it
    // belongs to, keeping the trees as they are.
    void changeDirectory(const QString& path);
    void myBoxItemSelected(const QString& year, const QString& month, const QString& day);
    void myBoxItemSelectedByIDXCategory(std::int32_t code);
    void historyItemSelected(const QString& type, const QString& source, const QString& date);
    void memCardItemSelected(const QString& year, const QString& month, const QString& day);
    // The grid of the current picture list holds at least one picture.
    bool isHasData() const;
    // The memory card can be reached.
    bool enableMemcard();
    // Fits the panels in the pane to its size.
    void executeView();

    // The grid of the current panel holds `path`; also true when the
    // current picture list belongs to no grid, so nothing is loaded twice.
    bool hasImageInCurrentView(const QString& path) const;
    // Reads the thumbnail of `path` into `item` (and a PDF's page kind);
    // 0, or the reader's status when it read none.
    static std::int32_t setThumbnailToImageFile(const QString& path, ImageFile* item);

    // Task keys of the task areas ("save_PC", "send_Mail", ...): the current
    // panel's task for the key; unknown keys do nothing.
    void taskAction(const QString& actionKey);
    // Whether the task of `actionKey` is offered now: by the area's type,
    // the media mode and the co-applications the model works with.
    static bool enableTaskForKey(const QString& actionKey);
    static QString taskTitleString(const QString& titleKey, const QString& actionKey);
    // The tooltip key's text, naming the co-application where the task
    // hands the pictures to one.
    static QString taskTooltipString(const QString& tipsKey, const QString& actionKey);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int32_t mType = -1;
    std::int32_t mSubType = 0;
    std::int32_t mLastSubType = 0;
};
