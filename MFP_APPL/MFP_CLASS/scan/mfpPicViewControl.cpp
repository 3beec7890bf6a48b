/*
 * Gives source panels their default answers to manager messages and one common route for task
 * commands. Each task target wraps a single manager call in a lambda and passes it to mRunTask,
 * which checks the current grid, finds the registered manager and supplies the selected-image
 * list's grid. The grid that is checked is mContentViewCurrent, while the grid the action receives
 * belongs to the selected-image list. Nothing runs when the check fails or no manager is
 * registered.
 */
#include "mfpPicViewControl.h"

#include "PicViewNeighbours.h"
#include "MFPGlobalRecord.h"
#include "Rosterkeep.h"
#include "mfpAlert.h"
#include "mfpPicView.h"
#include "mfpPicViewManage.h"
#include "mfpStaticTextButton.h"
#include "SelectedImageList.h"

mfpPicViewControl::mfpPicViewControl() = default;

mfpPicViewControl::~mfpPicViewControl() = default;

bool mfpPicViewControl::mModeStart()
{
    return true;
}

// Forwards to the virtual form without an argument, so a panel that overrides just that one is
// reached through this call too. mShowInit and mModeEnd do the same.
bool mfpPicViewControl::mModeStart(std::int32_t)
{
    return mModeStart();
}

void mfpPicViewControl::mShowInit() { }

void mfpPicViewControl::mShowInit(std::int32_t)
{
    mShowInit();
}

bool mfpPicViewControl::mModeEnd()
{
    return true;
}

bool mfpPicViewControl::mModeEnd(std::int32_t)
{
    return mModeEnd();
}

void mfpPicViewControl::mHideEnd() { }

void mfpPicViewControl::mIdle() { }

void mfpPicViewControl::mSetItemEntryNum(std::int32_t, std::int32_t) { }

bool mfpPicViewControl::mQuitEnd()
{
    return true;
}

void mfpPicViewControl::mAct_FlushCache(bool) { }

QStringList mfpPicViewControl::recentViewFiles()
{
    return {};
}

QStringList mfpPicViewControl::currentViewFiles()
{
    return {};
}

void mfpPicViewControl::resetSearchResult() { }

void mfpPicViewControl::selectCategoryTree() { }

void mfpPicViewControl::mRunTask(const std::function<void(mfpPicViewManage&, PicView*)>& action, bool listCurrent)
{
    // A panel without a current grid skips the check and goes straight on to the task.
    if (mContentViewCurrent) {
        qint64 invalid = 0;
        if (mContentViewCurrent->mIsCacheDBInvalid(&invalid, nullptr)) {
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR8_MSG_1"), QString(), nullptr, nullptr);
            return;
        }
    }
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    if (!manager)
        return;
    PicView* listGrid = SelectedImageList::current().picView();
    if (!listCurrent) {
        action(*manager, listGrid);
        return;
    }
    // The current list is global state, so the caller's list is remembered and put back once the
    // action returns; otherwise later code would go on working with the selected images.
    Rosterkeep* previous = Rosterkeep::currentRosterkeep();
    Rosterkeep::setCurrentRosterkeep(SelectedImageList::current().rosterkeep());
    action(*manager, listGrid);
    Rosterkeep::setCurrentRosterkeep(previous);
}

void mfpPicViewControl::mAct_TgtSelect_Save_PC(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_SaveStd(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Save_PDF(QWidget*)
{
    // Passes true, as image correction does, so the action finds the selected images as the
    // current list; the other targets leave the current list alone.
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_SavePDF(grid); }, true);
}

void mfpPicViewControl::mAct_TgtSelect_Print_Yaki(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_PrintYaki(grid, nullptr); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Print_CDR(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_PrintCDR(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Send_Mail(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_Mail(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Edit_Retouch(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_EditRetouch(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Edit_Edit(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_EditEdit(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Edit_OCR(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_EditOCR(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Edit_PDF(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_EditPDF(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Print_Album(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_PrintAlbum(grid); }, false);
}

void mfpPicViewControl::mAct_TgtSelect_Edit_Correct(QWidget*)
{
    mRunTask([](mfpPicViewManage& manager, PicView* grid) { manager.mAct_Mendpix(grid, true); }, true);
}

void mfpPicViewControl::mUpdateColorCorrectButton(mfpStaticTextButton* button, mfpPicView* grid)
{
    if (!button)
        return;
    mfpPicViewManage* manager = mfpPicViewManage::registered();
    // A missing grid counts as no selection. This -1, like a null list or block, leads to the
    // disabled branch at the end.
    const qint64 top = grid ? grid->mGetTopSelectedPicDataNum() : -1;
    Rosterkeep* list = grid ? grid->mGetRoster() : nullptr;
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    bool available = false;
    if (manager && block && top >= 0) {
        // The depth read may store into the record, so it works on the list in place.
        const HandleLock<PicData> lock(*block);
        // The index is checked against the locked block: with 3 records, 2 is examined and 3
        // leaves the button disabled. The pointer passed on points into that block, so the call
        // stays within the lock's scope.
        if (top < qint64(lock.size()))
            available = manager->isColorCorrectAvailableByPicData(&lock[top]);
    }
    if (available) {
        button->mSetEnabledLL(true);
        button->mSetButtonTogglePushed(false);
    } else {
        // Only the enabled state changes here; the toggle keeps its position until the button is
        // next enabled.
        button->mSetEnabledLL(false);
    }
}
