#pragma once

// The base of every source panel controller of the browser's picture pane:
// the grid the panel shows now, the messages the picture-view manager sends
// to the current panel, and the eleven task targets the browser's task
// buttons reach. A target first has the panel's grid validate the
// selected-image list ("IDS_ERROR8_MSG_1" and nothing else when a picture
// has vanished), then hands the list's grid to the manager's task action.
// Main thread only.

#include <QStringList>

#include <cstdint>
#include <functional>

class PicView;
class QWidget;
class mfpPicView;
class mfpPicViewManage;
class mfpStaticTextButton;

class mfpPicViewControl {
public:
    mfpPicViewControl();
    virtual ~mfpPicViewControl();
    mfpPicViewControl(const mfpPicViewControl&) = delete;
    mfpPicViewControl& operator=(const mfpPicViewControl&) = delete;

    // The manager's messages. The document panel takes the scan type with
    // start, show and end; the others take none. Start and end answer
    // whether the panel agrees; by default every panel agrees.
    virtual bool mModeStart();
    virtual bool mModeStart(std::int32_t scanType);
    virtual void mShowInit();
    virtual void mShowInit(std::int32_t scanType);
    virtual bool mModeEnd();
    virtual bool mModeEnd(std::int32_t scanType);
    virtual void mHideEnd();
    virtual void mIdle();
    virtual void mSetItemEntryNum(std::int32_t numEntries, std::int32_t numSelected);
    virtual bool mQuitEnd();

    // Only the card and computer panels keep a cache to flush, and only the
    // computer panel the recent, current and search lists and a category tree.
    virtual void mAct_FlushCache(bool all);
    virtual QStringList recentViewFiles();
    virtual QStringList currentViewFiles();
    virtual void resetSearchResult();
    virtual void selectCategoryTree();

    // Task targets; `sender` is the browser's picture pane.
    void mAct_TgtSelect_Save_PC(QWidget* sender);
    void mAct_TgtSelect_Save_PDF(QWidget* sender);
    void mAct_TgtSelect_Print_Yaki(QWidget* sender);
    void mAct_TgtSelect_Print_CDR(QWidget* sender);
    void mAct_TgtSelect_Send_Mail(QWidget* sender);
    void mAct_TgtSelect_Edit_Retouch(QWidget* sender);
    void mAct_TgtSelect_Edit_Edit(QWidget* sender);
    void mAct_TgtSelect_Edit_OCR(QWidget* sender);
    void mAct_TgtSelect_Edit_PDF(QWidget* sender);
    void mAct_TgtSelect_Print_Album(QWidget* sender);
    void mAct_TgtSelect_Edit_Correct(QWidget* sender);

    mfpPicView* mGetCurrentContentView() const { return mContentViewCurrent; }
    // The panel's trimming and image-fix toggles; nullptr where it has none.
    virtual mfpStaticTextButton* mGetViewCntrl_Trimming() const { return nullptr; }
    virtual mfpStaticTextButton* mGetColorCorrectButton() const { return nullptr; }
    // Enables the image-fix button when the grid's first selected picture can
    // be fixed (releasing its toggle), else disables it.
    void mUpdateColorCorrectButton(mfpStaticTextButton* button, mfpPicView* grid);

protected:
    mfpPicView* mContentViewCurrent = nullptr;

private:
    // Validates the selected-image list and runs `action` on its grid; with
    // `listCurrent` the list's picture list is current during the call.
    void mRunTask(const std::function<void(mfpPicViewManage&, PicView*)>& action, bool listCurrent);
};
