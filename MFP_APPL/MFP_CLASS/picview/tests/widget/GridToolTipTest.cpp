// Tool tips of the grid's pictures: what each kind of file shows.

#include "GridActionFixture.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFileInfo>

#include <tiffio.h>

#include <memory>
#include <vector>

namespace {

// Looks up a text by key and fills in up to two values. With a null `a` the text comes back with
// its place markers still in it, which one check below relies on.
QString line(const char* key, const QString& a = QString(), const QString& b = QString())
{
    const QString text = LocalizedString(QString::fromLatin1(key));
    if (a.isNull())
        return text;
    return b.isNull() ? text.arg(a) : text.arg(a, b);
}

// A small RGB TIFF of `bitsPerSample` bits per sample.
void writeTiff(const QString& path, int width, int height, int bitsPerSample)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // One row of interleaved samples: 4 pixels of 3 samples take 24 bytes at 16 bits and 12 at 8
    // bits.
    std::vector<std::uint8_t> row(std::size_t(width * 3 * bitsPerSample / 8), 0x80);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0), 1);
    TIFFClose(tiff);
}

class GridToolTip : public GridActionFixture {
protected:
    QString tipOf(qint64 index)
    {
        // The old tip is cleared so that the result is surely new, and the name is resolved first
        // because the tip of a folder picture begins with it.
        record(index).toolTip = QString();
        grid->mResolvePathAndName(record(index));
        grid->mSetToolTipToData(record(index), index);
        return record(index).toolTip;
    }
};

// The file to write and the lines its tip must have. The name does more than label the case: a 48
// in it makes the TIFF 16 bits per sample.
struct FileCase {
    const char* name;
    const char* file;
    bool showsPixels;
    bool showsDepth;
};

class GridToolTipOfFile : public GridToolTip, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GridToolTipOfFile, ShowsWhatTheFileKindHas)
{
    const FileCase& row = GetParam();
    QDir().mkpath(folder());
    const QString file = folder() + QLatin1Char('/') + QString::fromLatin1(row.file);
    if (file.endsWith(QLatin1String(".tif")))
        writeTiff(file, 4, 3, QString::fromLatin1(row.name).contains(QLatin1String("48")) ? 16 : 8);
    else
        writePictures(folder(), { QFileInfo(file).suffix() }, QSize(4, 3));
    makeGrid(QSize(300, 200), 1);
    fillFromFolder(folder(), mfpPicView::kModeDisk);
    ASSERT_EQ(grid->mGetNumOfItem(), 1);
    const QString tip = tipOf(0);
    EXPECT_TRUE(tip.startsWith(line("IDS_SCAN2_MSG_16", record(0).name) + QLatin1Char('\n'))) << tip.toStdString();
    EXPECT_EQ(tip.contains(line("IDS_SCAN2_MSG_8", QStringLiteral("4"), QStringLiteral("3"))), row.showsPixels)
        << tip.toStdString();
    // The null value leaves the place marker in the text, and only the part before the first % is
    // looked for, so the check holds whatever value the tip shows.
    EXPECT_TRUE(tip.contains(line("IDS_SCAN2_MSG_9", QString()).section(QLatin1Char('%'), 0, 0)));
    EXPECT_EQ(tip.contains(line("IDS_TESRX_MSG_108")), row.showsDepth) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(line("IDS_CATEGORY_MSG_46") + QLatin1Char(' ') + line("IDS_CATEGORY_MSG_4")));

    // The selected-image list's builder reads the file itself and has no depth line.
    PicData listed = record(0);
    grid->mGetToolTip(listed);
    EXPECT_EQ(listed.toolTip.contains(line("IDS_SCAN2_MSG_8", QStringLiteral("4"), QStringLiteral("3"))), row.showsPixels)
        << listed.toolTip.toStdString();
    EXPECT_FALSE(listed.toolTip.contains(line("IDS_TESRX_MSG_108")));
}

