/*
 * Tests the size, resolution and free-space limits for saving pictures and PDFs, using files it
 * builds itself. PNG files are written by hand from chunks where only header facts matter, and by
 * QImage where a real picture is needed; PDFs are put together as text objects. The files go into
 * the temporary home and are passed to OutputLimits by URL, so the answers depend on what each
 * file states. Many cases sit on both sides of an edge, such as 10,500 and 10,501 pixels.
 */
#include "OutputLimits.h"

#include "PdfCreatorMarker.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

class OutputLimitsTest : public TempHome { };

std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // char may be signed; without the cast a byte such as 0xFF would extend its sign and flip
        // the upper 24 bits too.
        crc ^= static_cast<std::uint8_t>(byte);
        // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only then.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the CRC covers the type and the data; mixing these up
// makes the chunk invalid.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(crc32(typed));
}

// The header of a PNG file of any pixel size: the limits read the header
// alone, so a picture of 10,500 pixels a side costs a few bytes here.
void writePngHeader(const QString& file, QSize pixels, int bitDepth, int colourType, double dpiX, double dpiY)
{
    QByteArray header = bigEndian(std::uint32_t(pixels.width())) + bigEndian(std::uint32_t(pixels.height()));
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0');
    // The chunk holds whole pixels per metre, so the dpi changes slightly: 75 becomes 2953, which
    // reads back as 75.006, and 600 becomes 23622, or 599.999. Both stay on the passing side of
    // their limits.
    QByteArray physical = bigEndian(std::uint32_t(std::lround(dpiX / 0.0254)))
        + bigEndian(std::uint32_t(std::lround(dpiY / 0.0254)));
    physical += char(1);   // per metre
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x89PNG\r\n\x1a\n", 8);
    out.write(pngChunk("IHDR", header));
    out.write(pngChunk("pHYs", physical));
    out.write(pngChunk("IDAT", QByteArray::fromHex("789c030000000001")));
    out.write(pngChunk("IEND", QByteArray()));
}

