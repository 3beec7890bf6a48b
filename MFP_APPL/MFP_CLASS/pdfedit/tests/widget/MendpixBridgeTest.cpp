// Image-fix runs through the scripted window: which pictures a run holds,
// what each callback hands out and takes back, and how a run ends.

#include "BridgeFixture.h"
#include "CIntakery.h"
#include "LocalizedString.h"
#include "MXCallBackFunction.h"
#include "OutputFile.h"
#include "ScriptedAlerts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plays the part of the image-fix window and checks what the bridge answers. A test builds a
// picture list, then run() hands a script the table of callbacks; the script calls them as the
// window would and ends the run with ImageProcess_End, or refuses the start by returning a
// failure. Callback indexes count the pictures of the run from 1, while the controller's own
// methods count them from 0. The effects are read afterwards from the files on disk, the calls
// recorded in core, the selected list and the close notices. The controller and its start-up
// function are shared state, so a test that replaces them changes later runs too.
QByteArray digest(const QString& file)
{
    QFile in(file);
    // Not an ASSERT, because that returns without a value and so works only in functions returning
    // void.
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
}

// A TIFF of `samples` samples of `bits` bits with the given photometric interpretation.
void writeTiff(const QString& file, int width, int height, int bits, int samples, int photometric,
    const std::function<void(int x, int y, std::vector<std::uint8_t>& row)>& pixel)
{
    writeTestFile(file, QByteArray());
    TIFF* tiff = TIFFOpen(QFile::encodeName(file).constData(), "w");
    // Leaves only this helper; the calling test carries on and fails later, when it uses the file.
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    // The samples of a pixel lie side by side, so sample s of pixel x starts at (x * samples + s)
    // * bits / 8 in the row given to the pixel function.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole picture into a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // Counts whole bytes per sample, so bits must be a multiple of 8. A row of 8 pixels with 3
    // samples of 16 bits takes 8 * 3 * 2 = 48 bytes.
    const std::size_t rowBytes = std::size_t(width) * std::size_t(samples) * std::size_t(bits / 8);
    for (int y = 0; y < height; ++y) {
        // Each row starts out as zeros, so the pixel function only has to store the other values.
        std::vector<std::uint8_t> row(rowBytes);
        for (int x = 0; x < width; ++x)
            pixel(x, y, row);
        TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    }
    // Flushes the data and writes the directory; without it the file could not be read back.
    TIFFClose(tiff);
}

class Bridge : public BridgeFixture {};

