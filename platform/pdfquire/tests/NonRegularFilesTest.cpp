/*
 * Runs the readers of source files against the entries makeSpecialFiles creates and expects a
 * prompt failure. The table at the end turns each reader's own failure value, be it false, a null
 * image, -1, an empty size or an error status, into a plain true from `refuses`. The test then
 * checks two things apart: that the call came back in time, and that it refused.
 */
#include "ImageFileReader.h"
#include "JpegCodec.h"
#include "PdfBuilder.h"
#include "PopplerPages_p.h"
#include "NonRegularFiles.h"
#include "TempHome.h"
#include "TiffCodec.h"

namespace {

// Every way export reads a source file must refuse what is not a regular
// file at once, instead of waiting on a FIFO or reading an endless device.
struct EntryCase {
    const char* name;
    // Passed to makeSpecialFiles, so that a reader meets the file ending it normally handles.
    const char* suffix;
    std::function<bool(const QString& path)> refuses;
};

class SourceOfSpecialFiles : public TempHome, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SourceOfSpecialFiles, RefusesWithoutBlocking)
{
    const EntryCase& entry = GetParam();
    for (const SpecialFile& file :
        makeSpecialFiles(path(QStringLiteral("in")), QStringLiteral("source"), QString::fromLatin1(entry.suffix))) {
        // Stays false until the callback has finished. The callback holds its own copies of this
        // pointer, the function and the path, so none of them dangles should it outlive this turn
        // of the loop.
        auto refused = std::make_shared<bool>(false);
        const auto refuses = entry.refuses;
        const QString target = file.path;
        EXPECT_TRUE(returnsInTime([=] { *refused = refuses(target); })) << file.name << " blocked the reader";
        EXPECT_TRUE(*refused) << file.name;
    }
}

INSTANTIATE_TEST_SUITE_P(PDFQuire, SourceOfSpecialFiles,
    ::testing::Values(
        EntryCase { "jpegProbe", ".jpg",
            [](const QString& p) {
                JpegInfo info;
                return !JpegCodec::probeFile(p, &info);
            } },
        EntryCase { "tiffProbe", ".tif",
            [](const QString& p) {
                TiffCodec::Info info;
                return !TiffCodec::probe(p, &info);
            } },
        EntryCase { "tiffRead", ".tif", [](const QString& p) { return TiffCodec::read(p).isNull(); } },
        EntryCase { "sourceRead", ".jpg", [](const QString& p) { return ImageFileReader::read(p).isNull(); } },
        EntryCase { "pdfPageCount", ".pdf", [](const QString& p) { return PopplerPages::pageCount(p) == -1; } },
        EntryCase { "pdfPageSize", ".pdf", [](const QString& p) { return PopplerPages::pageSize(p, 0).isEmpty(); } },
        EntryCase { "pdfSource", ".pdf",
            [](const QString& p) { return PdfBuilder(PdfBuilder::Options {}).addFile(p) != kNoErr; } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
