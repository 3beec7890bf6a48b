// The worker's reading side: starting a page on the device, reading it
// whole (frame by frame, three-pass devices included) or in bands that go
// to the writing thread or to a file as they arrive.

#include "ScanWorker_p.h"

#include "PageStream_p.h"
#include "RowSpill_p.h"
#include "SaneDevice_p.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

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

// Reads the page just started band by band until its end. Each band of
// whole device lines goes to `take(bytes, lines)`, which may keep the
// buffer and leave another in its place; a part line at the end is
// dropped, as for a page read whole. *rows counts the lines taken; a page
// without one is an I/O error. `take` answering false cancels the page.
template <typename Take>
SANE_Status readBands(SaneDevice& device, const std::atomic<bool>& cancelled, const SANE_Parameters& params, int* rows,
                      Take take)
{
    const auto deviceLine = static_cast<std::size_t>(params.bytes_per_line);
    const std::size_t bandBytes = readBandRows(params) * deviceLine;
    std::vector<std::uint8_t> bytes(bandBytes);
    std::size_t filled = 0;
    *rows = 0;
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
            if (!take(bytes, whole)) {
                device.cancel();
                return SANE_STATUS_CANCELLED;
            }
            bytes.resize(bandBytes);
            *rows += static_cast<int>(whole);
            filled = 0;
        }
        if (end)
            return *rows > 0 ? SANE_STATUS_GOOD : SANE_STATUS_IO_ERROR;
    }
}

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
    int rows = 0;
    const SANE_Status status = readBands(device, cancelled, params, &rows,
                                         [&](std::vector<std::uint8_t>& bytes, std::size_t whole) {
        std::vector<std::uint8_t> band;
        if (deviceLine == rowBytes) {
            // The band read is the band sent: a spare one reads the next.
            bytes.resize(whole * deviceLine);
            band = std::move(bytes);
            bytes = stream.spareBand();
        } else {
            band = stream.spareBand();
            band.resize(whole * rowBytes);
            for (std::size_t r = 0; r < whole; ++r)
                std::memcpy(band.data() + r * rowBytes, bytes.data() + r * deviceLine, rowBytes);
        }
        if (stream.push(std::move(band)))
            return true;
        *givenUp = true;
        return false;
    });
    return status;
}

SANE_Status ScanWorker::spillRows(RowSpill& spill, const SANE_Parameters& params, RawPage* shape)
{
    const int channels = params.format == SANE_FRAME_RGB ? 3 : 1;
    const auto deviceLine = static_cast<std::size_t>(params.bytes_per_line);
    const auto rowBytes = static_cast<std::size_t>(params.pixels_per_line) * static_cast<std::size_t>(channels);
    int rows = 0;
    const SANE_Status status = readBands(device, cancelled, params, &rows,
                                         [&](std::vector<std::uint8_t>& bytes, std::size_t whole) {
        // The padding at the end of each device line goes.
        if (deviceLine != rowBytes) {
            for (std::size_t r = 1; r < whole; ++r)
                std::memmove(bytes.data() + r * rowBytes, bytes.data() + r * deviceLine, rowBytes);
        }
        spill.append(bytes.data(), whole * rowBytes);   // a failure shows in spill.status()
        return true;
    });
    if (status != SANE_STATUS_GOOD)
        return status;
    *shape = RawPage();
    shape->width = params.pixels_per_line;
    shape->height = rows;
    shape->channels = channels;
    shape->bits = 8;
    shape->bytesPerLine = static_cast<int>(rowBytes);
    return SANE_STATUS_GOOD;
}
