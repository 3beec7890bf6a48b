#include "ScanWorker_p.h"

#include "FileOps.h"
#include "PageStream_p.h"
#include "PageWriter_p.h"
#include "PlatenryLog_p.h"
#include "PlatenryTypes.h"
#include "RowSpill_p.h"
#include "SaneDevice_p.h"
#include "SaneStatus_p.h"
#include "SizeCodeTable.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::mutex hookMutex;
std::function<void(int)> pageHook;
std::function<StatusCode(int)> writeHook;
std::atomic<bool> wholePagesForTest {false};

} // namespace

void ScanWorker::setPageHookForTest(std::function<void(int)> hook)
{
    std::scoped_lock lock(hookMutex);
    pageHook = std::move(hook);
}

void ScanWorker::setWholePagesForTest(bool whole)
{
    wholePagesForTest = whole;
}

void ScanWorker::setWriteHookForTest(std::function<StatusCode(int)> hook)
{
    std::scoped_lock lock(hookMutex);
    writeHook = std::move(hook);
}

ScanWorker::ScanWorker(SaneDevice& device, ScanSettings settings, const SizeCodeTable& sizes, Setup setup,
                       EventSink sink)
    : device(device), settings(std::move(settings)), sizes(sizes), setup(setup), sink(std::move(sink))
{
}

ScanWorker::~ScanWorker()
{
    cancel();
    join();
}

bool ScanWorker::start()
{
    try {
        thread = std::thread([this] { run(); });
    } catch (...) {
        // A thread that cannot be started (no resources) ends the scan before it begins.
        finished = true;
        return false;
    }
    return true;
}

void ScanWorker::cancel()
{
    if (!finished.load() && !cancelled.exchange(true)) {
        // The SANE standard lets sane_cancel interrupt a read in progress.
        device.cancel();
        { std::scoped_lock lock(slotMutex); }
        slotChanged.notify_all();
    }
}

void ScanWorker::join()
{
    if (thread.joinable())
        thread.join();
}

void ScanWorker::emitEvent(ScanEvent event)
{
    event.lightPath = source.film ? 1 : 0;
    event.sourceType = source.scanType;
    sink(event);
}

void ScanWorker::run()
{
    // End events go out only after the device was left: a caller that
    // closes the scanner on the end event then never meets the worker inside
    // SANE.
    std::vector<ScanEvent> ends;
    try {
        ends = scanPages();
    } catch (...) {
        // Out of memory for a page, or the like: the scan ends with an error.
        ends = {ScanEvent {kScanEventError, -1, {}, kScanDetailDevice}};
    }
    device.cancel();   // ends the batch; every page was read to its end first
    finished = true;
    for (const ScanEvent& event : ends)
        emitEvent(event);
}

std::vector<ScanEvent> ScanWorker::scanPages()
{
    source = setup == Setup::ApplySettings ? ScanOptions::apply(device, settings, sizes) : ScanOptions::current(device);
    const double dpi = device.numberValue(QStringLiteral("resolution")).value_or(72.0);
    if (source.feeder) {
        const auto sensor = device.numberValue(QStringLiteral("page-loaded"));
        loaded = (sensor && *sensor == 0) ? 0 : 1;
    }
    // Pages are turned, corrected and written on a thread of their own while
    // the device delivers the next page.
    {
        std::scoped_lock lock(slotMutex);
        slot.reset();
        readingDone = false;
    }
    writeFailed = false;
    writeStatus = kNoErr;
    std::thread writing([this] { writePages(); });
    std::vector<ScanEvent> ends;
    try {
        ends = readPages(dpi);
    } catch (...) {
        // Out of memory for a page, or the like: the scan ends with an error.
        ends = {ScanEvent {kScanEventError, -1, {}, kScanDetailDevice}};
    }
    {
        std::scoped_lock lock(slotMutex);
        readingDone = true;
    }
    slotChanged.notify_all();
    writing.join();
    const bool endsCancelled = ends.size() == 1 && ends.front().event == kScanEventCancelled;
    if (writeFailed.load() && !endsCancelled)
        ends = {ScanEvent {kScanEventError, -1, {}, writeStatus.load()}};
    return ends;
}

std::vector<ScanEvent> ScanWorker::readPages(double dpi)
{
    for (int pageIndex = 0;; ++pageIndex) {
        if (cancelled.load())
            return {{kScanEventCancelled}};
        if (writeFailed.load())
            return {};
        RawPage page;
        std::shared_ptr<RowSpill> spill;
        bool streamed = false;
        bool givenUp = false;
        const SANE_Status status = readNextPage(pageIndex, dpi, &page, &spill, &streamed, &givenUp);
        if (givenUp)
            return cancelled.load() ? std::vector<ScanEvent> {{kScanEventCancelled}} : std::vector<ScanEvent> {};
        if (status == SANE_STATUS_NO_DOCS) {
            if (pageIndex > 0)
                return {{kScanEventFinished}};
            loaded = 0;
            return {{kScanEventNoPaper}, {kScanEventFinished}};
        }
        if (status == SANE_STATUS_CANCELLED || (status != SANE_STATUS_GOOD && cancelled.load()))
            return {{kScanEventCancelled}};
        if (status != SANE_STATUS_GOOD) {
            qCWarning(lcPlatenry) << "scan failed:" << sane_strstatus(status);
            return {{kScanEventError, -1, {}, saneStatusCodes(status).eventDetail}};
        }
        if (pageIndex == kMaxPages)   // the callers keep one scan's pages in lists of this size
            return {{kScanEventError, -1, {}, kScanDetailPageLimit}};
        loaded = 1;
        if (!streamed) {
            // Hand the page over and wait until it was taken: at most the
            // page being written and the one being read are held whole.
            page.dpi = dpi;
            handOver(PendingPage {pageIndex, std::move(page), {}, std::move(spill)}, true);
        }
        if (cancelled.load())
            return {{kScanEventCancelled}};
        if (!source.feeder)
            return {{kScanEventFinished}};
    }
}

