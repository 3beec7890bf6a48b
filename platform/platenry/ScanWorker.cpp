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

// A first frame the writer can take row by row as it comes: one 8-bit frame
// holding the whole page, with its line count announced.
bool streamable(const SANE_Parameters& params)
{
    const int channels = params.format == SANE_FRAME_RGB ? 3 : 1;
    return (params.format == SANE_FRAME_GRAY || params.format == SANE_FRAME_RGB) && params.depth == 8
        && params.lines > 0 && params.pixels_per_line > 0 && params.bytes_per_line >= params.pixels_per_line * channels;
}

// How far the device may get ahead of the writer on a streamed page.
constexpr std::size_t kStreamAhead = 8u << 20;

// Rows read in one band: a chunk's worth, but no more than the page
// announces, so a small page does not clear a whole chunk for each band.
std::size_t readBandRows(const SANE_Parameters& params)
{
    const auto deviceLine = static_cast<std::size_t>(params.bytes_per_line);
    std::size_t rows = std::max<std::size_t>(1, static_cast<std::size_t>(kReadChunk) / deviceLine);
    if (params.lines > 0)
        rows = std::min(rows, static_cast<std::size_t>(params.lines));
    return rows;
}

// The rows of a streamed page for the JPEG writer, corrected as the whole
// page would be, and kept aside in case the device ends the page at another
// line count than it announced.
class StreamedRows : public PageRows {
public:
    StreamedRows(PageStream& stream, const QString& folder, bool lighten, const std::atomic<bool>& cancelled)
        : stream(stream), spill(folder), lighten(lighten), cancelled(cancelled),
          rowBytes(static_cast<std::size_t>(stream.rowBytes()))
    {
    }
    ~StreamedRows() override { stream.recycle(std::move(band)); }

    const std::uint8_t* row(int) override
    {
        if (offset == band.size() && !take())
            return nullptr;
        const std::uint8_t* samples = band.data() + offset;
        offset += rowBytes;
        return samples;
    }

    // Every announced row was encoded: the file is right only when the
    // page ends here.
    bool keep() override
    {
        if (offset != band.size())
            return false;
        return !take() && stream.complete() && !cancelled.load();
    }

    // Takes what is still coming; true when the page ended complete, so that
    // the rows kept aside are the whole page.
    bool drain()
    {
        while (!ended && !cancelled.load())
            take();
        return ended && stream.complete() && !cancelled.load();
    }

    int rows() const { return count; }
    RowSpill& keptRows() { return spill; }

private:
    bool take()
    {
        if (ended || cancelled.load())
            return false;
        stream.recycle(std::move(band));
        band = stream.next();
        offset = 0;
        if (band.empty()) {
            ended = true;
            return false;
        }
        if (lighten)
            PageImage::removeBackground(band.data(), band.size());
        spill.append(band.data(), band.size());   // a failure shows in spill.status()
        count += static_cast<int>(band.size() / rowBytes);
        return true;
    }

    PageStream& stream;
    RowSpill spill;
    const bool lighten;
    const std::atomic<bool>& cancelled;
    const std::size_t rowBytes;
    std::vector<std::uint8_t> band;
    std::size_t offset = 0;
    int count = 0;
    bool ended = false;
};

// The rows kept aside, read back a block at a time.
class KeptRows : public PageRows {
public:
    KeptRows(RowSpill& spill, std::size_t rowBytes, int rows) : spill(spill), rowBytes(rowBytes), rows(rows) {}

    const std::uint8_t* row(int y) override
    {
        if (y < first || y >= first + held) {
            constexpr int kBlock = 64;
            first = y;
            held = std::min(kBlock, rows - y);
            if (held <= 0)
                return nullptr;
            block.resize(rowBytes * static_cast<std::size_t>(held));
            if (!spill.read(static_cast<std::uint64_t>(y) * rowBytes, block.data(), block.size())) {
                held = 0;
                return nullptr;
            }
        }
        return block.data() + static_cast<std::size_t>(y - first) * rowBytes;
    }

private:
    RowSpill& spill;
    const std::size_t rowBytes;
    const int rows;
    std::vector<std::uint8_t> block;
    int first = 0;
    int held = 0;
};

// The rows kept aside for a page turned half round: the bottom row first,
// each right to left, read back a block at a time, as PageImage::turn and
// the corrections would give them from the page held whole.
class HalfTurnedRows : public PageRows {
public:
    HalfTurnedRows(RowSpill& spill, const RawPage& shape, bool lighten)
        : spill(spill), width(shape.width), channels(shape.channels), rows(shape.height),
          rowBytes(static_cast<std::size_t>(shape.bytesPerLine)), lighten(lighten), turned(rowBytes)
    {
    }

