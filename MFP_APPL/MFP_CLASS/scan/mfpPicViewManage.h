#pragma once

// The picture-view manager: one object, kept in gMFPGlobal.picViewManage, that
// owns the four source panels (document scan, film, memory card, pictures on
// the computer) and shows the one of the current media mode. The core starts
// and ends panels through it, gives it every idle tick and asks it before a
// quit.
//
// The panels come later. Until then the manager has none: every panel agrees
// to start and to end, nothing is queued for the idle tick, and no progress
// sheet is ever shown. Subclasses replace any of it. Main thread only.

#include <cstdint>

class QWidget;
class mfpPicViewControl;

class mfpPicViewManage {
public:
    mfpPicViewManage();
    virtual ~mfpPicViewManage();
    mfpPicViewManage(const mfpPicViewManage&) = delete;
    mfpPicViewManage& operator=(const mfpPicViewManage&) = delete;

    // One step of the queued work: card importers, one save or mail file,
    // the idle step of the current panel.
    virtual void mIdle();
    // Sets the panels up once at start.
    virtual void mInitialySetUp();
    // Shows the panel of gMFPGlobal.mediaMode.
    virtual void mChangeCurrentMode();
    // Asks the panel of `mediaMode` (1..4) to start with the sub-mode; false
    // when it refuses and for any other mode.
    virtual bool mModeStart(std::int32_t mediaMode, std::int32_t adfMode);
    // Hides the current panel.
    virtual void mHideEnd();
    // Shows the new panel with the sub-mode.
    virtual void mShowInit(std::int32_t adfMode);
    // Whether the current panel may be left.
    virtual bool mModeEnd(std::int32_t adfMode);
    // Whether the application may quit; on true the scanner's temporary pages
    // and the index's temporary scanned entries are cleared.
    virtual bool mQuitEnd();
    // The panel controller of the current media mode; nullptr in mode 0.
    virtual mfpPicViewControl* mGetCurrentViewController() const;
    // True while the manager's progress sheet is shown.
    virtual bool mGetProgressSheetDisplaying() const;
    // The picture views of the four panels; nullptr while they do not exist.
    virtual QWidget* mGetView_BOOK() const;
    virtual QWidget* mGetView_FILM() const;
    virtual QWidget* mGetView_MEMCARD() const;
    virtual QWidget* mGetView_DISK() const;
    // Passes the record counts to the panel of the current media mode.
    virtual void mSetItemEntryNum(std::int32_t numEntries, std::int32_t numSelected);
};