int ScanWorker::quarterTurns(int pageIndex) const
{
    if (source.upright)
        return 0;
    const bool backSide = source.duplex && pageIndex % 2 == 1;
    return settings.orientation + (backSide ? settings.rotateRearImage : 0);
}

bool ScanWorker::streams(int pageIndex) const
{
    // A turn needs the last row before the first one can be written, and the
    // 3 x 3 filters want the page whole.
    return !wholePagesForTest.load() && pageIndex < kMaxPages && ((quarterTurns(pageIndex) % 4) + 4) % 4 == 0
        && !isOptionOn(settings.moire) && !isOptionOn(settings.outline);
}

bool ScanWorker::spillsHalfTurn(int pageIndex) const
{
    // A half turn reads the rows backwards, which a file serves as well as
    // memory: the page is then never held whole.
    return !wholePagesForTest.load() && pageIndex < kMaxPages && ((quarterTurns(pageIndex) % 4) + 4) % 4 == 2
        && !isOptionOn(settings.moire) && !isOptionOn(settings.outline);
}

bool ScanWorker::handOver(PendingPage item, bool waitUntilTaken)
{
    std::unique_lock lock(slotMutex);
    const auto free = [this] { return !slot || cancelled.load() || writeFailed.load(); };
    slotChanged.wait(lock, free);
    if (cancelled.load() || writeFailed.load())
        return false;
    slot = std::move(item);
    slotChanged.notify_all();
    if (waitUntilTaken)
        slotChanged.wait(lock, free);
    return true;
}

void ScanWorker::writePages()
{
    PageWriter writer(settings.folder, settings.baseName, jpegQualityForCode(settings.jpegQuality));
    for (;;) {
        PendingPage item;
        {
            std::unique_lock lock(slotMutex);
            slotChanged.wait(lock, [this] { return slot.has_value() || readingDone; });
            if (!slot)
                return;
            item = std::move(*slot);
            slot.reset();
        }
        slotChanged.notify_all();
        // A page still waiting when the scan was cancelled is not delivered.
        if (cancelled.load() || writeFailed.load()) {
            if (item.stream)
                item.stream->abandon();
            continue;
        }
        QString path;
        StatusCode status = kNoErr;
        try {
            path = writePage(writer, item, &status);
        } catch (...) {
            // Out of memory for the page's file: the page is reported unwritten, the scan goes on.
            qCWarning(lcPlatenry) << "no memory to write page" << item.index;
            status = kMemFullErr;
        }
        if (item.stream)
            item.stream->abandon();   // the reader stops sending a page that went no further
        if (path.isEmpty() && status == kNoErr)
            continue;                 // the device failed it or the scan was cancelled: the reader reports that
        if (path.isEmpty()) {
            // The cause goes with the end event: a full disk is not a scanner fault.
            writeStatus = status < -1 ? status : kIoErr;
            writeFailed = true;
            { std::scoped_lock lock(slotMutex); }
            slotChanged.notify_all();
            continue;
        }
        emitEvent({kScanEventPageWritten, item.index, path});
        std::scoped_lock lock(hookMutex);
        if (pageHook)
            pageHook(item.index + 1);
    }
}

QString ScanWorker::writePage(PageWriter& writer, PendingPage& item, StatusCode* status)
{
    {
        std::scoped_lock lock(hookMutex);
        if (writeHook) {
            *status = writeHook(item.index);
            if (*status != kNoErr) {
                qCWarning(lcPlatenry) << "cannot write page" << item.index << "into" << settings.folder << *status;
                return {};
            }
        }
    }
    if (item.stream) {
        const QString path = writeStreamed(writer, item, status);
        if (path.isEmpty() && *status != kNoErr)
            qCWarning(lcPlatenry) << "cannot write page" << item.index << "into" << settings.folder << *status;
        return path;
    }
    if (item.spill) {
        const QString path = writeSpilled(writer, item, status);
        if (path.isEmpty())
            qCWarning(lcPlatenry) << "cannot write page" << item.index << "into" << settings.folder << *status;
        return path;
    }
    RawPage& page = item.page;
    PageImage::turn(page, quarterTurns(item.index));
    if (isOptionOn(settings.moire))
        PageImage::descreen(page);
    if (isOptionOn(settings.outline))
        PageImage::sharpen(page);
    if (settings.removeBackground == 1)
        PageImage::removeBackground(page);
    const QString path = writer.write(page, status);
    if (path.isEmpty())
        qCWarning(lcPlatenry) << "cannot write page" << item.index << "into" << settings.folder << *status;
    return path;
}

