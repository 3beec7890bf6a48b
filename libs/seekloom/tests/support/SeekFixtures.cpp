/*
 * Builds JPEGs with a hand-made Exif block and drives searches through the C interface. exifJpeg
 * works out all offsets first, lets writeIfd fill the two tag tables, and puts the result into a
 * picture saved by Qt. For searches, recordResult writes into the one SearchRun that installRun
 * has set, so a run must be installed before the start. waitForEnd then alternates between events
 * and clock until the ends have come.
 */
#include "SeekFixtures.h"

#include "Clock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

// Low byte first, to agree with the "II" header: 0x1234 is written as 34 12.
void put16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}

// Exif counts values, not bytes: 8 bytes of type 4 are 2 values. For ASCII the NUL already added
// is counted too.
std::uint32_t countOf(const ExifTag& t, const QByteArray& bytes)
{
    return t.type == 4 ? std::uint32_t(bytes.size() / 4) : t.type == 3 ? std::uint32_t(bytes.size() / 2) : std::uint32_t(bytes.size());
}

// One IFD at `at` with its out-of-line values appended to `data`.
void writeIfd(QByteArray& tiff, std::vector<ExifTag> tags, qsizetype at, QByteArray& data, qsizetype dataAt)
{
    // TIFF wants the entries in ascending tag order; the vector is a copy, so the caller's order
    // stays.
    std::sort(tags.begin(), tags.end(), [](const ExifTag& a, const ExifTag& b) { return a.tag < b.tag; });
    QByteArray ifd;
    put16(ifd, std::uint16_t(tags.size()));
    for (const ExifTag& t : tags) {
        QByteArray bytes = t.value;
        if (t.type == 2)
            bytes.append('\0');
        put16(ifd, t.tag);
        put16(ifd, t.type);
        put32(ifd, countOf(t, bytes));
        // Up to four bytes sit in the entry itself, as "0230" does; longer values go to the data
        // area, and the entry holds their offset.
        if (bytes.size() <= 4) {
            ifd += bytes.leftJustified(4, '\0');
        } else {
            put32(ifd, std::uint32_t(dataAt + data.size()));
            data += bytes;
            // Keeps the next value on an even offset.
            if (data.size() % 2)
                data.append('\0');
        }
    }
    put32(ifd, 0);
    // Overwrites zero bytes reserved by the caller, so the length of the block and the offsets
    // worked out from it stay right.
    tiff.replace(at, ifd.size(), ifd);
}

} // namespace

QByteArray exifJpeg(const std::vector<ExifTag>& image, const std::vector<ExifTag>& exif, int paddingBefore)
{
    std::vector<ExifTag> ifd0 = image;
    // The one extra entry is the pointer to the Exif IFD. With one tag in each table, ifd0Size is
    // 30, exifAt 38, exifSize 18 and dataAt 56.
    const qsizetype ifd0Size = 2 + 12 * qsizetype(ifd0.size() + 1) + 4;
    const qsizetype exifAt = 8 + ifd0Size;
    QByteArray pointer;
    put32(pointer, std::uint32_t(exifAt));
    ifd0.push_back({ 34665, 4, pointer });
    const qsizetype exifSize = 2 + 12 * qsizetype(exif.size()) + 4;
    const qsizetype dataAt = exifAt + exifSize;
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    tiff += QByteArray(ifd0Size + exifSize, '\0');
    QByteArray data;
    writeIfd(tiff, ifd0, 8, data, dataAt);
    writeIfd(tiff, exif, exifAt, data, dataAt);
    tiff += data;

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    QByteArray segments;
    int left = paddingBefore;
    while (left > 0) {
        // A segment's length field has two bytes and counts itself, so long padding is split:
        // 70000 becomes 65000 and 5000.
        const int n = std::min(left, 65000);
        segments += QByteArray("\xFF\xFE", 2);
        const int length = n + 2;
        segments.append(char(length >> 8)).append(char(length & 0xFF));
        segments += QByteArray(n, 'p');
        left -= n;
    }
    const QByteArray app1Body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1Body.size()) + 2;
    segments += QByteArray("\xFF\xE1", 2);
    segments.append(char(length >> 8)).append(char(length & 0xFF));
    segments += app1Body;
    // The new segments go right after the two-byte start marker, ahead of those Qt wrote.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

namespace {
SearchRun* gRun = nullptr;
// Set only while runSearch is inside SS_SearchStart; a test that calls the start itself must check
// run.ends right after it.
bool gInsideCall = false;
} // namespace

void installRun(SearchRun* run)
{
    gRun = run;
}

std::int32_t recordResult(const char* path, SEARCH_STATUS status)
{
    if (!gRun)
        return 0;
    if (status == SEARCH_STATUS_HIT) {
        gRun->hits.emplace_back(path ? path : "");
        if (gRun->cancelAtHit > 0 && gRun->hits.size() == gRun->cancelAtHit)
            SS_SearchCancel();
    } else {
        ++gRun->ends;
        if (gInsideCall)
            ++gRun->endsInsideCalls;
    }
    return 1;
}

// The guard bounds the rounds and gives no error when it runs out, so callers still have to check
// run.ends.
void waitForEnd(ManualClock& clock, SearchRun& run, int ends)
{
    // Workers post to the main thread; timers fire only as the clock moves.
    for (int guard = 0; run.ends < ends && guard < 100000; ++guard) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (run.ends >= ends)
            break;
        // Without a pending timer only a worker's post can bring progress, so the loop sleeps
        // until an event comes.
        if (clock.pendingTimers() > 0)
            clock.advance(100);
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void runSearch(ManualClock& clock, SEARCH_PREDICATE& predicate, SearchRun& run)
{
    installRun(&run);
    predicate.callback = &recordResult;
    gInsideCall = true;
    SS_SearchStart(&predicate);
    gInsideCall = false;
    waitForEnd(clock, run);
}