// Of the four records, b.pdf is checked but is no picture, and d.jpg is unchecked. The run
// therefore holds a.jpg and c.jpg, from list positions 0 and 2.
TEST_F(Bridge, TheCorrectTaskRunsTheCheckedPicturesButNoPdf)
{
    const QString a = writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(40, 30), Qt::red, QStringLiteral("A"));
    const QString c = writeJpegWithExif(QStringLiteral("p/c.jpg"), QSize(40, 30), Qt::red, QStringLiteral("C"));
    makeList({ a, path(QStringLiteral("p/b.pdf")), c, path(QStringLiteral("p/d.jpg")) }, { true, true, true, false });
    // The results start at values that no correct answer has, so a callback that writes nothing is
    // noticed.
    std::int32_t count = -1;
    QStringList names;
    std::int32_t pastTheRun = -1;
    std::int32_t zero = -1;
    std::int32_t secondListIndex = -1;
    const bool started = run(true, [&](const MXAPI_FUNCLIST& f) {
        f.GetImageCount(&count);
        for (std::uint32_t index : { 1u, 2u }) {
            char* name = nullptr;
            char* full = nullptr;
            EXPECT_EQ(f.GetImageFileName(index, &name, &full), kMXResultOK);
            names.append(QString::fromUtf8(name) + QLatin1Char(' ') + QString::fromUtf8(full));
            // The callback hands out two strings for each index, and they go back together under
            // the same index. They are copied into names first.
            f.ReleaseImageFileName(index, name, full);
        }
        char* name = nullptr;
        char* full = nullptr;
        // The list has a fourth record, but the run has two pictures.
        pastTheRun = f.GetImageFileName(3, &name, &full);
        // Index 0 has a result of its own, apart from the plain failure for an index past the end.
        // Neither call may set the pointers.
        zero = f.GetImageFileName(0, &name, &full);
        EXPECT_EQ(name, nullptr);
        // Position 1 in the run, counted from 0, is c.jpg, which stands at position 2 of the list
        // because the PDF before it is skipped.
        secondListIndex = MendpixControler::sharedMendpixControler().cachedFileListIndexAt(1);
        EXPECT_TRUE(MendpixControler::sharedMendpixControler().isColorCorrectProcessed());
        return f.ImageProcess_End() == kMXResultOK ? kMXResultOK : kMXResultFailed;
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(names, (QStringList { QStringLiteral("a.jpg ") + a, QStringLiteral("c.jpg ") + c }));
    EXPECT_EQ(pastTheRun, kMXResultFailed);
    EXPECT_EQ(zero, kMXResultIndexZero);
    EXPECT_EQ(secondListIndex, 2);
    EXPECT_EQ(closeNotices(), 1);
    // The flag was set while the script ran and must be down again once the run is over.
    EXPECT_FALSE(MendpixControler::sharedMendpixControler().isColorCorrectProcessed());
}

TEST_F(Bridge, TheDetailWindowRunsTheHighlightedPictureAlone)
{
    const QString a = writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(40, 30), Qt::red, QStringLiteral("A"));
    const QString b = writeJpegWithExif(QStringLiteral("p/b.jpg"), QSize(40, 30), Qt::red, QStringLiteral("B"));
    makeList({ a, b }, { true, true });
    // Both pictures are checked, yet only the highlighted one may enter the run. Highlighting b,
    // the second, also rules out a run that simply takes the first record.
    selected.setHilitedIndex(selected.indexAtPath(b));
    std::int32_t count = 0;
    QString first;
    run(false, [&](const MXAPI_FUNCLIST& f) {
        f.GetImageCount(&count);
        first = MendpixControler::sharedMendpixControler().imagePathAtIndex(0);
        return f.ImageProcess_End();
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, b);
}

TEST_F(Bridge, HandedOutPicturesCarryTheirOwnHeaderAndPixels)
{
    // 41 pixels of 3 bytes make 123 bytes, which is not a multiple of four, so any padding of the
    // rows shows in the size.
    const QString a = writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(41, 30), Qt::white, QStringLiteral("A"));
    const QString b = writeJpegWithExif(QStringLiteral("p/b.jpg"), QSize(20, 10), Qt::white, QStringLiteral("B"));
    makeList({ a, b }, { true, true });
    run(true, [&](const MXAPI_FUNCLIST& f) {
        // Zeroed, so that the size asked for is 0 × 0.
        MXAPI_IMAGEINFO info {};
        MXAPI_BMPINFOHEADER* first = nullptr;
        void* firstPixels = nullptr;
        EXPECT_EQ(f.GetImage(1, &info, &first, &firstPixels), kMXResultOK);
        EXPECT_EQ(info.bitsPerSample, 8);
        EXPECT_EQ(info.reserved, 0);
        EXPECT_EQ(info.index, 1);
        // A view of the raw bytes, which lets the checks below demand zeros in bytes 4 to 7 and 36
        // to 63 of the 64 byte header, whatever fields or gaps lie there.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(first);
        EXPECT_EQ(first->size, 64u);
        EXPECT_EQ(first->width, 41u) << "0 × 0 asks for the file's own size";
        EXPECT_EQ(first->height, 30u);
        EXPECT_EQ(first->planes, 1);
        EXPECT_EQ(first->bitsPerPixel, 24);
        // The picture size must divide into whole rows. The quotient is the length of one row,
        // which may exceed 123 bytes by padding but never fall short of it.
        EXPECT_EQ(first->imageSize % first->height, 0u);
        EXPECT_GE(first->imageSize / first->height, 41u * 3);
        EXPECT_TRUE(std::all_of(bytes + 4, bytes + 8, [](std::uint8_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(bytes + 36, bytes + 64, [](std::uint8_t v) { return v == 0; }));
        // JPEG is lossy, so a dark sample is only close to 0 and not exactly 0.
        EXPECT_LT(static_cast<const std::uint8_t*>(firstPixels)[0], 20) << "the dark left quarter";

        // A second picture before the first is released keeps its own header.
        MXAPI_BMPINFOHEADER* second = nullptr;
        void* secondPixels = nullptr;
        EXPECT_EQ(f.GetImage(2, &info, &second, &secondPixels), kMXResultOK);
        EXPECT_NE(second, first);
        EXPECT_EQ(first->width, 41u) << "the first header is untouched";
        EXPECT_EQ(f.ReleaseImage(1), kMXResultOK);
        EXPECT_EQ(f.ReleaseImage(2), kMXResultOK);
        EXPECT_EQ(f.ReleaseImage(2), kMXResultOK) << "a second release frees nothing twice";
        EXPECT_EQ(f.ReleaseImage(0), kMXResultIndexZero);
        // Handed out twice, released never: the end of the run frees both.
        EXPECT_EQ(f.GetImage(1, &info, &first, &firstPixels), kMXResultOK);
        // Overwrites the pointers of the handout before, so from here on only the bridge still
        // knows both.
        EXPECT_EQ(f.GetImage(1, &info, &first, &firstPixels), kMXResultOK);
        EXPECT_EQ(f.GetImage(0, &info, &first, &firstPixels), kMXResultIndexZero);
        // The run has two pictures, so 3 is the first index past its end.
        EXPECT_EQ(f.GetImage(3, &info, &first, &firstPixels), kMXResultFailed);
        return f.ImageProcess_End();
    });
}

TEST_F(Bridge, DeepAndWhiteIsZeroPicturesGoOutAsEightBitSamplesWithBlackAtZero)
{
    const QString deep = path(QStringLiteral("p/deep.tif"));
    writeTiff(deep, 8, 4, 16, 3, PHOTOMETRIC_RGB, [](int x, int, std::vector<std::uint8_t>& row) {
        // Both bytes of 0 and of 0xffff are alike, so the byte order of the machine cannot change
        // the picture. Reduced to eight bits they become exactly 0 and 255.
        const std::uint16_t value = x < 4 ? 0 : 0xffff;
        // Three equal samples make a grey pixel. The last one, x = 7 and s = 2, lands at byte (7 *
        // 3 + 2) * 2 = 46 and ends the row of 48.
        for (int s = 0; s < 3; ++s)
            std::memcpy(row.data() + (x * 3 + s) * 2, &value, 2);
    });
    const QString grey = path(QStringLiteral("p/grey.tif"));
    // White is zero: the stored 255 on the left is black.
    writeTiff(grey, 8, 4, 8, 1, PHOTOMETRIC_MINISWHITE,
        [](int x, int, std::vector<std::uint8_t>& row) { row[std::size_t(x)] = x < 4 ? 255 : 0; });
    makeList({ deep, grey }, { true, true });
    run(true, [&](const MXAPI_FUNCLIST& f) {
        for (std::uint32_t index : { 1u, 2u }) {
            MXAPI_IMAGEINFO info {};
            MXAPI_BMPINFOHEADER* header = nullptr;
            void* pixels = nullptr;
            EXPECT_EQ(f.GetImage(index, &info, &header, &pixels), kMXResultOK);
            // The check above does not stop the script, so a missing header must be skipped here
            // before it is dereferenced.
            if (!header)
                continue;
            // The grey picture may go out with one sample per pixel or with three; in both cases a
            // sample has eight bits.
            EXPECT_TRUE(header->bitsPerPixel == 24 || header->bitsPerPixel == 8) << header->bitsPerPixel;
            EXPECT_EQ(info.bitsPerSample, 8);
            const QImage image = FakeMendpix::imageOf(*header, pixels);
            // Exact values can be asked for, since the TIFF stores its samples without loss. For
            // the grey file this means the stored 255 has been inverted to 0.
            EXPECT_EQ(qGray(image.pixel(0, 0)), 0) << "index " << index << ": black on the left";
            EXPECT_EQ(qGray(image.pixel(7, 0)), 255) << "index " << index << ": white on the right";
            f.ReleaseImage(index);
        }
        return f.ImageProcess_End();
    });
}

TEST_F(Bridge, ExifBlocksSizesAndTheFixedAnswers)
{
    const QString a = writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(40, 30), Qt::red, QStringLiteral("A"));
    makeList({ a }, { true });
    run(true, [&](const MXAPI_FUNCLIST& f) {
        void* bytes = nullptr;
        std::int32_t length = 0;
        EXPECT_EQ(f.GetExifHeader(1, &bytes, &length), kMXResultOK);
        // The expected block is read from the file itself by the application's own reader, and
        // both length and content must match it.
        const QByteArray block = CIntakery::GetApp1Ptr(QUrl::fromLocalFile(a));
        EXPECT_EQ(length, block.size()) << "the block's own size";
        EXPECT_EQ(QByteArray(static_cast<const char*>(bytes), length), block);
        EXPECT_EQ(f.ReleaseExifHeader(1), kMXResultOK);
        // Unlike ReleaseImage, which answers OK to a repeated release, this callback reports that
        // nothing was held.
        EXPECT_EQ(f.ReleaseExifHeader(1), kMXResultFailed) << "nothing held any more";
        // Index 0 gets the plain failure here, not the separate result that GetImage gives for it.
        EXPECT_EQ(f.GetExifHeader(0, &bytes, &length), kMXResultFailed);

        // Start at -1, so that the zeros expected further down must have been written by the
        // callback.
        std::int32_t w = -1, h = -1, xr = -1, yr = -1;
        EXPECT_EQ(f.GetImageSize(1, &w, &h, &xr, &yr), kMXResultOK);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        // The run has one picture. An index past the end still answers OK, but with all four
        // values set to zero.
        EXPECT_EQ(f.GetImageSize(5, &w, &h, &xr, &yr), kMXResultOK);
        EXPECT_EQ(std::vector<std::int32_t>({ w, h, xr, yr }), std::vector<std::int32_t>({ 0, 0, 0, 0 }));

        std::int32_t type = 0;
        const char* message = "unchanged";
        EXPECT_EQ(f.GetErrorStatus(nullptr, &type, &message), kMXResultFailed) << "no save failed yet";
        EXPECT_EQ(type, 2);
        // A non-null value that is never dereferenced; finding null afterwards proves that the
        // callback wrote it.
        char* first = reinterpret_cast<char*>(1);
        char* second = reinterpret_cast<char*>(1);
        EXPECT_EQ(f.GetDefaultSavePath(nullptr, &first, &second), kMXResultOK);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(f.GetSourceProfileName(nullptr), kMXResultOK);
        EXPECT_EQ(f.ProcessEvent(nullptr), kMXResultOK);
        return f.ImageProcess_End();
    });
}

TEST_F(Bridge, ASavedCopyTakesTheNextFreeNameKeepsTheExifAndTheSourcesPlace)
{
    const QString photo = writeJpegWithExif(QStringLiteral("p/photo.jpg"), QSize(40, 30), Qt::red, QStringLiteral("Cam"));
    // With photo.jpg and photo_0001.jpg both taken, the copy has to become photo_0002.jpg.
    writeTestFile(path(QStringLiteral("p/photo_0001.jpg")), "taken");
    writeTestFile(path(QStringLiteral("p/photo.tif")), "another kind");
    const QString other = writeJpegWithExif(QStringLiteral("p/other.jpg"), QSize(40, 30), Qt::blue, QStringLiteral("B"));
    // The picture to be saved stands second, so the checks on its place in the list cannot pass by
    // a default of 0.
    makeList({ other, photo }, { true, true });
    const QByteArray before = digest(photo);
    std::int32_t result = -1;
    run(true, [&](const MXAPI_FUNCLIST& f) {
        MXAPI_IMAGEINFO info {};
        MXAPI_BMPINFOHEADER* header = nullptr;
        void* pixels = nullptr;
        EXPECT_EQ(f.GetImage(2, &info, &header, &pixels), kMXResultOK);
        // Rotating by 90 degrees builds a new 30 × 40 image, so it stays valid after the handed
        // out pixels are released in the next line.
        const QImage turned = FakeMendpix::imageOf(*header, pixels).transformed(QTransform().rotate(90));
        f.ReleaseImage(2);
        FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(turned);
        // Marks the copy as corrected automatically, which must reach the saved file as
        // CustomRendered 1.
        bitmap.info.autoCorrected = 1;
        // The name comes without an extension; the file type supplies it.
        result = f.SaveImage(2, "photo", QFile::encodeName(path(QStringLiteral("p"))).constData(), kMXFileTypeJPEG,
            &bitmap.info, &bitmap.header, bitmap.pixels.data());
        return f.ImageProcess_End();
    });
    // Checked here and not in the script, since a fatal check cannot leave a lambda that returns a
    // value.
    ASSERT_EQ(result, kMXResultOK);
    const QString saved = path(QStringLiteral("p/photo_0002.jpg"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(digest(photo), before) << "the source is only read";
    EXPECT_EQ(QImage(saved).size(), QSize(30, 40)) << "turned";
    struct stat facts {};
    ASSERT_EQ(stat(QFile::encodeName(saved).constData(), &facts), 0);
    // The mask can be read only by setting it, so it is cleared for a moment and put back at once.
    // With a mask of 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(facts.st_mode & 0777, 0666 & ~mask) << "the modes of any new file, not a temporary file's";
    EXPECT_TRUE(CIntakery::GetApp1Ptr(QUrl::fromLocalFile(saved)).contains("Cam")) << "the source's Exif";
    auto exif = Exiv2::ImageFactory::open(QFile::encodeName(saved).toStdString());
    exif->readMetadata();
    const auto rendered = exif->exifData().findKey(Exiv2::ExifKey("Exif.Photo.CustomRendered"));
    // Fatal, because the end iterator must not be dereferenced below.
    ASSERT_NE(rendered, exif->exifData().end()) << "an automatically corrected copy says so";
    EXPECT_EQ(rendered->toLong(), 1);
    // The source leaves the list but stays on disk. The copy takes over its position 1, after
    // other.jpg.
    EXPECT_EQ(core.listed(), (QStringList { other, saved })) << "in the source's place";
    EXPECT_EQ(core.calls, (QStringList { "clear photo.jpg", "refresh photo_0002.jpg at 1" }));
    EXPECT_EQ(selected.dropDest(), -1) << "the insertion point goes after the refresh";
    EXPECT_TRUE(selected.drawsDestIndication());
    EXPECT_EQ(usageCount(QStringLiteral("FormatJPG")), 1);
    // Hidden files are listed too, so a leftover with a leading dot would count. The five are
    // photo.jpg, photo_0001.jpg, photo.tif, other.jpg and the new photo_0002.jpg.
    EXPECT_EQ(QDir(path(QStringLiteral("p"))).entryList(QDir::Files | QDir::Hidden).size(), 5)
        << "no temporary file left";
}

TEST_F(Bridge, AFolderThatCannotBeWrittenAnswersOneWithAMessage)
{
    const QString photo = writeJpegWithExif(QStringLiteral("p/photo.jpg"), QSize(40, 30), Qt::red, QStringLiteral("C"));
    makeList({ photo }, { true });
    // A file where the folder should be stops root too.
    writeTestFile(path(QStringLiteral("blocked")), "a file");
    std::int32_t result = -1;
    QString message;
    run(true, [&](const MXAPI_FUNCLIST& f) {
        // The pixels are never filled in, as their values do not matter: the save has to fail
        // because of the folder.
        FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(QImage(QSize(8, 8), QImage::Format_RGB888));
        result = f.SaveImage(1, "photo", QFile::encodeName(path(QStringLiteral("blocked"))).constData(),
            kMXFileTypeJPEG, &bitmap.info, &bitmap.header, bitmap.pixels.data());
        std::int32_t type = 0;
        const char* text = nullptr;
        // Asked within the run, after the failed save. The same call answers with a failure as
        // long as no save has gone wrong.
        EXPECT_EQ(f.GetErrorStatus(nullptr, &type, &text), kMXResultOK);
        message = QString::fromUtf8(text);
        return f.ImageProcess_End();
    });
    EXPECT_EQ(result, kMXResultFailed);
    // Where the folder should be there is none: the message says so and names it.
    EXPECT_EQ(message,
        LocalizedString(QStringLiteral("IDS_WRITE_IN_FOLDER"))
            .arg(LocalizedString(QStringLiteral("IDS_ERROR8_MSG_1")), path(QStringLiteral("blocked"))));
    // A failed save must leave the picture list alone, so no clear or refresh is recorded.
    EXPECT_TRUE(core.calls.isEmpty());
}

// A copy that does not fit on the disk says so, and names the folder, where
// the window would otherwise only say that the picture was not saved.
TEST_F(Bridge, ACopyOnAFullDiskNamesTheCauseAndTheFolder)
{
    const QString photo = writeJpegWithExif(QStringLiteral("p/photo.jpg"), QSize(40, 30), Qt::red, QStringLiteral("C"));
    makeList({ photo }, { true });
    // Simulates the full disk. The limit is static and must be in place before the script saves.
    OutputFile::setWriteRoomForTest(100);
    std::int32_t result = -1;
    QString message;
    run(true, [&](const MXAPI_FUNCLIST& f) {
        FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(QImage(QSize(64, 64), QImage::Format_RGB888));
        result = f.SaveImage(1, "photo", QFile::encodeName(path(QStringLiteral("p"))).constData(), kMXFileTypeJPEG,
            &bitmap.info, &bitmap.header, bitmap.pixels.data());
        std::int32_t type = 0;
        const char* text = nullptr;
        EXPECT_EQ(f.GetErrorStatus(nullptr, &type, &text), kMXResultOK);
        message = QString::fromUtf8(text);
        return f.ImageProcess_End();
    });
    // Lifts the limit again, which would otherwise make the saves of later tests fail as well.
    OutputFile::setWriteRoomForTest(-1);
    EXPECT_EQ(result, kMXResultFailed);
    EXPECT_EQ(message,
        LocalizedString(QStringLiteral("IDS_WRITE_IN_FOLDER"))
            .arg(LocalizedString(QStringLiteral("IDS_ERROR4_MSG_7")), path(QStringLiteral("p"))));
    // The source alone remains: neither a partly written copy nor a hidden temporary file may stay
    // behind.
    EXPECT_EQ(QDir(path(QStringLiteral("p"))).entryList(QDir::Files | QDir::Hidden), QStringList { "photo.jpg" });
    EXPECT_TRUE(core.calls.isEmpty());
}

// One save that must be refused, either for its bitmap or for its file name.
struct BadSave {
    const char* name;
    // Changes one thing in a bitmap that is otherwise good, so the refusal can be traced to that
    // change.
    std::function<void(FakeMendpix::Bitmap&)> spoil;
    const char* fileName;
};

class RefusedSave : public BridgeFixture, public ::testing::WithParamInterface<BadSave> {};

TEST_P(RefusedSave, WritesNothing)
{
    const QString photo = writeJpegWithExif(QStringLiteral("p/photo.jpg"), QSize(40, 30), Qt::red, QStringLiteral("C"));
    makeList({ photo }, { true });
    std::int32_t result = -1;
    run(true, [&](const MXAPI_FUNCLIST& f) {
        // A sound 5 × 4 picture of 24 bits is the starting point. The spoil function runs before
        // the save and alters only this copy.
        FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(QImage(QSize(5, 4), QImage::Format_RGB888));
        GetParam().spoil(bitmap);
        result = f.SaveImage(1, GetParam().fileName, QFile::encodeName(path(QStringLiteral("p"))).constData(),
            kMXFileTypeJPEG, &bitmap.info, &bitmap.header, bitmap.pixels.data());
        return f.ImageProcess_End();
    });
    EXPECT_EQ(result, kMXResultFailed);
    // The refusal must come without traces: no file in the folder, not even a hidden one, and no
    // change to the list.
    EXPECT_EQ(QDir(path(QStringLiteral("p"))).entryList(QDir::Files | QDir::Hidden), QStringList { "photo.jpg" });
    EXPECT_TRUE(core.calls.isEmpty());
}

// The first nine cases spoil the bitmap and use the good name x. The last four leave the bitmap as
// it is and vary only the name, which must not be empty, be a dot name or contain a folder.
INSTANTIATE_TEST_SUITE_P(Bridge, RefusedSave,
    ::testing::Values(
        BadSave { "headerSize", [](auto& b) { b.header.size = 40; }, "x" },
        BadSave { "planes", [](auto& b) { b.header.planes = 2; }, "x" },
        BadSave { "thirtyTwoBits", [](auto& b) { b.header.bitsPerPixel = 32; }, "x" },
        BadSave { "bitsUnlikeTheSamples", [](auto& b) { b.info.bitsPerSample = 16; }, "x" },
        BadSave { "noWidth", [](auto& b) { b.header.width = 0; }, "x" },
        BadSave { "beyondTheBudget",
            [](auto& b) {
                // Each side fits easily into 32 bits, but the product is 2^40 pixels. Multiplied
                // in 32 bits it would wrap to 0 and look small.
                b.header.width = 1u << 20;
                b.header.height = 1u << 20;
            },
            "x" },
        BadSave { "hugeHeight", [](auto& b) { b.header.height = 1ull << 40; }, "x" },
        BadSave { "sizeNotWholeRows", [](auto& b) { b.header.imageSize -= 1; }, "x" },
        BadSave { "rowsShorterThanPixels",
            [](auto& b) {
                // Eight pixels of 3 bytes need 24 bytes per row, while 64 bytes over 4 rows give
                // only 16. The size still divides into whole rows, so only the comparison with the
                // width can catch it.
                b.header.width = 8;
                b.header.imageSize = 4 * 16;
            },
            "x" },
        BadSave { "nameClimbsOut", [](auto&) {}, "../x" },
        BadSave { "nameWithFolder", [](auto&) {}, "sub/x" },
        BadSave { "emptyName", [](auto&) {}, "" },
        BadSave { "dotName", [](auto&) {}, ".." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bridge, AMissingWindowOrARefusedStartEndsTheRunAfterAnAlert)
{
    makeList({ writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(40, 30), Qt::red, QStringLiteral("A")) }, { true });
    // The first pass has no start-up function at all; in the second the window starts but its
    // script answers with a failure. Both must look the same to the user.
    for (const bool missing : { true, false }) {
        SCOPED_TRACE(missing ? "missing library" : "start refused");
        // Installed anew in each pass, so each kind of failure has to bring its own alert.
        ScriptedAlerts::install().expect(QStringLiteral("IDS_MENDPIX_MSG_1"));
        if (missing)
            MendpixControler::setStartUpForTest(nullptr);
        // The notices add up over both passes, so the count is compared with its value before this
        // run.
        const int before = closeNotices();
        EXPECT_FALSE(run(true, [](const MXAPI_FUNCLIST&) { return kMXResultFailed; }));
        EXPECT_FALSE(MendpixControler::sharedMendpixControler().isColorCorrectProcessed());
        EXPECT_EQ(closeNotices(), before + 1) << "clicks and the menu come back";
        // The second pass needs a window that can be started, and so do the tests that follow.
        MendpixControler::setStartUpForTest(FakeMendpix::startUp);
    }
}

TEST_F(Bridge, TheReportedFrameComesBackWholeAtTheNextStart)
{
    makeList({ writeJpegWithExif(QStringLiteral("p/a.jpg"), QSize(40, 30), Qt::red, QStringLiteral("A")) }, { true });
    run(true, [](const MXAPI_FUNCLIST& f) {
        // Four different values, so that a swapped or repeated one would be noticed.
        const std::int32_t frame[4] { 120, 80, 640, 480 };
        f.SaveWindowPos(frame);
        return f.ImageProcess_End();
    });
    // The first run started before any frame was reported, so it was given zeros.
    EXPECT_EQ(FakeMendpix::lastRectangle(), (std::array<std::int32_t, 4> { 0, 0, 0, 0 }));
    // A new controller has no memory of the first run, so the frame can reach the second start
    // only through the preferences.
    MendpixControler::setSharedForTest(std::make_unique<MendpixControler>());
    run(true, [](const MXAPI_FUNCLIST& f) { return f.ImageProcess_End(); });
    EXPECT_EQ(FakeMendpix::lastRectangle(), (std::array<std::int32_t, 4> { 120, 80, 640, 480 }))
        << "read back from the preferences";
}

} // namespace
