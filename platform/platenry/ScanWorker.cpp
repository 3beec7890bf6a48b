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

// Reads the frame just started until EOF.
SANE_Status readFrame(SaneDevice& device, const std::atomic<bool>& cancelled, const SANE_Parameters& params,
                      std::vector<std::uint8_t>* bytes)
{
    bytes->clear();
    if (params.lines > 0 && params.bytes_per_line > 0)
        bytes->reserve(static_cast<std::size_t>(params.lines) * static_cast<std::size_t>(params.bytes_per_line));
    std::vector<SANE_Byte> chunk(kReadChunk);
    for (;;) {
        if (cancelled.load()) {
            device.cancel();
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int length = 0;
        const SANE_Status status = device.read(chunk.data(), kReadChunk, &length);
        if (status == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (status != SANE_STATUS_GOOD)
            return status;
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + std::max<SANE_Int>(0, length));
    }
}
} // namespace

void ScanWorker::setPageHookForTest(std::function<void(int)> hook)
{
    std::scoped_lock lock(hookMutex);
    pageHook = std::move(hook);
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
            page->data.resize(static_cast<std::size_t>(page->bytesPerLine) * height);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * bpl;
                std::uint8_t* out = page->data.data() + static_cast<std::size_t>(y) * page->bytesPerLine;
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
    PageWriter writer(settings.folder, settings.baseName, jpegQualityForCode(settings.jpegQuality));
    for (int pageIndex = 0;; ++pageIndex) {
        if (cancelled.load())
            return {{kScanEventCancelled}};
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
        const bool backSide = source.duplex && pageIndex % 2 == 1;
        page = PageImage::rotated(page, settings.orientation + (backSide ? settings.rotateRearImage : 0));
        if (isOptionOn(settings.moire))
            PageImage::descreen(page);
        if (isOptionOn(settings.outline))
            PageImage::sharpen(page);
        if (settings.removeBackground == 1)
            PageImage::removeBackground(page);
        StatusCode writeStatus = kNoErr;
        const QString path = writer.write(page, &writeStatus);
        if (path.isEmpty()) {
            qCWarning(lcPlatenry) << "cannot write page" << pageIndex << "into" << settings.folder << writeStatus;
            return {{kScanEventError, -1, {}, kScanDetailDevice}};
        }
        emitEvent({kScanEventPageWritten, pageIndex, path});
        {
            std::scoped_lock lock(hookMutex);
            if (pageHook)
                pageHook(pageIndex + 1);
        }
        if (!source.feeder)
            return {{kScanEventFinished}};
    }
}
