// Scene detection without hints (IDXDetectScene: the recogniser's 75-dpi
// copy, and for photos the engine's face detection) against OpenCV doing the
// comparable work on the same buffers: resize INTER_AREA toward 75 dpi, a
// lookup table, histograms of grey values and of neighbour differences, and
// for photos a resize to short side 416 with the LBP frontal (improved) and
// profile cascades (the profile one mirrored too) at 0, 90, 180 and 270
// degrees. A 300-dpi A4 text page, a card, a 4096 x 3072 photo with faces and
// a 555 x 416 held-out scene; one thread, five interleaved runs after a
// warm-up, medians, their ratio per kind and the process's peak RSS.
//
// Then the confusion table of the evaluation set through the Classify
// button's call (SceneConfusion.h), with OpenCV's cascades as the face peer.
//
//   scene_detect_bench [--set FOLDER] [--table-only] [benchmark options]
//
// FOLDER holds the set (written there when it has no truth.tsv; by default
// bench/scene-set beside the program); --table-only leaves the speed rows out.

#include "KvdHeldOut.h"
#include "SceneConfusion.h"
#include "PluvSamples.h"
#include "Shelfwright.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace heldout = kvd::heldout;

constexpr int kRuns = 5;
const std::string kCascades = "/usr/share/opencv4/lbpcascades/";
const QString kPhotoFolder = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data");

// One contender in a pair: the work to time and one entry in milliseconds for each timed call.
struct Side {
    std::function<void()> work;
    std::vector<double> times;
};

struct Pair {
    std::string name;
    Side ours;
    Side peer;
};

// addCase fills this list, and main then registers benchmarks that keep references to its
// elements. Append nothing once registration has begun, because a growing vector would move the
// pairs and leave those references dangling.
std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

// Takes its own copy, so sorting leaves the recorded order alone. With five runs it returns the
// third smallest; for an even count it would be the upper of the two middle values.
double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");   // a side left out by --benchmark_filter
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps its own wall times beside the library's report, so that main can work out medians and
// ratios. Each registration runs a single iteration and so adds one entry to side.times.
void timed(benchmark::State& state, Side& side)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        side.work();
        side.times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
}

// A picture as the wrapper hands it over: bottom-up BGR rows padded to 4
// bytes, and the same pixels as a top-down BGR matrix for OpenCV.
struct Picture {
    Picture(const QImage& image, int dpi) : dpi(dpi)
    {
        const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
        width = bgr.width();
        height = bgr.height();
        // Rounds the row up to a multiple of 4 bytes: 649 pixels are 1947 bytes, stored as 1948.
        rowBytes = (width * 3 + 3) / 4 * 4;
        bottomUp.resize(std::size_t(rowBytes) * height);
        topDown.create(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y) {
            // Source row 0 lands in the last row of the buffer. Only the pixel bytes are copied,
            // since the padding of the QImage row need not match; the padding here stays zero from
            // resize.
            std::memcpy(bottomUp.data() + std::size_t(height - 1 - y) * rowBytes, bgr.constScanLine(y),
                std::size_t(width) * 3);
            std::memcpy(topDown.ptr(y), bgr.constScanLine(y), std::size_t(width) * 3);
        }
    }
    int width, height, rowBytes, dpi;
    std::vector<std::uint8_t> bottomUp;
    cv::Mat topDown;
};

// Lends the picture's own bottom-up buffer to the recogniser, so the picture has to outlive the
// call. Fields not set here are zero from the empty initialiser.
std::int32_t detect(Picture& p)
{
    IDXDSDATA data {};
    data.pixels = p.bottomUp.data();
    data.width = p.width;
    data.height = p.height;
    data.rowBytes = p.rowBytes;
    data.bitsPerPixel = 24;
    data.dpi = p.dpi;
    IDXDetectScene(&data);
    return data.result;
}

// OpenCV's share of the work. The histograms and face boxes it computes are thrown away; only the
// time spent on them counts.
struct Peer {
    cv::Mat lut = cv::Mat(1, 256, CV_8U);
    cv::CascadeClassifier frontal {kCascades + "lbpcascade_frontalface_improved.xml"};
    cv::CascadeClassifier profile {kCascades + "lbpcascade_profileface.xml"};