// Both TIFF cases use the same file name and differ only in depth: 3 samples of 8 bits make 24, 3
// of 16 make 48, and only the latter gets a depth line.
INSTANTIATE_TEST_SUITE_P(Picview, GridToolTipOfFile,
    ::testing::Values(
        FileCase{"jpeg", "IMG_0001.jpg", true, false},
        FileCase{"tiff24", "IMG_0001.tif", true, false},
        FileCase{"tiff48", "IMG_0001.tif", true, true},
        FileCase{"pdf", "IMG_0001.pdf", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridToolTip, UnreadablePicturesShowDashesAndTheCategoryIsNamed)
{
    showFolder(2);
    // Filed before the tip is built, so the last line must name this category in place of the text
    // for a file without one.
    ASSERT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(files[0], 1090000), kIndexNoErr);
    const QString filed = tipOf(0);
    EXPECT_TRUE(filed.endsWith(line("IDS_CATEGORY_MSG_46") + QLatin1Char(' ')
        + ShelfwrightWrapper::sharedShelfwrightWrapper().categoryIndexName(1090000)));

    record(1).status = PicData::kStatusGone;
    const QString gone = tipOf(1);
    EXPECT_TRUE(gone.contains(line("IDS_SCAN2_MSG_8", QStringLiteral("-"), QStringLiteral("-"))));
    EXPECT_TRUE(gone.contains(line("IDS_SCAN2_MSG_9", QStringLiteral("-"))));
}

TEST_F(GridToolTip, AScannedPageShowsItsSizeAsTrimmedAndTurned)
{
    showFolder(1);
    grid->mInitPicData(mfpPicView::kModeBook, nullptr, 0);
    // For a page in document mode the size line is the whole tip, with no name or category, so the
    // checks compare for equality.
    gMFPGlobal.mediaMode = MediaMode::Document;
    PicData page;
    page.url = QUrl::fromLocalFile(files[0]); // 60 by 40
    page.path = files[0];
    // The same page goes through each call, so a later tip must replace the earlier one. From 60
    // by 40, a quarter turn swaps the sides to 40 by 60, and a trim to half of each side leaves 30
    // by 20.
    const auto tip = [&](std::int32_t turns, const QRectF& trim) {
        page.rotateKind = turns;
        page.trimRect = trim;
        grid->mSetToolTipToData(page, 0);
        return page.toolTip;
    };
    EXPECT_EQ(tip(0, PicData::wholeRect()), line("IDS_SCAN2_MSG_8", QStringLiteral("60"), QStringLiteral("40")));
    EXPECT_EQ(tip(1, PicData::wholeRect()), line("IDS_SCAN2_MSG_8", QStringLiteral("40"), QStringLiteral("60")));
    EXPECT_EQ(tip(0, QRectF(0, 0, 0.5, 0.5)), line("IDS_SCAN2_MSG_8", QStringLiteral("30"), QStringLiteral("20")));
}

// A list can outlive the grid it names as its owner (the scan panels'
// shared list, ended at quit): the list forgets the gone grid, and its end
// removes no tool-tip area from it.
TEST(GridToolTipAreas, AListThatOutlivesItsGridForgetsIt)
{
    auto grid = std::make_unique<PicView>();
    std::int32_t status = 0;
    auto list = std::make_unique<Rosterkeep>(2, &status, grid.get());
    ASSERT_EQ(status, 0);
    {
        // Each record gets the tag of an area in the grid, so the list has something to remove at
        // its end. The lock ends with the block, before the grid goes.
        HandleLock<PicData> lock(*list->getPicDataH());
        for (PicData& record : lock.records())
            record.toolTipTag = grid->addToolTipRect(QRectF(0, 0, 10, 10), QStringLiteral("tip"));
    }
    grid.reset();
    EXPECT_EQ(list->parentView(), nullptr);
    list.reset();
}

} // namespace
