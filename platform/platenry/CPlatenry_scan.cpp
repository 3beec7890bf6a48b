// Scanning and the delivery of its events.

#include "CPlatenry.h"

#include "CPlatenry_p.h"
#include "MainThread.h"
#include "PlatenryLog_p.h"
#include "PlatformPaths.h"
#include "ScanDriverDialog_p.h"
#include "ScanProgressWindow_p.h"
#include "SizeCodeTable.h"
#include "StatusCode.h"

#include <QUrl>

#include <algorithm>

namespace {
// Holds deliveries while Scan or ScanWithUI runs.
class ScanCallScope {
public:
    // A count rather than a flag, so an inner call that returns does not release the events an
    // outer one still holds back.
    explicit ScanCallScope(CPlatenry::Impl& impl) : impl(impl) { ++impl.scanCallDepth; }
    ~ScanCallScope() { --impl.scanCallDepth; }

private:
    CPlatenry::Impl& impl;
};

bool isEndEvent(int event)
{
    return event == kScanEventFinished || event == kScanEventCancelled || event == kScanEventError;
}
} // namespace

int CPlatenry::Scan(ScanCallbackProc callback, void* context)
{
    ScanCallScope scope(*impl);
    return impl->startScan(callback, context, ScanWorker::Setup::ApplySettings);
}

int CPlatenry::ScanWithUI(ScanCallbackProc callback, void* context)
{
    ScanCallScope scope(*impl);
    if (!impl->device)
        return 1;
    if (impl->isScanning() || impl->driverDialog)
        return 2;
    // No scan is running here, so a worker still present has ended; it is joined and dropped
    // before the dialog takes over the device.
    if (impl->worker) {
        impl->worker->join();
        impl->worker.reset();
    }
    // The dialog shows the device as the settings set it up; what the user
    // changes there goes straight to the device.
    ScanOptions::apply(*impl->device, impl->settings, SizeCodeTable::shared());
    std::weak_ptr<Impl> weak = impl->weak_from_this();
    auto* dialog = new ScanDriverDialog(*impl->device);
    QObject::connect(dialog, &ScanDriverDialog::scanRequested, dialog, [weak, callback, context] {
        if (auto self = weak.lock()) {
            // ScanWithUI has already returned 0 by now, so a refused start reaches the caller as
            // an error event. KeepDeviceOptions stops the settings from overwriting what the user
            // chose in the dialog.
            const int result = self->startScan(callback, context, ScanWorker::Setup::KeepDeviceOptions);
            if (result != 0)
                self->post({kScanEventError, -1, {}, kScanDetailDevice}, callback, context);
        }
    });
    QObject::connect(dialog, &ScanDriverDialog::dismissed, dialog, [weak, callback, context] {
        if (auto self = weak.lock())
            self->post({kScanEventCancelled}, callback, context);
    });
    impl->driverDialog = dialog;
    dialog->show();
    return 0;
}

// Returns 0 once the worker runs, 1 without a device, 2 while a scan runs or when the worker does
// not start, and kFnfErr when the page folder is unset or cannot be made ready.
int CPlatenry::Impl::startScan(ScanCallbackProc callback, void* context, ScanWorker::Setup setup)
{
    if (!device)
        return 1;
    if (isScanning())
        return 2;
    if (worker) {
        worker->join();
        worker.reset();
    }
    if (settings.folder.isEmpty() || !PlatformPaths::ensurePrivateDir(settings.folder))
        return kFnfErr;
    feederLoaded = 1;
    std::weak_ptr<Impl> weak = weak_from_this();
    // Runs on the worker thread, so it only posts. The weak reference is locked on the main thread
    // alone, and the callback and context travel with each event, which ties a scan's events to
    // the caller that started it.
    auto sink = [weak, callback, context](const ScanEvent& event) {
        MainThread::post([weak, event, callback, context] {
            if (auto self = weak.lock())
                self->enqueue({event, callback, context});
        });
    };
    worker = std::make_unique<ScanWorker>(*device, settings, SizeCodeTable::shared(), setup, std::move(sink));
    if (!progressWindow) {
        progressWindow = new ScanProgressWindow([weak] {
            if (auto self = weak.lock())
                self->cancelScan();
        });
    }
    if (!worker->start()) {
        worker.reset();
        return 2;
    }
    // Page events wait for the main thread, so none can be counted before this reset. A failed
    // start returns above and shows no window.
    progressWindow->reset();
    progressWindow->show();
    return 0;
}

void CPlatenry::Impl::cancelScan()
{
    if (isScanning())
        worker->cancel();
}

void CPlatenry::Impl::post(const ScanEvent& event, ScanCallbackProc callback, void* context)
{
    std::weak_ptr<Impl> weak = weak_from_this();
    MainThread::post([weak, event, callback, context] {
        if (auto self = weak.lock())
            self->enqueue({event, callback, context});
    });
}

void CPlatenry::Impl::enqueue(PendingEvent event)
{
    pending.push_back(std::move(event));
    pump();
}

void CPlatenry::Impl::pump()
{
    // A callback that runs a nested event loop (an alert) lets later events
    // arrive here; they wait until it has returned.
    if (delivering || scanCallDepth > 0)
        return;
    // A callback may delete the CPlatenry; this reference keeps the members valid until the loop
    // has seen ownerAlive and ended.
    const auto keepAlive = shared_from_this();
    delivering = true;
    while (!pending.empty() && ownerAlive) {
        const PendingEvent item = pending.front();
        pending.pop_front();
        deliver(item);
    }
    delivering = false;
}

void CPlatenry::Impl::deliver(const PendingEvent& item)
{
    const ScanEvent& event = item.event;
    currentLightPath = event.lightPath;
    currentSourceType = event.sourceType;
    if (event.event == kScanEventPageWritten) {
        if (progressWindow)
            progressWindow->setPageCount(event.pageIndex + 1);
        // The URL lives only for this call, so a callback that needs it later must copy it.
        const QUrl url = QUrl::fromLocalFile(event.path);
        if (item.callback)
            item.callback(event.pageIndex, event.event, const_cast<QUrl*>(&url), item.context);
        return;
    }
    if (event.event == kScanEventNoPaper)
        feederLoaded = 0;
    if (isEndEvent(event.event)) {
        // The worker's value can only lower the result: after a no-paper event, min(0, 1) stays 0.
        if (worker && worker->hasFinished())
            feederLoaded = std::min(feederLoaded, worker->feederLoaded());
        if (progressWindow)
            progressWindow->close();
        // The dialog is let go before the callback runs, so a callback that calls ScanWithUI again
        // is not refused because of it.
        if (driverDialog) {
            driverDialog->stopAndClose();
            driverDialog.clear();
        }
    }
    // A detail of -1 stands for none and reaches the callback as null.
    int detail = event.detail;
    void* param = (event.event == kScanEventError && detail != -1) ? &detail : nullptr;
    if (item.callback)
        item.callback(-1, event.event, param, item.context);
}
