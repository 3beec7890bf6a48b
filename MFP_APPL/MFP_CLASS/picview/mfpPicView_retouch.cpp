// Turning, mirroring and trimming scanned pages. None of them touches the
// page file: they change the page's record, and drawing renders the page
// again from its file with the record's trim rectangle, mirror flags and
// quarter turns (in that order). Saving applies the same fields.

#include "mfpPicView.h"

#include "AlertService.h"
#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "mfpCloseviewDelegate.h"

#include <QFileInfo>

namespace {

bool isScanMediaMode()
{
    return gMFPGlobal.mediaMode == MediaMode::Document || gMFPGlobal.mediaMode == MediaMode::Film;
}

} // namespace

void mfpPicView::mImageRotate_90Plus()
{
    mRetouchSelected(Retouch::TurnRight);
}

void mfpPicView::mImageRotate_90Minus()
{
    mRetouchSelected(Retouch::TurnLeft);
}

void mfpPicView::mImageHoriInvert()
{
    mRetouchSelected(Retouch::Mirror);
}

void mfpPicView::mRetouchSelected(Retouch kind)
{
    static const char* const kUseNames[] = { PCInfo::kToolRoteteRight, PCInfo::kToolRoteteLeft, PCInfo::kToolFlip };
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(kUseNames[int(kind)]), 1);
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block)
        return;
    {
        HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            if (!record.selected || record.path.isEmpty() || !QFileInfo::exists(record.path))
                continue;
            switch (kind) {
            case Retouch::TurnRight:
                record.rotateKind = (record.rotateKind + 1) % 4;
                break;
            case Retouch::TurnLeft:
                record.rotateKind = (record.rotateKind + 3) % 4;
                break;
            case Retouch::Mirror:
                // The flags mirror the unturned page: on a quarter-turned page
                // a mirror left-right on screen is top-bottom on the page.
                if (record.rotateKind % 2 == 1)
                    record.flipVertical = record.flipVertical ? 0 : 1;
                else
                    record.flipHorizontal = record.flipHorizontal ? 0 : 1;
                break;
            }
            record.sizeKnown = false;
            record.image = QImage();
            SelectedImageList::current().updatePicData(record.path, record);
            // The shown pixel size changes with a turn.
            if (kind != Retouch::Mirror)
                forgetToolTip(record);
        }
    }
    mFlushLineImage();
    repaint();
}

bool mfpPicView::mImageTrimming(bool on)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || mMode == kModeMemCard || mMode == kModeDisk)
        return false;
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    if (mMode != kModeBook && mMode != kModeFilm) {
        AlertService::shared().beep();
        return false;
    }
    const qint64 index = block->size() == 1 ? 0 : mGetTopSelectedPicDataNum();
    if (index < 0 || index >= qint64(block->size())) {
        AlertService::shared().beep();
        return false;
    }
    if (on) {
        if (mfpCloseviewDelegate* detail = gMFPGlobal.closeviewDelegate)
            detail->setViewMode(0);
        Rosterkeep* remembered = Rosterkeep::currentRosterkeep();
        Rosterkeep::setCurrentRosterkeep(mRoster);
        const bool opened = neighbours.mAct_Detail(this, index, true);
        Rosterkeep::setCurrentRosterkeep(remembered);
        if (!opened)
            return false;
        // The detail window may have replaced the list's block.
        block = mGetPicDataH(nullptr);
        if (!block || index >= qint64(block->size()))
            return false;
    }
    PicData& page = block->lock()[std::size_t(index)];
    block->unlock();
    if (!on) {
        page.savedTrimRect = page.trimRect;
        page.trimRect = PicData::wholeRect();
        forgetToolTip(page);
        SelectedImageList::current().updatePicData(page.path, page);
    }
    if (page.selected && !page.path.isEmpty() && QFileInfo::exists(page.path)) {
        page.url = QUrl::fromLocalFile(page.path);
        page.sizeKnown = false;
        page.image = QImage();
        SelectedImageList::current().updatePicData(page.path, page);
    }
    mFlushLineImage();
    repaint();
    return true;
}

void mfpPicView::mSetTrimmingButtonToggle(bool flag)
{
    if (isScanMediaMode())
        emit trimmingButtonPushRequested(flag);
}

void mfpPicView::mSetColorCorrectButtonToggle(bool flag)
{
    if (isScanMediaMode())
        emit colorCorrectButtonPushRequested(flag);
}
