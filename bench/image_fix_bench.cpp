// The image-fix window on a 12-megapixel photo (a 4000 x 3000 crop of a
// packaged photo) with the image library's engine, against OpenCV doing the
// nearest equal work on the same pixels, one thread each, five interleaved
// rounds after a warm-up, medians and their ratio (goal <= 1 for each pair):
// - automatic fix: ours the engine's automatic job (tone, levels, saturation,
//   face colour, dynamic-range lift with its mask and noise reduction); the
//   peer grey-world channel gains (the colour adaptation), an automatic
//   levels stretch, CLAHE on the L channel (the local lift) and a saturation
//   gain on a and b, in a Lab round trip. The
//   whole-picture run of ours also senses the picture again (faces, scene),
//   so there the peer also looks for faces with the frontal-face cascade at
//   the engine's face-sensing size;
// - noise reduction, level 10: the peer bilateralFilter d 9;
// - background blur, level 6, an ellipse as subject: the peer the chain of
//   the effects benchmark, on 8-bit pixels: working size, shrink, Gaussian
//   and stepwise grow of the same factor, highlights, grow, feathered blend.
// For each tool: the engine's preview call on the 1,280-pixel preview
// against the peer at that size; the window's wall time from the move of the
// control to the painted preview against the same peer; the engine on the
// whole picture, and the window's save (correction to the save callback),
// against the peer on the whole picture.
// An argument ("blur") runs only the tools whose name contains it.

#include "BenchPhoto.h"
#include "BenchTiming.h"
#include "MendpixAPI.h"
#include "MendpixCorrections.h"
#include "MendpixPreview.h"
#include "MendpixTools.h"
#include "MendpixWindow.h"
#include "ShelfwrightImageFix.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QSlider>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kPreviewLongSide = 1280;
const char* const kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";

// The application side: one picture handed out, saved pictures counted.
struct Application {
    std::vector<unsigned char> pixels;
    MXAPI_BMPINFOHEADER header {};
    int saves = 0;
};
Application gApplication;

MXAPI_FUNCLIST applicationTable()
{
    MXAPI_FUNCLIST table {};
    table.GetImageCount = [](std::int32_t* count) {
        *count = 1;
        return kMXResultOK;
    };
    table.GetImageFileName = [](std::uint32_t, char** name, char** path) {
        *name = strdup("photo.jpg");
        *path = strdup("/bench/photo.jpg");
        return kMXResultOK;
    };
    table.ReleaseImageFileName = [](std::uint32_t, char* name, char* path) {
        std::free(name);
        std::free(path);
        return kMXResultOK;
    };
    table.GetImage = [](std::uint32_t, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels) {
        *header = &gApplication.header;
        *pixels = gApplication.pixels.data();
        info->bitsPerSample = 8;
        return kMXResultOK;
    };
    table.ReleaseImage = [](std::uint32_t) { return kMXResultOK; };
    table.SaveImage = [](std::int32_t, const char*, const char*, std::int32_t, MXAPI_IMAGEINFO*, MXAPI_BMPINFOHEADER*,
                          void*) {
        ++gApplication.saves;
        return kMXResultOK;
    };
    table.GetErrorStatus = [](void*, std::int32_t*, const char**) { return kMXResultFailed; };
    table.SaveWindowPos = [](const std::int32_t*) { return kMXResultOK; };
    table.ImageProcess_End = [] { return kMXResultOK; };
    return table;
}

