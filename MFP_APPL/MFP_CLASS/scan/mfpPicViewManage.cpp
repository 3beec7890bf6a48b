#include "mfpPicViewManage.h"

#include "MFPGlobalRecord.h"

#include "CPlatenry.h"

mfpPicViewManage::mfpPicViewManage() = default;

mfpPicViewManage::~mfpPicViewManage() = default;

void mfpPicViewManage::mIdle() { }

void mfpPicViewManage::mInitialySetUp() { }

void mfpPicViewManage::mChangeCurrentMode() { }

bool mfpPicViewManage::mModeStart(std::int32_t mediaMode, std::int32_t)
{
    return mediaMode >= 1 && mediaMode <= 4;
}

void mfpPicViewManage::mHideEnd() { }

void mfpPicViewManage::mShowInit(std::int32_t) { }

bool mfpPicViewManage::mModeEnd(std::int32_t)
{
    return true;
}

bool mfpPicViewManage::mQuitEnd()
{
    // No panel holds unsaved pictures yet; what the scanner wrote goes.
    if (gMFPGlobal.scanner)
        gMFPGlobal.scanner->ClearVXSTemproraryFolder();
    return true;
}

mfpPicViewControl* mfpPicViewManage::mGetCurrentViewController() const
{
    return nullptr;
}

bool mfpPicViewManage::mGetProgressSheetDisplaying() const
{
    return false;
}

QWidget* mfpPicViewManage::mGetView_BOOK() const
{
    return nullptr;
}

QWidget* mfpPicViewManage::mGetView_FILM() const
{
    return nullptr;
}

QWidget* mfpPicViewManage::mGetView_MEMCARD() const
{
    return nullptr;
}

QWidget* mfpPicViewManage::mGetView_DISK() const
{
    return nullptr;
}

void mfpPicViewManage::mSetItemEntryNum(std::int32_t, std::int32_t) { }
