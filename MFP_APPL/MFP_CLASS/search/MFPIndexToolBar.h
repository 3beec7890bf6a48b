#pragma once

// The category tool bar shown above a panel's grid. So far the bar itself
// without its buttons: it is inserted into and removed from a parent view,
// keeps its mode and button states, and opens all categories on request.
// The buttons and the category view come with the category subsystem.
// Main thread only.

#include <QWidget>

class PicView;

class MFPIndexToolBar : public QWidget {
    Q_OBJECT

public:
    explicit MFPIndexToolBar(QWidget* parent = nullptr);

    // Inserts the bar into `parent` for `grid`.
    void showToolBar(QWidget* parent, PicView* grid);
    // Takes the bar out of its parent view and keeps it for reuse.
    void hideToolBar();
    bool isShow() const { return mShown; }
    PicView* picView() const { return mPicView; }

    // Scan mode hides the edit-categories and view-mode buttons.
    void setScanMode(bool scanMode) { mScanMode = scanMode; }
    bool scanMode() const { return mScanMode; }
    void setToolBarAddDeleteBtnEnabled(bool editEnabled, bool closeEnabled, bool openEnabled);
    bool isEditButtonEnabled() const { return mEditEnabled; }
    bool isCloseButtonEnabled() const { return mCloseEnabled; }
    bool isOpenButtonEnabled() const { return mOpenEnabled; }

    bool isAllCategoryShow() const { return mAllCategoryShow; }
    bool isAllCategoryOpen() const { return mAllCategoryOpen; }
    void forcedCategoryOpen() { mAllCategoryOpen = true; }

private:
    PicView* mPicView = nullptr;
    bool mShown = false;
    bool mScanMode = false;
    bool mEditEnabled = false;
    bool mCloseEnabled = false;
    bool mOpenEnabled = false;
    bool mAllCategoryShow = true;
    bool mAllCategoryOpen = false;
};