    const std::uint8_t* row(int y) override
    {
        const int source = rows - 1 - y;
        if (source < 0)
            return nullptr;
        if (source < first || source >= first + held) {
            constexpr int kBlock = 64;
            held = std::min(kBlock, source + 1);
            first = source - held + 1;
            block.resize(rowBytes * static_cast<std::size_t>(held));
            if (!spill.read(static_cast<std::uint64_t>(first) * rowBytes, block.data(), block.size())) {
                held = 0;
                return nullptr;
            }
            if (lighten)
                PageImage::removeBackground(block.data(), block.size());
        }
        const std::uint8_t* from = block.data() + static_cast<std::size_t>(source - first) * rowBytes;
        // A loop for each sample count, so that no pixel costs a call.
        std::uint8_t* to = turned.data();
        if (channels == 3) {
            for (std::size_t x = static_cast<std::size_t>(width); x-- > 0; to += 3) {
                const std::uint8_t* pixel = from + x * 3;
                to[0] = pixel[0];
                to[1] = pixel[1];
                to[2] = pixel[2];
            }
        } else {
            std::reverse_copy(from, from + width, to);
        }
        return turned.data();
    }

private:
    RowSpill& spill;
    const int width;
    const int channels;
    const int rows;
    const std::size_t rowBytes;
    const bool lighten;
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> turned;
    int first = 0;
    int held = 0;
};

