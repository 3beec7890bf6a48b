// The automatic red-eye detection on the red-eye set's 1600 x 1200 pictures
// against the peer finder (OpenCV's haarcascade_eye, then a redness
// threshold and findContours inside each eye), one thread, five interleaved
// runs over the whole set, medians and their ratio (ours / peer; the target
// is below 1.0).

#include "BenchTiming.h"
#include "CIBImagesRAW8_0.h"
#include "CIBQuadrangle.h"
#include "CIBRedEyeCorrectAuto.h"
#include "RedEyePeer.h"
#include "RedEyeSet.h"

#include <QImage>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Builds one fixed set of pictures, gives the same pixels to both detectors and prints their
// median times beside the number of regions each reported. Reading the faces and backgrounds,
// composing the set, copying it into the library's image class and loading the cascade all come
// before the timed runs, so only detection is measured. The two timed lambdas leave their totals
// in variables of main, which are printed after the last run.
constexpr int kRuns = 5;
const char* const kSkimage = "/usr/lib/python3/dist-packages/skimage/data";

// An unreadable file gives a null QImage and so a 0 x 0 picture without bytes; no error is
// reported here.
redeyeset::Picture decode(const std::string& path)
{
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
    redeyeset::Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
    // QImage pads each scan line to a multiple of four bytes, while rgb is packed, so one copy of
    // the whole block would shift the rows: at width 1001 a row has 3003 bytes of pixels in a line
    // of 3004.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.rgb.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y),
            std::size_t(image.width()) * 3);
    return picture;
}

} // namespace

int main()
{
    kvd::heldout::LfwSubset lfw;
    if (!kvd::heldout::readLfwSubset(std::string(kSkimage) + "/lfw_subset.npy", lfw)) {
        std::fprintf(stderr, "the LFW subset of python3-skimage is missing\n");
        return 1;
    }
    std::vector<redeyeset::Picture> backgrounds;
    for (const std::string& file : kvd::heldout::backgroundFiles())
        backgrounds.push_back(decode(std::string(kSkimage) + "/" + file));
    const std::vector<redeyeset::Sample> set = redeyeset::makeSet(lfw, backgrounds);
    // images[i] holds the pixels of set[i]; the peer reads set directly.
    std::vector<CIBImagesRAW8_0> images(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        images[i].Create(set[i].picture.width, set[i].picture.height);
        for (int y = 0; y < set[i].picture.height; ++y)
            std::memcpy(images[i].PictureRow(y), set[i].picture.rgb.data() + std::size_t(y) * set[i].picture.width * 3,
                std::size_t(set[i].picture.width) * 3);
    }
    redeyeset::Peer peer;
    if (!peer.load(redeyeset::defaultEyeCascade())) {
        std::fprintf(stderr, "haarcascade_eye.xml of opencv-data is missing\n");
        return 1;
    }
    int oursFound = 0, peerFound = 0;
    auto ours = [&] {
        // Reset on each run, so the printed count is that of one pass and not the sum of five.
        oursFound = 0;
        for (CIBImagesRAW8_0& image : images) {
            CIBRectList found;
            CIBFaceArray faces;
            CIBRedEyeParam param;
            int count = 0;
            CIBRedEyeCorrectAuto::CIBRedEyeAutoDetect(&image, &found, count, &faces, &param, false);
            oursFound += count;
        }
    };
    auto theirs = [&] {
        peerFound = 0;
        for (const redeyeset::Sample& sample : set)
            peerFound += int(peer.find(sample.picture).size());
    };
    std::vector<TimedSide> sides{{"ours", ours, {}}, {"peer", theirs, {}}};
    runInterleaved(sides, kRuns);
    // The medians are in milliseconds; they are divided here and multiplied back for printing,
    // which leaves the ratio unchanged.
    const double ma = benchMedian(sides[0].times) / 1e3, mb = benchMedian(sides[1].times) / 1e3;
    std::printf("red-eye detection, %zu pictures of %d x %d: ours %.1f ms (%d rectangles), peer %.1f ms (%d), "
                "ratio %.2f\n",
        set.size(), redeyeset::kWidth, redeyeset::kHeight, ma * 1e3, oursFound, mb * 1e3, peerFound, ma / mb);
    return 0;
}
