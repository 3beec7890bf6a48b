#pragma once

// The picture-view manager: the one object that owns the four source panels
// of the browser's picture pane (document scan, film, memory card, pictures
// on the computer) and switches between them. The core makes it, calls
// awakeFromNib, and then reaches it through mfpPicViewManage::registered(): the
// core's media-mode switch starts, shows and ends panels through it, the
// idle timer calls mIdle on every tick, and the quit sequence asks mQuitEnd.
//
// Besides the panel life cycle the manager carries what all panels share:
// the flag of an open task dialog (idle work waits while it is set), the
// category tool bar, the detail window's notifications, the history entries
// of every task, the image-fix availability and the entry points of the
// task actions.
//
// Ownership: the manager owns the four panel controllers, their root views
// and the category tool bar, shown in the pane or not; they go with it. A
// view the pane shows has the pane as its Qt parent only for the time it is
// shown.
//
// A media mode whose panel is not installed behaves like a panel that
// agrees to everything and shows nothing. Main thread only.

#include "ScanCodes.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

#include "MFPIndexToolBar.h"
#include "MacTypes.h"
#include "ScanActionInfo.h"

class CIntakery;
class PicView;
class QWidget;
class mfpCloseviewDelegate;
class mfpPicViewControl;
struct LaunchApplInfo;
struct Notification;
struct PicData;

class mfpPicViewManage : public QObject {
    Q_OBJECT

public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpPicViewManage*& registered();
    mfpPicViewManage();
    virtual ~mfpPicViewManage();
    mfpPicViewManage(const mfpPicViewManage&) = delete;
    mfpPicViewManage& operator=(const mfpPicViewManage&) = delete;

    // Registers the manager in gMFPGlobal and as the save job's neighbour,
    // makes the detail-window controller when its slot is empty, and
    // observes the notifications it handles.
    void awakeFromNib();
    // Detaches all four panel views, document, film, memory card, computer.
    void applicationDidFinishLaunching();
    // Installs the controller and the root view of media mode 1..4; the
    // manager owns both from now on.
    void mSetPanel(std::int32_t mediaMode, std::unique_ptr<mfpPicViewControl> controller, QWidget* view);

    virtual void mIdle();
    virtual void mInitialySetUp();
    // Shows the panel view of gMFPGlobal.mediaMode and hides the others.
    virtual void mChangeCurrentMode();
    // Starts the panel of `mediaMode` (the document panel with the scan
    // type); false when it refuses and for a mode outside 1..4.
    virtual bool mModeStart(std::int32_t mediaMode, std::int32_t adfMode);
    virtual void mHideEnd();
    virtual void mShowInit(std::int32_t adfMode);
    // The current panel's end: true in mode 0; false keeps the mode.
    virtual bool mModeEnd(std::int32_t adfMode);
    // Asks before pages scanned but never saved are lost; on true the
    // scanner's temporary pages and the index's scanned entries are gone.
    virtual bool mQuitEnd();
    // Switches the browser to the auto-scan view and shows it.
    void mMoveToPlatenView();
    // Attach and detach one panel view; `superView` holds the parent while
    // the view is detached.
    virtual void mShowPanel(QWidget* view, QPointer<QWidget>* superView);
    virtual void mHidePanel(QWidget* view, QPointer<QWidget>* superView);

    // The controller of the panel last shown; kept when mode 0 hides all.
    virtual mfpPicViewControl* mGetCurrentViewController() const;
    // The controller installed for `mediaMode`; nullptr for none.
    mfpPicViewControl* controllerForMode(std::int32_t mediaMode) const;
    virtual QWidget* mGetView_BOOK() const;
    virtual QWidget* mGetView_FILM() const;
    virtual QWidget* mGetView_MEMCARD() const;
    virtual QWidget* mGetView_DISK() const;
    virtual void mSetItemEntryNum(std::int32_t numEntries, std::int32_t numSelected);

    // The save job's progress sheet is up.
    virtual bool mGetProgressSheetDisplaying() const;
    // A task dialog is open; the save job shares the flag, so its steps wait too.
    bool mGetHasDialog() const;
    void mSetHasDialog(bool flag);
    void mSetModeChange(bool flag) { _isModeChange = flag; }
    bool isModeChange() const { return _isModeChange; }
    // The save job's folder to show and kind of the last save.
    void mSetOpenDirAfterSaveAction(const QString& folder);
    QString mGetOpenDirAfterSaveAction() const;
    void mSetSaveFileKind(SaveFileKind kind);
    SaveFileKind saveFileKind() const;
    // The kind of the last mail's files: the scan dialog's choice, or -1
    // (each file in its own kind) for card and computer pictures; 0 until
    // a mail passed its dialog.
    SaveFileKind mailSendFileKind() const { return mMailSendFileKind; }

