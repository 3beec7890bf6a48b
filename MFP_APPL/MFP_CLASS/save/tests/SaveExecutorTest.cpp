// One file of a save road through the executor: named, prepared by the
// road, written, and filed by its kind.

#include "COutfoldry.h"
#include "MFPIndexManager.h"
#include "PdfTestFiles.h"
#include "SaveExecutor.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Filed for the working copy alone, so a saved JPEG that carries this code must have taken it from
// the source the road prepared.
constexpr IndexCode kPhotoCategory = 1010000;

struct StepCase {
    const char* name;
    SaveFileKind kind;
    bool nameTaken;            // "Scan" + the kind's extension exists already
    bool workingCopy;          // the road writes a copy of the page, not the page
    StatusCode prepared;       // what the road's preparation answers
    StatusCode status;
    const char* written;       // "" when nothing may be written
    IndexCode category;        // of the written file; unclassified: not filed
};

// Runs a single named save per row, with a new wrapper and index manager and an empty folder, so
// that no row sees names or categories left by another.
class SaveExecutorStep : public TempHome, public ::testing::WithParamInterface<StepCase> {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        COutfoldry::resetForTest();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
        QDir().mkpath(folder());
    }
    void TearDown() override
    {
        // The shared index objects go before the temporary home they worked in, the reverse of the
        // order in SetUp.
        ShelfwrightWrapper::setSharedForTest(nullptr);
        MFPIndexManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    QString folder() const { return path(QStringLiteral("Saved")); }
    // Hidden files are listed too, so a temporary left behind under a dot name makes a comparison
    // fail.
    QStringList entries() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_P(SaveExecutorStep, NamesPreparesWritesAndFiles)
{
    const StepCase& row = GetParam();
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // The page is 80 pixels wide and the copy 40, so the width of the written JPEG tells which of
    // them was read.
    const QString page = writeQtJpeg(path(QStringLiteral("pages/page.jpg")), markedPicture(80, 60, Qt::red, 72));
    const QString copy = writeQtJpeg(path(QStringLiteral("work/page.jpg")), markedPicture(40, 30, Qt::blue, 72));
    ASSERT_EQ(index.easyChangeImage(copy, kPhotoCategory), kIndexNoErr);
    // The Auto row gets .pdf here as well, which has no effect because no file is planted for it.
    const QString extension = row.kind == SaveFileKind::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".pdf");
    if (row.nameTaken)
        writeTestFile(folder() + QStringLiteral("/Scan") + extension, "already here");
    // Taken after the planted file, so "nothing written" means unchanged rather than empty.
    const QStringList before = entries();

    QStringList told;
    SaveFileRoad road;
    // The road is given the bare file name and may change the request before the file is written.
    // Swapping the sources here is how a working copy replaces the page.
    road.prepare = [&](const QString& name, SaveFileRequest& request) {
        told << name;
        EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(name))) << "told before anything is written";
        if (row.workingCopy)
            request.sources = {QUrl::fromLocalFile(copy)};
        return row.prepared;
    };
    SaveFileRequest request;
    request.kind = row.kind;
    request.sources = {QUrl::fromLocalFile(page)};
    // Starts with a text so that a failing save has to clear it; a path left over would look like
    // a written file.
    QString written = QStringLiteral("stale");
    UnfiledFiles unfiled;
    EXPECT_EQ(SaveExecutor::saveNamed(request, folder(), QStringLiteral("Scan"), road, &written, unfiled), row.status);
    EXPECT_TRUE(unfiled.files().isEmpty()) << "every file written is filed as its kind says";

    if (!*row.written) {
        EXPECT_TRUE(written.isEmpty());
        EXPECT_EQ(entries(), before) << "nothing written";
        // Without a name there is nothing to prepare, so the road is not called. A failing
        // preparation has been called once, and its status comes back unchanged.
        EXPECT_EQ(told.size(), row.status == kBadNameErr ? 0 : 1);
        return;
    }
    ASSERT_EQ(told, QStringList{QLatin1String(row.written)});
    EXPECT_EQ(written, QDir(folder()).filePath(QLatin1String(row.written)));
    ASSERT_TRUE(QFileInfo(written).isFile());
    if (row.kind == SaveFileKind::Jpeg) {
        EXPECT_EQ(QImageReader(written).size().width(), row.workingCopy ? 40 : 80) << "written from the prepared source";
    }
    IndexCode category = kUnclassifiedIndex;
    const std::int32_t found = index.easySearchImage(written, &category);
    // The row for the plain page ends here: its source has no category, so the index must not know
    // the file at all.
    if (row.category == kUnclassifiedIndex) {
        EXPECT_EQ(found, kIndexNotIndexedErr) << "an unclassified picture is not filed";
    } else {
        EXPECT_EQ(found, kIndexNoErr);
        EXPECT_EQ(category, row.category);
    }
}

// With Scan.jpg planted, the next free name is Scan_0001.jpg. The Pdf row uses the copy filed as a
// photo and still expects the PDF document category, so there the kind outweighs the source's
// category.
INSTANTIATE_TEST_SUITE_P(SaveExecutor, SaveExecutorStep,
    ::testing::Values(
        StepCase{"jpegOfThePage", SaveFileKind::Jpeg, false, false, kNoErr, kNoErr, "Scan.jpg", kUnclassifiedIndex},
        StepCase{"jpegOfAWorkingCopyTakesItsCategory", SaveFileKind::Jpeg, false, true, kNoErr, kNoErr, "Scan.jpg",
                 kPhotoCategory},
        StepCase{"takenNameGivesTheNextFree", SaveFileKind::Jpeg, true, false, kNoErr, kNoErr, "Scan_0001.jpg",
                 kUnclassifiedIndex},
        StepCase{"pdfIsFiledAsADocument", SaveFileKind::Pdf, false, true, kNoErr, kNoErr, "Scan.pdf",
                 kIndexCodePDFDocument},
        StepCase{"preparationFailureWritesNothing", SaveFileKind::Jpeg, false, false, kFnfErr, kFnfErr, "", 0},
        StepCase{"kindWithoutFormatHasNoName", SaveFileKind::Auto, false, false, kNoErr, kBadNameErr, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