// The limits of high PDF compression and of the resolution checks, by the
// size, depth and resolution a file states.
TEST_F(OutputLimitsTest, HighCompressionAndResolutionFollowTheFileFacts)
{
    struct Row {
        const char* name;
        QSize pixels;
        int bitDepth;
        int colourType;   // 0 grey, 2 colour
        double dpiX;
        double dpiY;
        bool highCompression;
        bool resolution;
    };
    // One side reaching 75 dpi is enough, so 72 by 75 passes where 72 by 72 fails. One side at 600
    // is enough at the top, so 600 by 1200 passes where 1200 by 1200 fails. Pixel size and bit
    // depth count for high compression alone, as the one-bit row shows.
    const Row rows[] = {
        {"largestSquare", {10'500, 10'500}, 8, 2, 300, 300, true, true},
        {"onePixelTooWide", {10'501, 10'500}, 8, 2, 300, 300, false, true},
        {"onePixelTooHigh", {100, 10'501}, 8, 0, 300, 300, false, true},
        {"screenResolution", {100, 100}, 8, 2, 72, 72, false, false},
        {"lowestResolution", {100, 100}, 8, 2, 75, 75, true, true},
        {"oneSideLowEnough", {100, 100}, 8, 0, 72, 75, true, true},
        {"smallerSideIs600", {100, 100}, 8, 2, 600, 1200, true, true},
        {"bothSidesOver600", {100, 100}, 8, 2, 1200, 1200, false, false},
        {"bilevel", {100, 100}, 1, 0, 300, 300, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.png").arg(QLatin1String(row.name)));
        writePngHeader(file, row.pixels, row.bitDepth, row.colourType, row.dpiX, row.dpiY);
        const QUrl url = QUrl::fromLocalFile(file);
        EXPECT_EQ(OutputLimits::pdfHighCompressionAvailable(url), row.highCompression);
        EXPECT_EQ(OutputLimits::resolutionAvailable(url), row.resolution);
    }
}

// A picture whose facts cannot be read is within no limit; the caller says so.
TEST_F(OutputLimitsTest, PictureLimitsHoldOnlyForPicturesThatCanBeRead)
{
    struct Row {
        const char* name;
        QSize pixels;   // empty: bytes that are no picture
        bool sizeAvailable;
        bool pdfHighCompression;
    };
    // 10,001 pixels are too wide for sizeAvailable but inside the PDF limit of 10,500; 10,501 fail
    // both.
    const Row rows[] = {
        {"small", {120, 80}, true, true},
        {"widerThanAScannedPage", {10'001, 2}, false, true},
        {"widerThanAPdfPage", {10'501, 2}, false, false},
        {"unreadable", {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.png").arg(QLatin1String(row.name)));
        // A default QSize is -1 by -1, which counts as empty, so the unreadable row gets text
        // under a .png name.
        if (row.pixels.isEmpty()) {
            writeTestFile(file, "not a picture at all");
        } else {
            QImage picture(row.pixels, QImage::Format_RGB32);
            picture.fill(Qt::white);
            picture.setDotsPerMeterX(11'811);   // 300 dpi
            picture.setDotsPerMeterY(11'811);
            ASSERT_TRUE(picture.save(file));
        }
        const QUrl url = QUrl::fromLocalFile(file);
        EXPECT_EQ(OutputLimits::sizeAvailable(url), row.sizeAvailable);
        EXPECT_EQ(OutputLimits::pdfHighCompressionAvailable(url), row.pdfHighCompression);
    }
}

TEST_F(OutputLimitsTest, FreeSpaceOfAFolderNotMadeYetIsThatOfItsNearestExistingFolder)
{
    const QString existing = path(QStringLiteral("scans"));
    QDir().mkpath(existing);
    const qint64 free = OutputLimits::freeBytes(existing);
    ASSERT_GT(free, 0);
    const qint64 later = OutputLimits::freeBytes(existing + QStringLiteral("/OSCN_MFP/deeper"));
    EXPECT_GT(later, 0);
    // Other programs may write to the volume between the two calls, so a difference under 64 MiB
    // is allowed.
    EXPECT_LT(std::abs(later - free), qint64(64) << 20) << "the same volume";
    EXPECT_EQ(OutputLimits::freeBytes(QString()), 0);
}

// A PDF of one 1-bit picture of each size per page, marked as one of ours
// or not; only the pictures' dictionaries are read.
QByteArray pdfWithPictures(const QList<QSize>& pictures, bool ours)
{
    // Object 1 is the catalogue; object 2, the page tree, is left empty until the page numbers are
    // known.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // Each picture takes three objects after the first two, for page, content and image:
        // picture 0 has 3, 4, 5 and picture 1 has 6, 7, 8.
        const int page = 3 + 3 * int(i);
        kids += QByteArray::number(page) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + QByteArray::number(page + 1)
            + " 0 R /Resources << /XObject << /Im0 " + QByteArray::number(page + 2) + " 0 R >> >> >>");
        // The marker in the page's content is the only difference between a PDF of ours and
        // another program's.
        const QByteArray content
            = (ours ? QByteArray(kMORIX_PFINF_TYPE) + "\n" : QByteArray()) + "q 200 0 0 100 0 0 cm /Im0 Do Q";
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        objects.append("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(pictures[i].width())
            + " /Height " + QByteArray::number(pictures[i].height())
            + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length 1 >>\nstream\n\xff\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pictures.size()) + " >>";
    // No cross-reference table: the reader rebuilds it, as for a damaged file.
    QByteArray pdf = "%PDF-1.4\n";
    for (qsizetype i = 0; i < objects.size(); ++i)
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\n%%EOF\n";
    return pdf;
}

TEST_F(OutputLimitsTest, OurPdfsKeepEveryPageWithinThePdfLimit)
{
    // Untouched means that the call leaves the caller's flag as it was, which a plain bool could
    // not express.
    enum Small { Untouched, Yes, No };
    // A last page of 9,600 pixels a side still counts as small and one of 9,601 does not. A small
    // last page sets the flag even when an earlier page is over 10,500, but a last page over that
    // limit leaves it alone. Without our marker the sizes do not count, so 20,000 pixels pass.
    const struct {
        const char* name;
        QList<QSize> pages;
        bool ours;
        bool available;
        Small small; // what the last page tells
    } rows[] = {
        {"largestPages", {QSize(10'500, 10'500), QSize(9'600, 9'600)}, true, true, Yes},
        {"lastPageLarge", {QSize(100, 100), QSize(9'601, 100)}, true, true, No},
        {"smallAfterLarge", {QSize(9'601, 100), QSize(100, 100)}, true, true, Yes},
        {"secondPageTooWide", {QSize(100, 100), QSize(10'501, 100), QSize(100, 100)}, true, false, Yes},
        {"tooTall", {QSize(100, 10'501)}, true, false, Untouched},
        {"anotherProgramsPdf", {QSize(20'000, 20'000)}, false, true, Untouched},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.pdf").arg(QLatin1String(row.name)));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pdfWithPictures(row.pages, row.ours));
        // Closing writes out what is buffered; the reader opens the file by name and could
        // otherwise find it incomplete.
        out.close();
        const QUrl url = QUrl::fromLocalFile(file);
        // Asked twice, from either value, to see whether the flag was set.
        for (const bool before : {false, true}) {
            bool small = before;
            EXPECT_EQ(OutputLimits::pdfSizeAvailable(url, &small), row.available);
            EXPECT_EQ(small, row.small == Untouched ? before : row.small == Yes) << "flag from " << before;
        }
        EXPECT_EQ(OutputLimits::pdfSizeAvailable(QUrl::fromLocalFile(file)), row.available) << "without the flag";
    }

    // A picture that is no PDF passes; no file at all does not.
    const QString picture = path(QStringLiteral("picture.png"));
    QImage(20'000, 1, QImage::Format_Mono).save(picture);
    EXPECT_TRUE(OutputLimits::pdfSizeAvailable(QUrl::fromLocalFile(picture)));
    EXPECT_FALSE(OutputLimits::pdfSizeAvailable(QUrl()));
}

} // namespace