    // The category tool bar above a panel's grid.
    void showIndexToolBar(QWidget* parentView);
    void hideIndexToolBar();
    void setIndexToolBarScanMode(bool scanMode);
    void setIndexToolBarEnabled(bool enabled);
    bool isAllCategoryShow() const;
    bool isAllCategoryOpen() const;
    void forcedCategoryOpen();
    // Shows a panel's scroll view under the tool bar, fitted to the pane.
    void mShowAndAdjustView(QWidget* scrollView);
    MFPIndexToolBar* indexToolBar() const { return mView_IndexToolBar; }

    // The computer panel's lists, in any mode.
    QStringList recentViewFiles();
    QStringList currentViewFiles();
    void resetSearchResult();

    void updateSelectedImagesAfterCopyFile(const QString& path);
    void changeDirNameFrom(const QString& oldFolder, const QString& newFolder);
    // Files `path` in the history: mailed, handed to an application, or read
    // from the scanner (media modes 1 and 2) or a card (mode 3).
    static void addItemToHistory(const QString& path, bool forSendMail, bool forSendApp, std::int32_t mediaMode);

    // Whether the image fix can work on the picture: not a PDF, and neither
    // 1-bit nor of unreadable depth. A depth not read yet is read and stored
    // in the record.
    bool isColorCorrectAvailableByPicData(PicData* record);
    bool isWrongFileType() const { return mIsWrongFileType; }
    bool isWrongDepth() const { return mIsWrongDepth; }
    void clearColorCorrectCheck() { mIsWrongFileType = mIsWrongDepth = false; }

    // ---- Files handed to other applications (one per tick of the sender) --
    // The name operations give the name the preparation that follows will
    // use while the folder stays as it is. A preparation answers true with
    // `sendFile` set to the file to hand over; false when the source is gone
    // or a folder (no message), or after the write-error alert.
    //
    // Scanned pictures: today's save folder, base "IMG", the extension of the
    // kind the application takes (`supportTypes`, nullptr for none).
    QString mGetAESendFileName(const QUrl& source, const QList<FourCharCode>* supportTypes);
    bool mSetupAESendFileNA(const QUrl& source, QUrl* sendFile, const QRectF* trimRatio, int rotateKind,
                            bool reverseH, bool reverseV, const QList<FourCharCode>* supportTypes);
    // Card pictures: today's save folder under the picture's own name
    // (`displayName` names it without its extension); converted when the
    // kind differs, else copied. `sendFile` holds the display-name URL in.
    QString mGetAESendFileName4(const QUrl& source, const QUrl& displayName, const QList<FourCharCode>* supportTypes);
    bool mSetupAESendFile4(const QUrl& source, QUrl* sendFile, const QList<FourCharCode>* supportTypes);
    // Push scans: the folder and name of the current push-scan action.
    void mGetAESendFileNameFromPushScan(QString* outName, QString* outSavePath);
    bool mSetupAESendFileFromPushScan(const QUrl& source, QUrl* sendFile, const QRectF* trimRatio, int rotateKind,
                                      bool reverseH, bool reverseV);
    // The extension (".jpg", ".tif", ".pct", ".pdf") of a push-scan action's
    // kind; empty for another kind.
    static QString getExtTypeForPushScan(const ScanActionInfo& action);
    // The folder a push-scan action's files go to, made when it is missing.
    static QString getNewURL(const ScanActionInfo& action);

    // One step of the save job: at most one file.
    void mSaveOrSendMailFiles();

    // Task actions on the pictures of `grid`.
    virtual void mAct_SaveStd(PicView* grid);
    // Pictures a save job saved: in the scan panels' list their page labels
    // go and so do their ticks, whichever list was current at the job's end.
    void mMarkPicturesSaved(const QStringList& paths);
    virtual void mAct_SavePDF(PicView* grid);
    virtual void mAct_PrintYaki(PicView* grid, CIntakery* cacheObj);
    virtual void mAct_PrintCDR(PicView* grid);
    virtual void mAct_Mail(PicView* grid);
    virtual void mAct_EditRetouch(PicView* grid);
    virtual void mAct_EditEdit(PicView* grid);
    virtual void mAct_EditOCR(PicView* grid);
    virtual void mAct_EditPDF(PicView* grid);
    virtual void mAct_PrintAlbum(PicView* grid);
    virtual void mAct_Mendpix(PicView* grid, bool taskBtn);