bool serveUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(600'000);
    QTimer tick;
    tick.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The peers' pictures, kept from run to run as OpenCV code that works on
// many pictures keeps them (one set per picture size).
struct PeerWork {
    cv::Mat grey, small, balanced, lab, histogram, levels, W, S, B, lights, mask, edge, alpha, alpha3, a32, b32;
    std::vector<cv::Mat> channels;
    std::vector<cv::Rect> found;
};

// The peers' work, on packed R, G, B bytes.
void peerAutoFix(const cv::Mat& in, cv::Mat& out, PeerWork& w, cv::CascadeClassifier* faces)
{
    if (faces) {
        cv::cvtColor(in, w.grey, cv::COLOR_RGB2GRAY);
        const double scale = 640.0 / std::min(in.cols, in.rows);
        cv::resize(w.grey, w.small, cv::Size(), scale, scale, cv::INTER_AREA);
        faces->detectMultiScale(w.small, w.found);
    }
    // The colour adaptation: grey-world gains on the three channels.
    const cv::Scalar means = cv::mean(in);
    const double grey = (means[0] + means[1] + means[2]) / 3;
    cv::transform(in, w.balanced,
        cv::Matx33f(float(grey / std::max(1.0, means[0])), 0, 0, 0, float(grey / std::max(1.0, means[1])), 0, 0, 0,
            float(grey / std::max(1.0, means[2]))));
    cv::cvtColor(w.balanced, w.lab, cv::COLOR_RGB2Lab);
    cv::split(w.lab, w.channels);
    // Levels: the 1st and 99th percentile of L stretched to the ends.
    const int bins = 256;
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    cv::calcHist(&w.channels[0], 1, nullptr, cv::Mat(), w.histogram, 1, &bins, ranges);
    const double total = double(w.channels[0].total());
    int low = 0, high = 255;
    for (double seen = 0; low < 255 && (seen += w.histogram.at<float>(low)) < total * 0.01;)
        ++low;
    for (double seen = 0; high > 0 && (seen += w.histogram.at<float>(high)) < total * 0.01;)
        --high;
    w.levels.create(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        w.levels.at<uchar>(i) = cv::saturate_cast<uchar>((i - low) * 255.0 / std::max(1, high - low));
    cv::LUT(w.channels[0], w.levels, w.channels[0]);
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(w.channels[0], w.channels[0]);
    // The saturation gain on the two colour axes.
    for (int c = 1; c < 3; ++c)
        w.channels[c].convertTo(w.channels[c], CV_8U, 1.1, -128 * 0.1);
    cv::merge(w.channels, w.lab);
    cv::cvtColor(w.lab, out, cv::COLOR_Lab2RGB);
}

void peerNoise(const cv::Mat& in, cv::Mat& out)
{
    cv::bilateralFilter(in, out, 9, 75, 75);
}

void subjectMask(cv::Mat& mask, cv::Size size)
{
    mask.create(size, CV_8U);
    mask.setTo(0);
    cv::ellipse(mask, cv::Point(size.width / 2, size.height / 2), cv::Size(size.width * 3 / 10, size.height * 4 / 10),
        0, 0, 360, cv::Scalar(255), cv::FILLED);
}

// The effect's steps as a chain of OpenCV calls (the chain the effects
// benchmark pits against the effect): the working size of 960 rows, the
// half-size sensing picture, a shrink, Gaussian and stepwise grow blur of
// the level's factor, the highlights, the grow to the whole picture and the
// subject blended back through a feathered edge.
void peerBackgroundBlur(const cv::Mat& in, cv::Mat& out, PeerWork& w, int level)
{
    const double scale = 960.0 / std::min(in.cols, in.rows);
    const cv::Size working(int(in.cols * scale), int(in.rows * scale));
    cv::resize(in, w.W, working, 0, 0, cv::INTER_AREA);
    cv::resize(w.W, w.S, working / 2, 0, 0, cv::INTER_LINEAR);
    const cv::Size small(int(working.width / double(level) * 0.5 + 0.5), int(working.height / double(level) * 0.5 + 0.5));
    cv::resize(w.W, w.B, small, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(w.B, w.B, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    while (w.B.cols * 2 <= working.width) {
        cv::resize(w.B, w.B, w.B.size() * 2, 0, 0, cv::INTER_NEAREST);
        cv::GaussianBlur(w.B, w.B, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    }
    cv::resize(w.B, w.W, working, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(w.S, w.grey, cv::COLOR_RGB2GRAY);
    cv::threshold(w.grey, w.lights, 245, 255, cv::THRESH_BINARY);
    cv::resize(w.W, out, in.size(), 0, 0, cv::INTER_LINEAR);
    subjectMask(w.mask, cv::Size(in.cols / 4, in.rows / 4));
    cv::resize(w.mask, w.edge, cv::Size(640, 480), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(w.edge, w.edge, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    cv::resize(w.edge, w.alpha, in.size(), 0, 0, cv::INTER_LINEAR);
    w.alpha.convertTo(w.alpha, CV_32F, 1.0 / 255);
    cv::cvtColor(w.alpha, w.alpha3, cv::COLOR_GRAY2RGB);
    in.convertTo(w.a32, CV_32FC3);
    out.convertTo(w.b32, CV_32FC3);
    w.b32 += (w.a32 - w.b32).mul(w.alpha3);
    w.b32.convertTo(out, CV_8UC3);
}

struct Side {
    std::string name;
    std::function<void()> prepare;   // untimed, before each run
    std::function<void()> run;
    std::vector<double> times;
};

struct Tool {
    const char* name;
    std::function<void(MendpixWindow&, bool on)> move;   // through the window's control
    MendpixRecipe recipe;
    std::function<void(const cv::Mat&, cv::Mat&, PeerWork&, bool whole)> peer;
};

// The photo handed out by the application side, as the bridge hands pictures
// out: rows of packed R, G, B padded to 4 bytes.
void handOut(const cv::Mat& photo)
{
    const int rowBytes = (photo.cols * 3 + 3) & ~3;
    gApplication.pixels.assign(std::size_t(rowBytes) * std::size_t(photo.rows), 0);
    for (int y = 0; y < photo.rows; ++y)
        std::memcpy(gApplication.pixels.data() + std::size_t(y) * std::size_t(rowBytes), photo.ptr(y),
            std::size_t(photo.cols) * 3);
    gApplication.header.size = sizeof gApplication.header;
    gApplication.header.width = std::uint64_t(photo.cols);
    gApplication.header.height = std::uint64_t(photo.rows);
    gApplication.header.planes = 1;
    gApplication.header.bitsPerPixel = 24;
    gApplication.header.imageSize = std::uint32_t(gApplication.pixels.size());
}

// What every side of one run works on.
struct Bench {
    cv::Mat photo, previewIn, previewOut, wholeOut, peerPreviewOut, peerWholeOut;
    PeerWork previewWork, wholeWork;
    std::unique_ptr<MendpixCorrectionSession> session;
    MendpixWindow* window = nullptr;
};

MendpixPixels pixelsOf(cv::Mat& image)
{
    return MendpixPixels { image.data, image.cols, image.rows, std::int32_t(image.step) };
}

bool settled(MendpixWindow* window)
{
    return serveUntil([window] { return !window->working(); });
}

// The four pairs of one tool: the engine's preview call, the window's move to
// the painted preview, the engine on the whole picture and the window's save,
// each followed by its peer.
void addSides(std::vector<Side>& sides, Bench& b, const Tool& tool)
{
    const std::string name = tool.name;
    const MendpixRecipe recipe = tool.recipe;
    const auto move = tool.move;
    const auto peer = tool.peer;
    MendpixWindow* window = b.window;
    const auto previewPeer = [&b, peer] { peer(b.previewIn, b.peerPreviewOut, b.previewWork, false); };
    const auto wholePeer = [&b, peer] { peer(b.photo, b.peerWholeOut, b.wholeWork, true); };
    const auto fromScratch = [window] {
        window->reset();
        settled(window);
    };
    sides.push_back({ name + ": engine preview", nullptr, [&b, recipe] { b.session->preview(recipe, pixelsOf(b.previewOut)); } });
    sides.push_back({ name + ": OpenCV at the preview's size", nullptr, previewPeer });
    sides.push_back({ name + ": window, move to painted preview", fromScratch, [window, move] {
                         const std::uint64_t before = window->preview()->paintedSerial();
                         move(*window, true);
                         serveUntil([&] { return !window->working() && window->preview()->paintedSerial() > before; });
                     } });
    sides.push_back({ name + ": OpenCV at the preview's size", nullptr, previewPeer });
    sides.push_back({ name + ": engine, whole picture", nullptr,
        [&b, recipe] { b.session->correct(recipe, pixelsOf(b.photo), pixelsOf(b.wholeOut)); } });
    sides.push_back({ name + ": OpenCV, whole picture", nullptr, wholePeer });
    sides.push_back({ name + ": window save, whole picture",
        [fromScratch, window, move] {
            fromScratch();
            move(*window, true);
            settled(window);
        },
        [window] {
            const int saves = gApplication.saves;
            window->save();
            serveUntil([&] { return gApplication.saves > saves && !window->working(); });
        } });
    sides.push_back({ name + ": OpenCV, whole picture", nullptr, wholePeer });
}

// A warm-up run of every side, then the rounds, each side in turn; the
// medians and the ratio of each pair. True when every pair meets its goal.
bool runAndPrint(std::vector<Side>& sides)
{
    for (int round = -1; round < kRounds; ++round) {
        for (Side& side : sides) {
            if (side.prepare)
                side.prepare();
            const double time = benchMilliseconds(side.run);
            if (round >= 0)
                side.times.push_back(time);
        }
    }
    std::printf("\n%-52s %s\n", "side", "times (ms), median");
    for (const Side& side : sides) {
        std::printf("%-52s", side.name.c_str());
        for (double time : side.times)
            std::printf(" %8.1f", time);
        std::printf("   median %8.1f\n", benchMedian(side.times));
    }
    std::printf("\n%-52s %s\n", "pair (ours / peer)", "ratio of medians (goal <= 1)");
    bool met = true;
    for (std::size_t i = 0; i + 1 < sides.size(); i += 2) {
        const double ratio = benchMedian(sides[i].times) / benchMedian(sides[i + 1].times);
        met = met && ratio <= 1.0;
        std::printf("%-52s %6.2f\n", sides[i].name.c_str(), ratio);
    }
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    cv::setNumThreads(1);
    Bench b;
    b.photo = readBenchCrop(kBenchElephants, cv::Rect(820, 86, 4000, 3000));
    if (b.photo.empty())
        return 1;
    cv::cvtColor(b.photo, b.photo, cv::COLOR_BGR2RGB);
    cv::CascadeClassifier faces(kFaceCascade);
    if (faces.empty()) {
        std::fprintf(stderr, "cannot read %s (Debian package opencv-data)\n", kFaceCascade);
        return 1;
    }
    handOut(b.photo);
    MendpixRegisterCorrections(ShelfwrightImageFixCorrections());
    const MXAPI_FUNCLIST table = applicationTable();
    // Large enough to show the 1,280-pixel preview at its own size.
    b.window = new MendpixWindow(table, QRect(0, 0, 2000, 1250));
    b.window->show();
    settled(b.window);
    // The engine's own session on the same picture, for the calls alone.
    std::int32_t opened = -1;
    b.session = ShelfwrightImageFixCorrections()->open(pixelsOf(b.photo), kPreviewLongSide, &opened);
    if (!b.session) {
        std::fprintf(stderr, "the engine refused the photo: %d\n", opened);
        return 1;
    }
    b.previewOut.create(b.session->previewHeight(), b.session->previewWidth(), CV_8UC3);
    b.wholeOut.create(b.photo.size(), CV_8UC3);
    cv::resize(b.photo, b.previewIn, b.previewOut.size(), 0, 0, cv::INTER_AREA);
    std::printf("photo %d x %d, preview %d x %d\n", b.photo.cols, b.photo.rows, b.previewOut.cols, b.previewOut.rows);

    MendpixWindow* window = b.window;
    const auto slider = [window](std::int32_t MendpixRecipe::*field, int value) {
        window->tools()->sliderFor(field)->setValue(value);
    };
    MendpixRecipe autoFix, noise, blur;
    autoFix.autoFix = true;
    noise.noiseReduction = 10;
    // The window's subject for a blur switched on.
    blur.backgroundBlur = 6;
    blur.subject = { b.photo.cols / 5, b.photo.rows / 10, b.photo.cols * 4 / 5, b.photo.rows * 9 / 10 };
    const Tool tools[] = {
        { "automatic fix",
            [](MendpixWindow& w, bool on) {
                w.tools()->findChild<QCheckBox*>(QStringLiteral("IDS_MENDPIX_AUTO_FIX"))->setChecked(on);
            },
            autoFix,
            [&faces](const cv::Mat& in, cv::Mat& out, PeerWork& w, bool whole) {
                peerAutoFix(in, out, w, whole ? &faces : nullptr);
            } },
        { "noise reduction", [slider](MendpixWindow&, bool on) { slider(&MendpixRecipe::noiseReduction, on ? 10 : 0); },
            noise, [](const cv::Mat& in, cv::Mat& out, PeerWork&, bool) { peerNoise(in, out); } },
        { "background blur", [slider](MendpixWindow&, bool on) { slider(&MendpixRecipe::backgroundBlur, on ? 6 : 0); },
            blur, [](const cv::Mat& in, cv::Mat& out, PeerWork& w, bool) { peerBackgroundBlur(in, out, w, 6); } },
    };
    // An argument keeps only the tools whose name contains it.
    const char* only = argc > 1 ? argv[1] : nullptr;
    std::vector<Side> sides;
    for (const Tool& tool : tools)
        if (!only || std::strstr(tool.name, only))
            addSides(sides, b, tool);
    return runAndPrint(sides) ? 0 : 2;
}
