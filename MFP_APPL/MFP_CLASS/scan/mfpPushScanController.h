#pragma once

// The controller of a push-scan launch: one job started on the device. It
// picks the push-scan record of the device's event, scans and saves through
// the scan-action engine it extends, hands the saved folder to a normal
// instance (mfpLaunchAPPController) and ends the application once the job is
// done: after the running instance's answer, after 30 s without one, or at
// once when a normal instance had to be started. Main thread only.
//
// An event outside the sixteen records, or a device without a printer
// record, ends the run with a message before anything is scanned.

#include "mfpLaunchAPPController.h"
#include "mfpScanActionController.h"

#include "PushScanPref.h"
#include "Timer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QApplication;
class CoreAccess;

class mfpPushScanController : public QObject, public mfpScanActionController, public HandOverTarget {
    Q_OBJECT

public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpPushScanController*& registered();
    static std::unique_ptr<mfpPushScanController> mInitWithObject(CoreAccess* core, QApplication* application);
    ~mfpPushScanController() override;
    // Runs on each controller as it is made: the application connects its
    // signals there (tests install nothing).
    static void setWiring(std::function<void(mfpPushScanController&)> wiring);

    // Starts the push scan (the core asks 1.0 s after start-up).
    virtual void mLanchVexlor();
    // One tick of the core's idle timer: one save step; ends the
    // application once the job may end.
    virtual void mIdle();

    void mDetectFeederType() override;
    void mSetScanType() override;

    // The end of the hand-over, and the action of the reply timer.
    enum class TermSender { None, LaunchController, ReplyTimer };
    void mSetEnableTermForTSR(TermSender sender);
    void mPrepareReceptionFromTSR() override;
    void mNotifiedFromUITSR(const QString& reply) override;
    void mNoReplyFromTSR() override;

    bool hasSettings() const { return settingsFound; }
    bool highSpeedTransfer() const { return highSpeed; }
    bool started() const { return jobStarted; }
    bool awaitingReply() const { return mReplyCheckTimer.isActive(); }

    // The folder name of the pages: "PSCN_MFP", and the event file's name
    // without its extension when the launch named one.
    static QString pageFolderName(const QUrl& eventFile);
    // The usage counter of a push scan.
    static const char* counterName(std::int32_t sheetType, ScanActionType action);
    // The engine's action for a push-scan event.
    static ScanActionType actionForEvent(std::int32_t event);

signals:
    // The main-menu window takes clicks again: the run is over.
    void mainMenuAcceptsClicksRequested(bool accepts);

protected:
    mfpPushScanController(CoreAccess* core, QApplication* application);
    void mHandOverEnded() override { mSetEnableTermForTSR(TermSender::None); }

private:
    void endWithMessage(const char* why);

    QApplication* mAppl;
    std::unique_ptr<PushScanPref> mPushScanPref;
    TimerHandle mReplyCheckTimer;
    bool mReplyAwaited = false;   // a hand-over was sent and its answer is due
    bool settingsFound = false;
    bool highSpeed = false;
    bool jobStarted = false;
    bool ending = false;
};
