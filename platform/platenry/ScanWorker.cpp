#include "ScanWorker_p.h"

#include "FileOps.h"
#include "PageWriter_p.h"
#include "PlatenryLog_p.h"
#include "PlatenryTypes.h"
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

constexpr SANE_Int kReadChunk = 256 * 1024;

// Samples of one frame to 8 bits (16-bit samples come in host byte order).
std::uint8_t sampleAt(const std::uint8_t* row, int index, int depth)
{
    if (depth == 16) {
        std::uint16_t value;
        std::memcpy(&value, row + 2 * index, 2);
        return static_cast<std::uint8_t>(value >> 8);
    }
    if (depth == 1)
        return ((row[index / 8] >> (7 - index % 8)) & 1) ? 255 : 0;
    return row[index];
}

// Reads the frame just started until EOF, straight into `bytes` as far as
// the announced size goes.
SANE_Status readFrame(SaneDevice& device, const std::atomic<bool>& cancelled, const SANE_Parameters& params,
                      std::vector<std::uint8_t>* bytes)
{
    std::size_t filled = 0;
    if (params.lines > 0 && params.bytes_per_line > 0)
        bytes->resize(static_cast<std::size_t>(params.lines) * static_cast<std::size_t>(params.bytes_per_line));
    else
        bytes->clear();
    std::vector<SANE_Byte> spare;   // what a device sends beyond its announced size
    for (;;) {
        if (cancelled.load()) {
            device.cancel();
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int length = 0;
        SANE_Status status;
        if (filled < bytes->size()) {
            const auto room = static_cast<SANE_Int>(std::min<std::size_t>(bytes->size() - filled, kReadChunk));
            status = device.read(bytes->data() + filled, room, &length);
            if (status == SANE_STATUS_GOOD)
                filled += static_cast<std::size_t>(std::max<SANE_Int>(0, length));
        } else {
            spare.resize(kReadChunk);
            status = device.read(spare.data(), kReadChunk, &length);
            if (status == SANE_STATUS_GOOD) {
                bytes->insert(bytes->end(), spare.begin(), spare.begin() + std::max<SANE_Int>(0, length));
                filled = bytes->size();
            }
        }
        if (status == SANE_STATUS_EOF) {
            bytes->resize(filled);
            return SANE_STATUS_GOOD;
        }
        if (status != SANE_STATUS_GOOD)
            return status;
    }
}
} // namespace

void ScanWorker::setPageHookForTest(std::function<void(int)> hook)
{
    std::scoped_lock lock(hookMutex);
    pageHook = std::move(hook);
}

void ScanWorker::setWriteHookForTest(std::function<StatusCode(int)> hook)
{
    std::scoped_lock lock(hookMutex);
    writeHook = std::move(hook);
}

SANE_Status ScanWorker::readPage(SaneDevice& device, const std::atomic<bool>& cancelled, RawPage* page)
{
    *page = RawPage();
    std::vector<std::uint8_t> rgb;       // three-pass frames are gathered here
    bool threePass = false;
    for (;;) {
        SANE_Status status = device.start();
        if (status != SANE_STATUS_GOOD)
            return status;
        SANE_Parameters params {};
        status = device.parameters(&params);
        if (status != SANE_STATUS_GOOD)
            return status;
        std::vector<std::uint8_t> bytes;
        status = readFrame(device, cancelled, params, &bytes);
        if (status != SANE_STATUS_GOOD)
            return status;
        const int width = params.pixels_per_line;
        const int bpl = params.bytes_per_line;
        if (width <= 0 || bpl <= 0)
            return SANE_STATUS_IO_ERROR;
        // A device may send fewer lines than announced (or announce none).
        const int height = static_cast<int>(bytes.size() / static_cast<std::size_t>(bpl));
        if (height <= 0)
            return SANE_STATUS_IO_ERROR;
        const int depth = params.depth;
        page->width = width;
        page->height = height;
        if (params.format == SANE_FRAME_GRAY && depth == 1) {
            page->channels = 1;
            page->bits = 1;
            page->bytesPerLine = (width + 7) / 8;
            page->data.resize(static_cast<std::size_t>(page->bytesPerLine) * height);
            for (int y = 0; y < height; ++y)
                std::memcpy(page->data.data() + static_cast<std::size_t>(y) * page->bytesPerLine,
                            bytes.data() + static_cast<std::size_t>(y) * bpl, static_cast<std::size_t>(page->bytesPerLine));
            return SANE_STATUS_GOOD;
        }
        if (params.format == SANE_FRAME_GRAY || params.format == SANE_FRAME_RGB) {
            const int channels = params.format == SANE_FRAME_RGB ? 3 : 1;
            page->channels = channels;
            page->bits = 8;
            page->bytesPerLine = width * channels;
            const std::size_t size = static_cast<std::size_t>(page->bytesPerLine) * height;
            if (depth == 8 && bpl == page->bytesPerLine) {
                // The frame is the page already: no copy.
                bytes.resize(size);
                page->data = std::move(bytes);
                return SANE_STATUS_GOOD;
            }
            page->data.resize(size);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * bpl;
                std::uint8_t* out = page->data.data() + static_cast<std::size_t>(y) * page->bytesPerLine;
                if (depth == 8) {
                    std::memcpy(out, row, static_cast<std::size_t>(page->bytesPerLine));
                    continue;
                }
                for (int i = 0; i < width * channels; ++i)
                    out[i] = sampleAt(row, i, depth);
            }
            return SANE_STATUS_GOOD;
        }
        // One colour per frame (three-pass devices): gather until the last.
        const int channel = params.format == SANE_FRAME_RED ? 0 : params.format == SANE_FRAME_GREEN ? 1 : 2;
        if (!threePass) {
            rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
            threePass = true;
        }
        if (rgb.size() != static_cast<std::size_t>(width) * height * 3)
            return SANE_STATUS_IO_ERROR;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * bpl;
            for (int x = 0; x < width; ++x)
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + channel] = sampleAt(row, x, depth);
        }
        if (params.last_frame) {
            page->channels = 3;
            page->bits = 8;
            page->bytesPerLine = width * 3;
            page->data = std::move(rgb);
            return SANE_STATUS_GOOD;
        }
    }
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
        const SANE_Status status = readPage(device, cancelled, &page);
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
        page.dpi = dpi;
        {
            // Hand the page over and wait until it was taken: at most the
            // page being written and the one being read are held.
            std::unique_lock lock(slotMutex);
            slot = PendingPage {pageIndex, std::move(page)};
            slotChanged.notify_all();
            slotChanged.wait(lock, [this] { return !slot || cancelled.load() || writeFailed.load(); });
        }
        if (cancelled.load())
            return {{kScanEventCancelled}};
        if (!source.feeder)
            return {{kScanEventFinished}};
    }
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
        if (cancelled.load() || writeFailed.load())
            continue;
        QString path;
        StatusCode status = kNoErr;
        try {
            path = writePage(writer, item, &status);
        } catch (...) {
            qCWarning(lcPlatenry) << "no memory to write page" << item.index;
            status = kMemFullErr;
        }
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
    RawPage& page = item.page;
    const bool backSide = source.duplex && item.index % 2 == 1;
    const int turns = settings.orientation + (backSide ? settings.rotateRearImage : 0);
    PageImage::turn(page, turns);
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
