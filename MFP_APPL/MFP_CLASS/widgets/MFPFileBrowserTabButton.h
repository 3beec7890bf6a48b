#pragma once

// The browser's strip of four buttons selecting the file-side panes (My
// Box, folder, history, search): button n selects tab n - 1; the button of
// the selected tab is toggled. Main thread only.

#include "MFPTabButton.h"

#include <array>
#include <functional>

class ImageCustomButton;

class MFPFileBrowserTabButton : public MFPTabButton {
    Q_OBJECT

public:
    explicit MFPFileBrowserTabButton(QWidget* parent = nullptr);

    void initTabBtn() override;
    void setBtnTitleAndTipAtIndex(const std::optional<QString>& title, const std::optional<QString>& tip,
        int index) override;
    void checkTabSelect();
    void tabButtonAct(QObject* sender) override;
    void showSearchedTabViewAtIndex(int index);
    // The search pane is told to redraw its results first (set by the owner).
    void setEnabledSearchResult();
    void setSearchResultHook(std::function<void()> hook) { mSearchResultHook = std::move(hook); }
    void setEnable(bool enable);

    ImageCustomButton* button(int index) const { return mButtons.at(std::size_t(index)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<ImageCustomButton*, 4> mButtons {};
    std::function<void()> mSearchResultHook;
};