    Peer()
    {
        // A power curve of 1.8 that darkens the middle tones and keeps both ends: 0 stays 0, 128
        // becomes 74 and 255 stays 255.
        for (int v = 0; v < 256; ++v)
            lut.at<std::uint8_t>(v) = cv::saturate_cast<std::uint8_t>(255.0 * std::pow(v / 255.0, 1.8) + 0.5);
    }

    void document(const Picture& p, cv::Mat& grey) const
    {
        // Whole-number reduction toward 75 dpi: 300 gives 4, so a 2480 x 3508 page shrinks to 620
        // x 877. An unknown resolution (0) counts as 75 and keeps the full size, and max()
        // prevents a division by zero below 75 dpi.
        const int factor = std::max(1, (p.dpi > 0 ? p.dpi : 75) / 75);
        cv::Mat reduced, mapped, diff;
        cv::resize(p.topDown, reduced, cv::Size(p.width / factor, p.height / factor), 0, 0, cv::INTER_AREA);
        cv::LUT(reduced, lut, mapped);
        cv::cvtColor(mapped, grey, cv::COLOR_BGR2GRAY);
        // Subtracts each pixel from its right-hand neighbour by overlaying two views shifted by
        // one column, so the result is one column narrower than the picture.
        cv::absdiff(grey.colRange(1, grey.cols), grey.colRange(0, grey.cols - 1), diff);
        const int channels[] = {0};
        const int bins[] = {256};
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::Mat histogram, differences;
        cv::calcHist(&grey, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
        cv::calcHist(&diff, 1, channels, cv::Mat(), differences, 1, bins, ranges);
    }

    void faces(const Picture& p)
    {
        cv::Mat grey, small;
        cv::cvtColor(p.topDown, grey, cv::COLOR_BGR2GRAY);
        // Brings the short side to 416 and never enlarges: 4096 x 3072 becomes 555 x 416, while a
        // 555 x 416 scene has scale 1 and is used as it is.
        const double scale = 416.0 / std::min(p.width, p.height);
        if (scale < 1.0)
            cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
        else
            small = grey;
        std::vector<cv::Rect> found;
        for (int turn = 0; turn < 4; ++turn) {
            cv::Mat turned;
            if (turn == 0)
                turned = small;
            else
                cv::rotate(small, turned, turn == 1 ? cv::ROTATE_90_CLOCKWISE
                        : turn == 2                  ? cv::ROTATE_180
                                                     : cv::ROTATE_90_COUNTERCLOCKWISE);
            frontal.detectMultiScale(turned, found, 1.26, 3, 0, {20, 20});
            profile.detectMultiScale(turned, found, 1.26, 3, 0, {20, 20});
            cv::Mat mirrored;
            // Flips left to right, so that the profile cascade also gets the faces that look the
            // other way.
            cv::flip(turned, mirrored, 1);
            profile.detectMultiScale(mirrored, found, 1.26, 3, 0, {20, 20});
        }
    }
};

// The stored work keeps the raw picture and peer pointers, so both must live until the benchmarks
// have run. The line printed here already calls the recogniser, which is why main initialises it
// before adding cases.
void addCase(const std::string& name, Picture* picture, Peer* peer, bool photo)
{
    Pair pair;
    pair.name = name;
    pair.ours.work = [picture] { benchmark::DoNotOptimize(detect(*picture)); };
    pair.peer.work = [picture, peer, photo] {
        cv::Mat grey;
        peer->document(*picture, grey);
        if (photo)
            peer->faces(*picture);
    };
    std::printf("%s: %d x %d at %d dpi, filed as %d\n", name.c_str(), picture->width, picture->height, picture->dpi,
        detect(*picture));
    pairs().push_back(std::move(pair));
}

QImage pictureOf(const heldout::Picture& p)
{
    // The QImage constructor only wraps the caller's pixels; copy() gives the result its own. The
    // explicit stride is needed because these rows are packed without padding.
    return QImage(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888).copy();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString setFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/scene-set");
    bool tableOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int used = 0;
        if (arg == "--set" && i + 1 < argc) {
            setFolder = QString::fromLocal8Bit(argv[i + 1]);
            used = 2;
        } else if (arg == "--table-only") {
            tableOnly = true;
            used = 1;
        }
        if (used) {
            // Closes the gap left by the consumed words, so that benchmark::Initialize sees only
            // its own options. Stepping i back makes the loop look at the word that moved into
            // this place.
            for (int k = i; k + used < argc; ++k)
                argv[k] = argv[k + used];
            argc -= used;
            --i;
        }
    }
    if (tableOnly)
        return SceneConfusion::run(setFolder) ? 0 : 1;
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (IDXInitialize() != 0) {
        std::fprintf(stderr, "scene_detect_bench: no detection parameters next to the library\n");
        return 1;
    }
    auto* peer = new Peer;
    if (peer->frontal.empty() || peer->profile.empty()) {
        std::fprintf(stderr, "scene_detect_bench: cannot read the LBP cascades (opencv-data)\n");
        return 1;
    }

