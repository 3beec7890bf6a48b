#pragma once

// The controller of a push-scan launch: reads the push-scan settings of the
// device that started the launch (its data-source name is
// gMFPGlobal.scannerName), runs the scan when the core asks, and ends the
// application once the job is done.
//
// The scan engine comes later. Until then the job ends as soon as it starts:
// the launch runs, finds nothing to scan and quits. Main thread only.

#include "PushScanPref.h"

#include <memory>

class QApplication;
class CoreAccess;

class mfpPushScanController {
public:
    static std::unique_ptr<mfpPushScanController> mInitWithObject(CoreAccess* core, QApplication* application);

    virtual ~mfpPushScanController();

    // Starts the push scan (the core asks 1.0 s after start-up).
    virtual void mLanchVexlor();
    // Watches the job; when it may end, lets the application quit.
    virtual void mIdle();

    bool hasSettings() const { return settingsFound; }
    bool highSpeedTransfer() const { return highSpeed; }
    bool started() const { return jobStarted; }

protected:
    mfpPushScanController(CoreAccess* core, QApplication* application);

private:
    CoreAccess* core;
    QApplication* application;
    std::unique_ptr<PushScanPref> settings;
    bool settingsFound = false;
    bool highSpeed = false;
    bool jobStarted = false;
    bool jobDone = false;
    bool ending = false;
};
