// The worker's writing side for pages that are never held whole: the rows
// of a page streamed from the device, the rows kept aside in case its line
// count differs from the announced one, and the rows of a page turned half
// round, read back from its file bottom up.

#include "ScanWorker_p.h"

#include "PageStream_p.h"
#include "PageWriter_p.h"
#include "RowSpill_p.h"

#include <algorithm>
#include <vector>

namespace {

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

} // namespace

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
