#pragma once

// The state behind CPlatenry. Main thread only; the scan worker reaches it
// only through events it posts, which hold a weak reference, so a deleted
// object drops late events.

#include "CPlatenry.h"
#include "FileOps.h"
#include "SaneDevice_p.h"
#include "ScanSettings_p.h"
#include "ScanWorker_p.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>

class ScanProgressWindow;
class ScanDriverDialog;

struct CustomLimits {
    float minWidth = 0;
    float minHeight = 0;
    float maxWidth = 0;
    float maxHeight = 0;
};

struct CPlatenry::Impl : std::enable_shared_from_this<CPlatenry::Impl> {
    SaneRuntime runtime;
    ScanSettings settings;
    std::unique_ptr<SaneDevice> device;
    std::unique_ptr<FileOps::FileLock> deviceLock;
    std::unique_ptr<ScanWorker> worker;
    QPointer<ScanProgressWindow> progressWindow;
    QPointer<ScanDriverDialog> driverDialog;

    struct PendingEvent {
        ScanEvent event;
        ScanCallbackProc callback = nullptr;
        void* context = nullptr;
    };
    std::deque<PendingEvent> pending;
    bool delivering = false;
    bool ownerAlive = true;         // false once the CPlatenry is gone: deliver nothing more
    int scanCallDepth = 0;          // inside Scan / ScanWithUI: hold deliveries

    int currentLightPath = 0;       // of the page being delivered
    int currentSourceType = 0;
    int feederLoaded = 1;
    int deviceMode = 0;
    QStringList temporaryPages;
    std::map<int, CustomLimits> limitsCache;   // by ScanType, for the current device

    bool isScanning() const { return worker && !worker->hasFinished(); }
    // Starts the worker on the open device; false when it cannot.
    int startScan(ScanCallbackProc callback, void* context, ScanWorker::Setup setup);
    void cancelScan();
    void closeDevice();

    // Event delivery on the main thread, in order, one at a time.
    void post(const ScanEvent& event, ScanCallbackProc callback, void* context);
    void enqueue(PendingEvent event);
    void pump();
    void deliver(const PendingEvent& item);
};
