// Full runs of photo jobs whose sensing measures the picture first: the
// backlight's luminance means and the automatic fix's dynamic-range weight.

#include "CIB.h"
#include "CIBParamPrv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const QString kJobPhotos = QStringLiteral(KVD_SKIMAGE_DATA);

// A photo's packed R, G, B bytes, every level scaled by `percent`.
struct Photo {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Scales with integer arithmetic, so levels round down: 255 at 90 percent is 22950 / 100 = 229.
// Rows are read one at a time because QImage pads each to a multiple of four bytes, 1353 to 1356
// for a width of 451, while the result is packed without gaps.
Photo darkenedPhoto(const QString& file, int percent)
{
    const QImage image = QImage(kJobPhotos + QLatin1Char('/') + file).convertToFormat(QImage::Format_RGB888);
    Photo photo { image.width(), image.height(), {} };
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int i = 0; i < image.width() * 3; ++i)
            photo.rgb.push_back(std::uint8_t(row[i] * percent / 100));
    }
    return photo;
}

// Averages the R, G and B bytes with equal weight, so it only comes near a luminance mean. It
// needs at least one byte, as it divides by the count.
double levelMean(const std::vector<std::uint8_t>& bytes)
{
    double sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    return sum / double(bytes.size());
}

// One full run of `job` on the photo; the handle stays for a look inside.
struct JobRun {
    // The checks are EXPECT because gtest's ASSERT macros return from the function and cannot
    // stand in a constructor; a failure here is recorded and the calling test goes on.
    explicit JobRun(Photo& photo, const CIBParamJobInfo& job)
        : out(photo.rgb.size(), 0)
    {
        source.SetImageData(photo.width, photo.height, photo.width * 3, photo.rgb.data(), CIBImageBase::kFormatRAW8,
            CIBImageBase::kSpaceSRGB);
        target.SetImageData(photo.width, photo.height, photo.width * 3, out.data(), CIBImageBase::kFormatRAW8,
            CIBImageBase::kSpaceSRGB);
        EXPECT_TRUE(engine.SetImage(param, source));
        param.handle->JobNewEntry(job);
        EXPECT_TRUE(engine.Exec(param, target)) << param.errorCode;
    }
    CIBImageBase source, target;
    CIBParam param;
    CIB engine;
    // Starts at zero, so a run that wrote nothing would have a mean of 0 and fail the tests that
    // expect a brighter picture.
    std::vector<std::uint8_t> out;
};

// The words fill data from its start, and there must be no more of them than data holds.
CIBParamJobInfo photoJob(int kind, int level, std::initializer_list<int> words = {})
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    std::copy(words.begin(), words.end(), info.data);
    return info;
}

TEST(PhotoJobsRun, AutomaticBacklightMeasuresTheFacesItLifts)
{
    // A little darker, and her face (alone) is still found.
    Photo portrait = darkenedPhoto(QStringLiteral("astronaut.png"), 90);
    JobRun run(portrait, photoJob(kJobAutoBackLight, 8));
    const CIBParamPrv& prv = *run.param.handle;
    ASSERT_GT(prv.faces.GetCount(), 0) << "the portrait's face is found";
    // The block keeps the image mean first, then the faces' mean.
    EXPECT_NEAR(prv.faceLuminance / 256.0, levelMean(portrait.rgb), 8.0);
    // The field names read the other way round from the values: faceLuminance was compared with
    // the whole picture's mean, and imageLuminance holds the face's. Both count in steps of 1/256,
    // so a level of 140 is 140 * 256 = 35840.
    EXPECT_GT(prv.imageLuminance, 140 * 256) << "her face, lighter than the picture";
    EXPECT_GT(levelMean(run.out), levelMean(portrait.rgb) + 10) << "the curve lifts the picture";
}

TEST(PhotoJobsRun, ManualBacklightMeasuresItsOwnPosition)
{
    Photo portrait = darkenedPhoto(QStringLiteral("astronaut.png"), 60);
    // Her face, corner by corner: top-left, top-right, bottom-left, bottom-right.
    CIBParamJobInfo manual = photoJob(kJobManualBackLight, 8);
    manual.position.corners[0] = { 170, 60 };
    manual.position.corners[1] = { 280, 60 };
    manual.position.corners[2] = { 170, 170 };
    manual.position.corners[3] = { 280, 170 };
    JobRun run(portrait, manual);
    const CIBParamPrv& prv = *run.param.handle;
    // At 60 percent a face level of about 190 becomes 114, so the tolerance accepts 89 to 139.
    EXPECT_NEAR(prv.manualImageLuminance / 256.0, 0.6 * 190, 25.0);
    EXPECT_GT(levelMean(run.out), levelMean(portrait.rgb) + 15);
}

TEST(PhotoJobsRun, TheAutomaticFixCanBeAskedForNoDynamicRangeLift)
{
    Photo cat = darkenedPhoto(QStringLiteral("chelsea.png"), 50);
    // The two entries differ only in their fifth data word: with 0 the run works out the weight
    // from the picture, with 1 the weight stays 0.
    JobRun lifted(cat, photoJob(kJobAutoMendpix, 0, { 0, 0, 0, -1, 0 }));
    JobRun plain(cat, photoJob(kJobAutoMendpix, 0, { 0, 0, 0, -1, 1 }));
    EXPECT_GT(lifted.param.handle->dynamicRangeWeight, 0) << "the dim cat calls for the lift";
    EXPECT_EQ(plain.param.handle->dynamicRangeWeight, 0);
    EXPECT_GT(levelMean(lifted.out), levelMean(plain.out));
    EXPECT_GT(levelMean(plain.out), levelMean(cat.rgb)) << "the rest of the fix still works";
}

TEST(PhotoJobsRun, ASecondPictureOnTheHandleIsDenoisedWithItsOwnMasks)
{
    Photo cat = darkenedPhoto(QStringLiteral("chelsea.png"), 70);
    Photo coffee = darkenedPhoto(QStringLiteral("coffee.png"), 70);
    JobRun first(cat, photoJob(kJobNoiseReduction, 10));
    // The same handle and engine on the next picture.
    std::vector<std::uint8_t> out(coffee.rgb.size(), 0);
    CIBImageBase source, target;
    source.SetImageData(coffee.width, coffee.height, coffee.width * 3, coffee.rgb.data(), CIBImageBase::kFormatRAW8,
        CIBImageBase::kSpaceSRGB);
    target.SetImageData(coffee.width, coffee.height, coffee.width * 3, out.data(), CIBImageBase::kFormatRAW8,
        CIBImageBase::kSpaceSRGB);
    ASSERT_TRUE(first.engine.SetImage(first.param, source));
    first.param.handle->JobNewEntry(photoJob(kJobNoiseReduction, 10));
    ASSERT_TRUE(first.engine.Exec(first.param, target));
    JobRun fresh(coffee, photoJob(kJobNoiseReduction, 10));
    // No tolerance: the reused handle must give the same bytes as a fresh one, so a mask left over
    // from the cat fails the test as soon as it changes a single level.
    EXPECT_TRUE(out == fresh.out);
}

} // namespace
