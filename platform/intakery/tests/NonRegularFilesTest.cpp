/*
 * Runs one parameterised test over the importer's entry points, giving each of them the special
 * files that makeSpecialFiles sets up under a temporary home. A table row wraps one entry point in
 * a predicate that turns its own way of reporting failure (an empty result, an invalid date, -1 or
 * a status) into a plain bool. The test body calls that predicate through returnsInTime for each
 * special file, so a row fails when its reader waits as well as when it accepts the file.
 */
#include "CIntakery.h"
#include "CPDFImport.h"
#include "ExifReader_p.h"
#include "IntakeryImageExt.h"
#include "NSImageImporter.h"
#include "NonRegularFiles.h"
#include "TempHome.h"

#include <QUrl>

namespace {

// Every way the importer reads a file a user hands it must refuse what is
// not a regular file at once, instead of waiting on a FIFO for a writer or
// reading an endless device.
struct EntryCase {
    const char* name;
    const char* suffix;   // what the file is taken for
    std::function<bool(const QString& path)> refuses;
};

class ImportOfSpecialFiles : public TempHome, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ImportOfSpecialFiles, RefusesWithoutBlocking)
{
    const EntryCase& entry = GetParam();
    for (const SpecialFile& file :
        makeSpecialFiles(path(QStringLiteral("in")), QStringLiteral("picture"), QString::fromLatin1(entry.suffix))) {
        // The closure owns what it uses: [=] copies the shared pointer, the predicate and the
        // path, so a call still blocked after returnsInTime gives up does not refer to locals of a
        // finished loop turn. The flag starts false, so a reader that never returns also counts as
        // not having refused.
        auto refused = std::make_shared<bool>(false);
        const auto refuses = entry.refuses;
        const QString target = file.path;
        EXPECT_TRUE(returnsInTime([=] { *refused = refuses(target); })) << file.name << " blocked the reader";
        EXPECT_TRUE(*refused) << file.name;
    }
}

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

INSTANTIATE_TEST_SUITE_P(Intakery, ImportOfSpecialFiles,
    ::testing::Values(
        EntryCase { "exifBlock", ".jpg", [](const QString& p) { return !ExifBlock::fromFile(p); } },
        EntryCase { "exifDate", ".jpg", [](const QString& p) { return !ImageExt::dateInExif(p).isValid(); } },
        EntryCase { "app1Segment", ".jpg", [](const QString& p) { return CIntakery::GetApp1Ptr(url(p)).isEmpty(); } },
        EntryCase { "pictureFacts", ".jpg",
            [](const QString& p) {
                QRect bounds;
                qint64 size = 0;
                return CIntakery::GetFileInfoFromURL(url(p), &bounds, &size) != kNoErr;
            } },
        EntryCase { "fileType", ".jpg",
            [](const QString& p) {
                FourCharCode type = 0;
                return CIntakery::GetFileTypeFromURL(url(p), &type) != kNoErr;
            } },
        EntryCase { "thumbnail", ".jpg",
            [](const QString& p) {
                QImage image;
                return NSImageImporter::getNSImageThumbnailFromURL(url(p), &image) != kNoErr;
            } },
        EntryCase { "pdfPageCount", ".pdf", [](const QString& p) { return NSImageImporter::getPDFNumOfPagesNA(p) == -1; } },
        EntryCase { "pdfPage", ".pdf",
            [](const QString& p) {
                QImage image;
                return NSImageImporter::getNSImageFromPDFFromURL(url(p), &image, 1, 100) != kNoErr;
            } },
        EntryCase { "pdfCreatorMark", ".pdf", [](const QString& p) { return !CPDFImport::PDFQueryOriginalAtPath(p); } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