    // Checks the pictures and the application of launch `purpose` (1 photo
    // print, 2 disc-label print, 3 editing, 4 OCR) for a hand-over, fills
    // `info` and gives URLs to the checked pictures that lack one. False,
    // after one alert, when nothing is checked, the application is missing
    // (not asked of photo printing), unusable, takes one picture and more are
    // checked, or 1,000 or more are checked. `needsAllInfo` asks only the
    // first and the last.
    bool mGetAndValidateApplication(PicView* grid, LaunchApplInfo* info, std::int32_t purpose,
                                    bool needsAllInfo = false);
    // True when every checked valid picture is of one of `typeList` (MIME
    // types); false for an empty list or list of pictures.
    static bool mCheckLaunchFileType(PicView* grid, const QStringList& typeList);
    // True when a checked valid picture is a PDF.
    static bool mQueryIncludeFileType(PicView* grid);
    // Opens each of the first `numDocs` files with its default application:
    // 0, and once every opener has ended a file no program took is told to
    // the user, once; -50 when there was none to open.
    static std::int16_t mSendOpenDocumentToFinder(const QList<QUrl>& docs, std::int32_t numDocs);
    // A panel's colour-correction tool on picture `item`: the image fix
    // starts unless a checked picture's file has vanished; `view` is redrawn.
    virtual bool mAct_ColorCorrect(PicView* view, qint64 item);
    // Opens the detail window on record `item` of the current picture list,
    // zoomed or with the trimming frame; clicks and the main menu stay off
    // until it posts "MFPDetailClose". `view`, when given, is redrawn. False
    // when the window did not open.
    virtual bool mAct_Detail(PicView* view, qint64 item, bool trimmingMode);
    // The same for entry `picNum` of the selected-image list, whose list is
    // current only for the call.
    virtual bool mAct_DetailFromImageListView(qint64 picNum);
    // Checks every valid picture of `grid` and adds it to the selected-image
    // list; unchecks every picture and takes it out of that list.
    virtual void mAct_AllSelect(PicView* grid);
    virtual void mAct_AllUnselect(PicView* grid);
    // Either of them, then the current panel shows the grid's counts.
    void checkAll(PicView* grid, bool checked);
    // The current panel reads its pictures again (the card and computer
    // panels; the others keep none to read).
    void refreshCurrentPanel();
    // The current panel's trimming and colour-correction buttons.
    void setTrimmingButtonPushed(bool pushed);
    void setColorCorrectButtonPushed(bool pushed);
    // The current panel's grid draws again (a save changed its pictures).
    void redrawCurrentView();
    // A file the image fix or the PDF editor just wrote: the current panel
    // reads its pictures again, the file's picture is checked and listed in
    // the selected-image list (added from the file when the panel does not
    // show it) and highlighted there.
    virtual void mRefreshAfterColorCorrection(const QString& path);

    // Handlers of the detail window's and the category notifications.
    void closeviewPrev(const Notification& note);
    void closeviewNext(const Notification& note);
    void closeviewSelect(const Notification& note);
    void closeviewRetouchUpdate(const Notification& note);
    void closeviewInvalidImage(const Notification& note);
    void closeviewColorCorrect(const Notification& note);
    void closeviewPCInfo(const Notification& note);
    void closeviewClose(const Notification& note);
    // The categories were edited (by the category tool bar or the browser's
    // category tree; the application connects both): the search pop-up is made again and pictures
    // of the selected-image list among `updateFiles` (index items) get
    // their tool tips anew.
    void chengeCategory(const QVariantList& updateFiles);


signals:
    // The main menu's menus off (false) while the detail window or an
    // image fix runs, and on again (true) after.
    void mainMenuEnableRequested(bool enable);
    // The detail window closed: the help items are checked again.
    void helpCheckRequested();

private:
    struct Panel {
        std::unique_ptr<mfpPicViewControl> controller;
        QPointer<QWidget> view;
        QPointer<QWidget> savedSuperview;
    };
    // The panel of media mode 1..4; nullptr for any other mode.
    Panel* panelForMode(std::int32_t mediaMode);
    const Panel* panelForMode(std::int32_t mediaMode) const;
    mfpPicViewControl* presentController() const;
    void pollCardSlots();
    void observeNotifications();
    void selectFromDetail(const Notification& note);

    std::array<Panel, 4> mPanels; // document, film, memory card, computer
    QPointer<MFPIndexToolBar> mView_IndexToolBar;
    mfpPicViewControl* mView_Current_Controller = nullptr;
    std::unique_ptr<mfpCloseviewDelegate> mOwnCloseviewDelegate;
    QObject mObserver; // the notification and timer context
    bool mIsWrongFileType = false;
    bool mIsWrongDepth = false;
    bool _isModeChange = false;
    SaveFileKind mMailSendFileKind = SaveFileKind::Jpeg;
};