// The rest of a page whose first frame was started and described by `params`.
SANE_Status readStartedPage(SaneDevice& device, const std::atomic<bool>& cancelled, SANE_Parameters params,
                            RawPage* page)
{
    *page = RawPage();
    std::vector<std::uint8_t> rgb;       // three-pass frames are gathered here
    bool threePass = false;
    for (bool first = true;; first = false) {
        SANE_Status status = SANE_STATUS_GOOD;
        if (!first) {
            status = device.start();
            if (status != SANE_STATUS_GOOD)
                return status;
            status = device.parameters(&params);
            if (status != SANE_STATUS_GOOD)
                return status;
        }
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

} // namespace

namespace {

// Starts the device's next page and reads what it announces of it.
SANE_Status startSanePage(SaneDevice& device, SANE_Parameters* params)
{
    const SANE_Status status = device.start();
    return status != SANE_STATUS_GOOD ? status : device.parameters(params);
}

} // namespace

SANE_Status ScanWorker::readPage(SaneDevice& device, const std::atomic<bool>& cancelled, RawPage* page)
{
    *page = RawPage();
    SANE_Parameters params {};
    const SANE_Status status = startSanePage(device, &params);
    if (status != SANE_STATUS_GOOD)
        return status;
    return readStartedPage(device, cancelled, params, page);
}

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

SANE_Status ScanWorker::readNextPage(int pageIndex, double dpi, RawPage* page, std::shared_ptr<RowSpill>* spill,
                                     bool* streamed, bool* givenUp)
{
    if (!streams(pageIndex)) {
        if (!spillsHalfTurn(pageIndex))
            return readPage(device, cancelled, page);
        SANE_Parameters params {};
        const SANE_Status status = startSanePage(device, &params);
        if (status != SANE_STATUS_GOOD)
            return status;
        if (!streamable(params))
            return readStartedPage(device, cancelled, params, page);
        auto rows = std::make_shared<RowSpill>(settings.folder);
        const SANE_Status read = spillRows(*rows, params, page);
        if (read == SANE_STATUS_GOOD)
            *spill = std::move(rows);
        return read;
    }
    SANE_Parameters params {};
    SANE_Status status = startSanePage(device, &params);
    if (status != SANE_STATUS_GOOD)
        return status;
    if (!streamable(params))
        return readStartedPage(device, cancelled, params, page);
    const int channels = params.format == SANE_FRAME_RGB ? 3 : 1;
    auto stream = std::make_shared<PageStream>(params.pixels_per_line, channels, params.lines, kStreamAhead);
    PendingPage item {pageIndex, {}, stream};
    item.page.dpi = dpi;
    if (!handOver(std::move(item), false)) {
        *givenUp = true;
        return SANE_STATUS_CANCELLED;
    }
    *streamed = true;
    // The writer waits for the page's end however reading stops, an
    // exception included.
    struct PageEnd {
        PageStream& stream;
        bool complete = false;
        ~PageEnd() { stream.finish(complete); }
    } end {*stream};
    status = sendRows(*stream, params, givenUp);
    end.complete = status == SANE_STATUS_GOOD;
    return status;
}

SANE_Status ScanWorker::sendRows(PageStream& stream, const SANE_Parameters& params, bool* givenUp)
{
    const auto deviceLine = static_cast<std::size_t>(params.bytes_per_line);
    const auto rowBytes = static_cast<std::size_t>(stream.rowBytes());
    const std::size_t bandRows = readBandRows(params);
    std::vector<std::uint8_t> bytes(bandRows * deviceLine);
    std::size_t filled = 0;
    int rows = 0;
    for (;;) {
        if (cancelled.load()) {
            device.cancel();
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int length = 0;
        const SANE_Status status = device.read(bytes.data() + filled, static_cast<SANE_Int>(bytes.size() - filled), &length);
        if (status == SANE_STATUS_GOOD)
            filled += static_cast<std::size_t>(std::max<SANE_Int>(0, length));
        else if (status != SANE_STATUS_EOF)
            return status;
        const bool end = status == SANE_STATUS_EOF;
        const std::size_t whole = filled / deviceLine;
        if (whole > 0 && (filled == bytes.size() || end)) {
            // A part row at the end is dropped, as for a page read whole.
            std::vector<std::uint8_t> band;
            if (deviceLine == rowBytes) {
                bytes.resize(whole * deviceLine);
                band = std::move(bytes);
                bytes = stream.spareBand();
                bytes.resize(bandRows * deviceLine);
            } else {
                band = stream.spareBand();
                band.resize(whole * rowBytes);
                for (std::size_t r = 0; r < whole; ++r)
                    std::memcpy(band.data() + r * rowBytes, bytes.data() + r * deviceLine, rowBytes);
            }
            if (!stream.push(std::move(band))) {
                *givenUp = true;
                device.cancel();
                return SANE_STATUS_CANCELLED;
            }
            rows += static_cast<int>(whole);
            filled = 0;
        }
        if (end)
            return rows > 0 ? SANE_STATUS_GOOD : SANE_STATUS_IO_ERROR;
    }
}

SANE_Status ScanWorker::spillRows(RowSpill& spill, const SANE_Parameters& params, RawPage* shape)
{
    const int channels = params.format == SANE_FRAME_RGB ? 3 : 1;
    const auto deviceLine = static_cast<std::size_t>(params.bytes_per_line);
    const auto rowBytes = static_cast<std::size_t>(params.pixels_per_line) * static_cast<std::size_t>(channels);
    const std::size_t bandRows = readBandRows(params);
    std::vector<std::uint8_t> bytes(bandRows * deviceLine);
    std::size_t filled = 0;
    int rows = 0;
    for (;;) {
        if (cancelled.load()) {
            device.cancel();
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int length = 0;
        const SANE_Status status = device.read(bytes.data() + filled, static_cast<SANE_Int>(bytes.size() - filled), &length);
        if (status == SANE_STATUS_GOOD)
            filled += static_cast<std::size_t>(std::max<SANE_Int>(0, length));
        else if (status != SANE_STATUS_EOF)
            return status;
        const bool end = status == SANE_STATUS_EOF;
        const std::size_t whole = filled / deviceLine;
        if (whole > 0 && (filled == bytes.size() || end)) {
            // A part row at the end is dropped, as for a page read whole;
            // padding at the end of each device line goes.
            if (deviceLine != rowBytes) {
                for (std::size_t r = 1; r < whole; ++r)
                    std::memmove(bytes.data() + r * rowBytes, bytes.data() + r * deviceLine, rowBytes);
            }
            spill.append(bytes.data(), whole * rowBytes);   // a failure shows in spill.status()
            rows += static_cast<int>(whole);
            filled = 0;
        }
        if (end)
            break;
    }
    if (rows <= 0)
        return SANE_STATUS_IO_ERROR;
    *shape = RawPage();
    shape->width = params.pixels_per_line;
    shape->height = rows;
    shape->channels = channels;
    shape->bits = 8;
    shape->bytesPerLine = static_cast<int>(rowBytes);
    return SANE_STATUS_GOOD;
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

QString ScanWorker::writeSpilled(PageWriter& writer, PendingPage& item, StatusCode* status)
{
    RowSpill& spill = *item.spill;
    if (spill.status() != kNoErr) {
        *status = spill.status();
        return {};
    }
    const RawPage& shape = item.page;
    HalfTurnedRows rows(spill, shape, settings.removeBackground == 1);
    QString path = writer.writeJpegRows({shape.width, shape.height, shape.channels, shape.dpi}, rows, status);
    if (path.isEmpty() && *status == kNoErr)
        *status = spill.status() != kNoErr ? spill.status() : kIoErr;
    return path;
}

QString ScanWorker::writeStreamed(PageWriter& writer, PendingPage& item, StatusCode* status)
{
    PageStream& stream = *item.stream;
    StreamedRows rows(stream, settings.folder, settings.removeBackground == 1, cancelled);
    PageShape shape {stream.width(), stream.announcedLines(), stream.channels(), item.page.dpi};
    QString path = writer.writeJpegRows(shape, rows, status);
    if (!path.isEmpty() || *status != kNoErr)
        return path;
    if (!rows.drain())
        return {};
    // The device sent another number of lines than it announced: the page
    // is written again from the rows kept aside, as it would have been whole.
    if (rows.keptRows().status() != kNoErr) {
        *status = rows.keptRows().status();
        return {};
    }
    shape.height = rows.rows();
    KeptRows kept(rows.keptRows(), static_cast<std::size_t>(stream.rowBytes()), shape.height);
    path = writer.writeJpegRows(shape, kept, status);
    if (path.isEmpty() && *status == kNoErr)
        *status = rows.keptRows().status() != kNoErr ? rows.keptRows().status() : kIoErr;
    return path;
}