    heldout::LfwSubset lfw;
    heldout::readLfwSubset((kPhotoFolder + QStringLiteral("/lfw_subset.npy")).toStdString(), lfw);
    std::vector<heldout::Picture> backgrounds;
    for (const std::string& file : heldout::backgroundFiles()) {
        const QImage image = QImage(kPhotoFolder + QLatin1Char('/') + QString::fromStdString(file))
                                 .convertToFormat(QImage::Format_RGB888);
        heldout::Picture p;
        p.width = image.width();
        p.height = image.height();
        p.rgb.resize(std::size_t(p.width) * p.height * 3);
        // Copies row by row because QImage aligns its rows to 4 bytes, while the held-out picture
        // is packed.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(p.rgb.data() + std::size_t(y) * p.width * 3, image.constScanLine(y), std::size_t(p.width) * 3);
        backgrounds.push_back(std::move(p));
    }
    const std::vector<heldout::Scene> scenes = heldout::makeScenes(lfw, backgrounds, 1);
    const QImage scene = pictureOf(scenes.front().picture);
    const QImage page = PluvSamples::renderedTextPage(301);

    addCase("A4 text page, 300 dpi", new Picture(page.scaled(2480, 3508, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 300),
        peer, false);
    // The top left corner of the text page, enlarged about four times to 649 x 1075, which is
    // roughly 55 x 91 mm at 300 dpi.
    addCase("card, 300 dpi", new Picture(page.copy(0, 0, 162, 268).scaled(649, 1075, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation), 300),
        peer, false);
    addCase("4096 x 3072 photo with faces",
        new Picture(scene.scaled(4096, 3072, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 0), peer, true);
    addCase("555 x 416 scene", new Picture(scene, 0), peer, true);

    for (Pair& pair : pairs()) {
        // Calls the work directly instead of through timed(), so the warm-up leaves no entry in
        // the times.
        pair.ours.work();   // warm-up
        pair.peer.work();
        // Registering the two sides in turn, five times over, makes them alternate when run in
        // registration order, so a slow drift of the machine affects both alike.
        for (int run = 0; run < kRuns; ++run) {
            benchmark::RegisterBenchmark((pair.name + " | ours").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.ours); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((pair.name + " | OpenCV").c_str(),
                [&pair](benchmark::State& state) { timed(state, pair.peer); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of %d interleaved runs, one thread each:\n", kRuns);
    for (Pair& pair : pairs()) {
        const double ours = median(pair.ours.times);
        const double theirs = median(pair.peer.times);
        std::printf("%s: ours %.1f ms, OpenCV %.1f ms, ratio ours/peer %.3f, goal below 1.0: %s\n", pair.name.c_str(),
            ours, theirs, ours / theirs, ours / theirs < 1.0 ? "met" : "missed");
    }
    rusage usage {};
    // Read before the confusion table runs, so the peak covers the speed part alone. Linux reports
    // ru_maxrss in KiB, hence the division by 1024.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS of the process (both sides): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    IDXUninitialize();
    // The exit code depends on the table alone; a missed speed goal is only printed.
    return SceneConfusion::run(setFolder) ? 0 : 1;
}
