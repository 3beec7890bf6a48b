// The effects and their blur and resize tools on a 12-megapixel crop (4000 x
// 3000) of a photo, one thread, against the OpenCV calls that do the same
// work on the same 16-bit R, G, B pixels:
// - the binomial filter of radius 1, 2 and 3 against GaussianBlur (3, 5 and 7
//   taps) and sepFilter2D with the binomial taps, both BORDER_REPLICATE;
// - ResizeFast to 2000 x 1488 and back against resize INTER_AREA and
//   INTER_LINEAR; `vips resize` is printed beside as a whole process;
// - soft focus, pinhole, miniature and background blur against chains of
//   OpenCV calls of the same steps;
// - fish-eye against remap INTER_LINEAR, its maps built in the timed call;
// - fish-eye as a whole process (tessaro-fisheye, PNG in and out) against
//   ImageMagick's `convert -limit thread 1 -distort Barrel`.
// 5 interleaved runs of every side after a warm-up, medians, ratios ours /
// peer and their goals are printed. An argument runs only the comparisons
// whose title holds it.

#include "BenchPhoto.h"
#include "BenchProcess.h"
#include "BenchTiming.h"
#include "CIBEffectGeometry_p.h"
#include "CIBEffectTool.h"
#include "CIBEffects.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The crop is cut to exactly this size, and the vips scale factors and the fish-eye centre (2000,
// 1500) are written out to suit it, so a change here has to be carried through to them.
constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;
// Part of the titles to run, from the command line; all when empty.
std::string onlyTitles;

// Times ours (the first side) and its peers, then prints the medians, each
// ratio, and whether the ratio to the faster peer meets the goal.
void compare(const char* title, std::vector<TimedSide> sides, double goal)
{
    // The match is a case-sensitive substring test: "ResizeFast" runs both resize comparisons,
    // while "fish" runs nothing because the title says "Fish-eye". A skipped comparison costs no
    // run at all.
    if (std::string(title).find(onlyTitles) == std::string::npos)
        return;
    runInterleaved(sides, kRuns);
    const double ours = benchMedian(sides[0].times);
    // Starts above any real time so that the first peer replaces it. Each call therefore needs at
    // least one peer; with none the ratio would print as about 0 and count as met.
    double best = 1e30;
    std::printf("%s\n  %-58s %9.2f ms\n", title, sides[0].name.c_str(), ours);
    for (std::size_t i = 1; i < sides.size(); ++i) {
        const double peer = benchMedian(sides[i].times);
        best = std::min(best, peer);
        std::printf("  %-58s %9.2f ms  ratio %.2f\n", sides[i].name.c_str(), peer, ours / peer);
    }
    // Dividing by the smallest peer median gives the largest of the ratios, so the goal is met
    // only when it holds against every peer. With ours at 30 ms and peers at 40 and 25 ms, the
    // ratios are 0.75 and 1.20, and a goal of 1.0 is missed.
    std::printf("  ratio to the faster peer %.2f, goal <= %.1f: %s\n", ours / best, goal,
                ours / best <= goal ? "met" : "missed");
    std::fflush(stdout);
}

// A view of a working image's pixels as an OpenCV matrix.
cv::Mat matOf(CIBImageRAW8_8& image)
{
    // Only a header is made: the matrix shares the image's memory and does not own it, so it must
    // not outlive the image or a reallocation of its pixels. The stride is passed in bytes because
    // rows may be longer than width times six bytes.
    return cv::Mat(image.GetHeight(), image.GetWidth(), CV_16UC3, image.GetImagePtr(),
                   static_cast<std::size_t>(image.GetStride()));
}

// Radius must be 1, 2 or 3, as it picks row radius - 1 of the table. The result is a single row
// that sepFilter2D can use in both directions.
cv::Mat binomialKernel(int radius)
{
    static const float taps[3][7] = {{1, 2, 1}, {1, 4, 6, 4, 1}, {1, 6, 15, 20, 15, 6, 1}};
    cv::Mat kernel(1, 2 * radius + 1, CV_32F);
    // The taps of radius r add up to 2^(2r), so the division makes the weights sum to 1 and flat
    // areas keep their value. For radius 2, 1 + 4 + 6 + 4 + 1 = 16 = 1 << 4.
    for (int i = 0; i < 2 * radius + 1; ++i)
        kernel.at<float>(i) = taps[radius - 1][i] / float(1 << (2 * radius));
    return kernel;
}

// The soft focus's steps: shrink, five taps, grow, 40 % of the picture.
void softFocusChain(const cv::Mat& in, cv::Mat& out, int level)
{
    // The level enters the chain only through this size: the smaller the picture, the wider the
    // fixed five taps reach once it is grown back.
    const auto size = CIBEffectGeometry::softFocusBlurSize(in.cols, in.rows, level);
    cv::Mat small, blurred, grown;
    cv::resize(in, small, cv::Size(size.width, size.height), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, blurred, cv::Size(5, 5), 0, 0, cv::BORDER_REPLICATE);
    cv::resize(blurred, grown, in.size(), 0, 0, cv::INTER_LINEAR);
    // The weights sum to 1, so overall brightness stays: a pixel of 10000 whose blurred value is
    // 20000 becomes 16000.
    cv::addWeighted(in, 0.4, grown, 0.6, 0, out);
}

// The fish-eye's two radial steps as sampling maps, level 1's constants.
void fishEyeMaps(int width, int height, cv::Mat& mapX, cv::Mat& mapY)
{
    const double A = 5700, B = 273, C = 8150, D = -67;
    const int cx = width / 2, cy = height / 2;
    // Scales against a 4000 x 3000 frame, so the same constants bend other sizes alike. At the
    // benchmark's own size both are 1.
    const double sx = width / 4000.0, sy = height / 3000.0;
    const double dxs = std::floor(std::max(cx, width - cx) / sx), dys = std::floor(std::max(cy, height - cy) / sy);
    const double r = std::sqrt(dxs * dxs + dys * dys);
    const double sx2 = sx * sx, sy2 = sy * sy;
    // For the 4000 x 3000 crop r is 2500, which makes Q = 128 * 2048 * 8192 = 2^31. Dividing the
    // squared distance by Q keeps the radial terms below 1 in size out to the corners.
    const double Q = sx2 * sy2 * (r * 128 / 2500) * (r * 2048 / 2500) * 8192;
    mapX.create(height, width, CV_32F);
    mapY.create(height, width, CV_32F);
    for (int y = 0; y < height; ++y) {
        float* mx = mapX.ptr<float>(y);
        float* my = mapY.ptr<float>(y);
        const double dy = y - cy;
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx;
            // The first step's factor falls with distance because D is negative. At the top left
            // corner dx = -2000 and dy = -1500, so k1 = 0.995 - 0.195 = 0.800.
            const double k1 = (sy2 * dx * dx + sx2 * dy * dy) * (D / Q) + C / 8192;
            // The first step lands on a whole pixel inside the picture before the second step
            // measures its distance, so the two factors cannot be merged into one formula. The
            // corner goes to (400, 300), that is (-1600, -1200) from the centre.
            const double x1 = std::clamp(std::trunc(dx * k1 + cx), 0.0, width - 1.0) - cx;
            const double y1 = std::clamp(std::trunc(dy * k1 + cy), 0.0, height - 1.0) - cy;
            const double k2 = (sy2 * x1 * x1 + sx2 * y1 * y1) * (B / Q) + A / 8192;
            // The second position stays fractional and unclamped; remap interpolates it and its
            // border mode covers anything outside. For the corner k2 = 0.509 + 0.696 = 1.204,
            // which samples near (73, 55).
            mx[x] = float(x1 * k2 + cx);
            my[x] = float(y1 * k2 + cy);
        }
    }
}

// Prints its line straight under the shrinking ResizeFast comparison, with no ratio or goal,
// because process start and file access are part of its time.
void resizeBeside(const cv::Mat& crop)
{
    QTemporaryDir folder;
    const std::string in = (folder.path() + "/crop.v").toStdString();
    const std::string png = (folder.path() + "/crop.png").toStdString();
    cv::imwrite(png, crop);
    // Converting to the .v format beforehand keeps PNG decoding out of the timed runs. It also
    // shows whether vips can be run; if not, the benchmark goes on without this line.
    const std::string convert = "vips copy " + png + " " + in + " >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) {
        std::printf("vips resize: not run (Debian package libvips-tools)\n");
        return;
    }
    const QString out = folder.path() + "/small.v";
    std::vector<double> times;
    // Makes kRuns + 1 passes; pass 0 only warms up and is not recorded.
    for (int run = 0; run <= kRuns; ++run) {
        // The factors give the same size as the ResizeFast comparison: 4000 * 0.5 = 2000 and 3000
        // * 0.496 = 1488.
        const ProcessRun process = runProcess({"vips", "resize", QString::fromStdString(in), out, "0.5", "--vscale",
                                               "0.496"}, 1);
        if (!process.ok) {
            std::printf("vips resize: failed\n");
            return;
        }
        if (run)
            times.push_back(process.wallMs);
    }
    std::printf("  %-58s %9.2f ms  (whole process, 8-bit, shown beside)\n", "vips resize 0.5 x 0.496",
                benchMedian(times));
}

// The fish-eye as a whole process on a PNG of the crop against ImageMagick.
void fishEyeProcesses(const cv::Mat& crop)
{
    QTemporaryDir folder;
    const QString in = folder.path() + "/crop.png";
    cv::imwrite(in.toStdString(), crop);
    const QString ours = folder.path() + "/ours.png";
    const QString theirs = folder.path() + "/theirs.png";
    const QString tool = siblingProgram("tessaro-fisheye");
    std::vector<double> oursTimes, theirTimes;
    // The two programs alternate within each pass, so a slow spell of the machine falls on both.
    // Pass 0 is again left out of the medians.
    for (int run = 0; run <= kRuns; ++run) {
        const ProcessRun a = runProcess({tool, in, ours, "1"}, 1);
        // Barrel multiplies the radius by 1.2 - 0.2 r, with r = 1 at half the shorter side: 1.2 at
        // the centre, 1.0 there. The picture differs from the tool's own, so only the times can be
        // compared.
        const ProcessRun b = runProcess({"/usr/bin/convert", "-limit", "thread", "1", in, "-distort", "Barrel",
                                         "0.0 0.0 -0.2 1.2", theirs}, 1);
        // One failed run drops the whole comparison, since medians over unequal sets would
        // mislead. If both fail, the message names tessaro-fisheye.
        if (!a.ok || !b.ok) {
            std::printf("fish-eye process: %s failed%s\n", a.ok ? "convert" : "tessaro-fisheye",
                        a.ok ? " (Debian package imagemagick)" : "");
            return;
        }
        if (run) {
            oursTimes.push_back(a.wallMs);
            theirTimes.push_back(b.wallMs);
        }
    }
    const double a = benchMedian(oursTimes), b = benchMedian(theirTimes);
    // Encoding the PNG is part of both times, so the file sizes are printed to show how much each
    // side had to write.
    std::printf("Fish-eye level 1, whole process, PNG in and out (%lld and %lld bytes written)\n"
                "  %-58s %9.2f ms\n  %-58s %9.2f ms  ratio %.2f\n  goal <= 0.5: %s\n",
                static_cast<long long>(QFileInfo(ours).size()), static_cast<long long>(QFileInfo(theirs).size()),
                "tessaro-fisheye", a, "convert -limit thread 1 -distort Barrel", b, a / b, a / b <= 0.5 ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // finds the programs built beside it
    // Holds OpenCV to one thread for the whole process, to match the one-thread comparison; it has
    // to come before the first timed call.
    cv::setNumThreads(1);
    if (argc > 1)
        onlyTitles = argv[1];
    // The photo must be at least 4820 x 3086 pixels to hold this rectangle.
    const cv::Mat crop = readBenchCrop(kBenchElephants, cv::Rect(820, 86, kWidth, kHeight));
    if (crop.empty())
        return 1;
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB), destination(CIBImageBase::kSpaceSRGB),
        scratch(CIBImageBase::kSpaceSRGB), copy(CIBImageBase::kSpaceSRGB);
    fillWorkingImage(crop, &source);
    source.CopyTo(&destination);
    // Shares the pixels of source, so both sides read the same memory and nothing may write
    // through either name between comparisons.
    const cv::Mat source16 = matOf(source);
    // Kept outside the timed calls: OpenCV reuses a matrix whose size and type already fit, so the
    // warm-up pays for most allocation.
    cv::Mat peer, peer2, peer3;
    CIBEffectTool tool;

    for (int radius = 1; radius <= 3; ++radius) {
        const int taps = 2 * radius + 1;
        const cv::Mat kernel = binomialKernel(radius);
        const std::string title = "Binomial filter, radius " + std::to_string(radius) + " (CV_16UC3)";
        // The lambdas hold radius, taps and kernel by reference, which works because compare runs
        // them all before it returns.
        compare(title.c_str(),
                {{"CIBEffectTool::GaussianFiller", [&] { tool.GaussianFiller(&source, &destination, radius); }, {}},
                 {"cv::GaussianBlur " + std::to_string(taps) + " taps, BORDER_REPLICATE",
                  [&] { cv::GaussianBlur(source16, peer, cv::Size(taps, taps), 0, 0, cv::BORDER_REPLICATE); }, {}},
                 {"cv::sepFilter2D binomial " + std::to_string(taps) + " taps, BORDER_REPLICATE",
                  [&] { cv::sepFilter2D(source16, peer, -1, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); },
                  {}}},
                1.0);
    }

    CIBImageRAW8_8 small(CIBImageBase::kSpaceSRGB);
    // Done outside compare, so the enlarging comparison has its input even when the title filter
    // skips the shrinking one.
    tool.ResizeFast(&source, &small, 2000, 1488);
    const cv::Mat small16 = matOf(small).clone();
    compare("ResizeFast 4000 x 3000 to 2000 x 1488",
            {{"CIBEffectTool::ResizeFast", [&] { tool.ResizeFast(&source, &destination, 2000, 1488); }, {}},
             {"cv::resize INTER_AREA",
              [&] { cv::resize(source16, peer, cv::Size(2000, 1488), 0, 0, cv::INTER_AREA); }, {}}},
            1.0);
    if (onlyTitles.empty())
        resizeBeside(crop);
    compare("ResizeFast 2000 x 1488 to 4000 x 3000",
            {{"CIBEffectTool::ResizeFast", [&] { tool.ResizeFast(&small, &destination, kWidth, kHeight); }, {}},
             {"cv::resize INTER_LINEAR",
              [&] { cv::resize(small16, peer, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR); }, {}}},
            1.0);

    compare("Soft focus, level 3",
            {{"CIBSoftFocus::softFocus", [&] { CIBSoftFocus().softFocus(&source, &destination, 3); }, {}},
             {"resize AREA, GaussianBlur 5, resize LINEAR, addWeighted", [&] { softFocusChain(source16, peer, 3); },
              {}}},
            1.0);

    const auto shape = CIBEffectGeometry::pinholeShape(kWidth, kHeight, 5);
    compare("Pinhole, level 5",
            {{"CIBPinhole::pinholeFAST", [&] { CIBPinhole().pinholeFAST(&source, &destination, 5, &scratch); }, {}},
             {"soft focus chain, radial darkening, contrast, saturation", [&] {
                  cv::Mat copied = source16.clone();
                  softFocusChain(copied, peer, 3);
                  // The darkening: a distance map, the curve past R0, subtracted.
                  cv::Mat xs(1, kWidth, CV_32F), ys(kHeight, 1, CV_32F), dx, dy, distance, fall, fall3;
                  for (int x = 0; x < kWidth; ++x)
                      xs.at<float>(x) = float(std::abs(kWidth / 2 - x));
                  for (int y = 0; y < kHeight; ++y)
                      ys.at<float>(y) = float(std::abs(kHeight / 2 - y));
                  cv::repeat(xs, kHeight, 1, dx);
                  cv::repeat(ys, 1, kWidth, dy);
                  cv::magnitude(dx, dy, distance);
                  // Subtracting the kept radius and then clamping at 0 leaves everything inside
                  // that radius undarkened; outside, the fall grows with the square of the extra
                  // distance.
                  cv::subtract(distance, float(shape.keptRadius), distance);
                  cv::max(distance, 0.0f, distance);
                  cv::multiply(distance, distance, fall, -shape.curve * 65280);
                  cv::cvtColor(fall, fall3, cv::COLOR_GRAY2BGR);
                  // The conversion saturates to 0..65535, and so does the 16-bit subtraction after
                  // it: a pixel darker than its fall ends at 0 instead of wrapping round to
                  // bright.
                  fall3.convertTo(peer2, CV_16UC3);
                  cv::subtract(peer, peer2, peer);
                  // Contrast around a fixed point of 32640, where 0.125 * 32640 = 4080 cancels
                  // out. Brighter values rise, darker ones sink, and both ends saturate.
                  peer.convertTo(peer, CV_16UC3, 1.125, -4080);
                  cv::cvtColor(peer, peer3, cv::COLOR_RGB2GRAY);
                  cv::cvtColor(peer3, peer3, cv::COLOR_GRAY2RGB);
                  // Blends with the grey picture: a saturation of 1 would leave the colours alone,
                  // 0 would leave only grey.
                  cv::addWeighted(peer, shape.saturation, peer3, 1 - shape.saturation, 0, peer);
              }, {}}},
            1.0);

    compare("Miniature, level 2, band at row 1500 (a copy of the source each run)",
            {{"CIBMiniature::miniature", [&] {
                  // The copy lies inside the timed call, and the OpenCV side clones its source
                  // too, so each side pays for one copy.
                  source.CopyTo(&copy);
                  CIBMiniature().miniature(&copy, &destination, kHeight / 2, 2, 0);
              }, {}},
             {"resize AREA, three NN halvings + 3 taps, three doublings, band blends, contrast", [&] {
                  cv::Mat copied = source16.clone(), F, D, E, G, T;
                  cv::resize(copied, F, cv::Size(2000, 1488), 0, 0, cv::INTER_AREA);
                  // The height 1488 divides by 8, so the three halvings stay whole: 1000 x 744,
                  // 500 x 372, 250 x 186.
                  cv::resize(F, D, F.size() / 2, 0, 0, cv::INTER_NEAREST);
                  cv::GaussianBlur(D, T, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  cv::resize(T, E, T.size() / 2, 0, 0, cv::INTER_NEAREST);
                  cv::GaussianBlur(E, T, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  cv::resize(T, G, T.size() / 2, 0, 0, cv::INTER_NEAREST);
                  cv::GaussianBlur(G, G, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  // Ordered from the smallest level up, since each pass grows the result of the
                  // one before to this level's size.
                  const cv::Mat* bands[3] = {&E, &D, &F};
                  for (const cv::Mat* band : bands) {
                      cv::resize(G, T, band->size(), 0, 0, cv::INTER_LINEAR);
                      const cv::Rect rows(0, band->rows / 3, band->cols, band->rows / 3);
                      // T(rows) is a view, so the blend writes into the middle third of T itself;
                      // at 500 x 372 that is rows 124 to 247. The blur then hands the whole of T
                      // on as G.
                      cv::addWeighted(T(rows), 0.5, (*band)(rows), 0.5, 0, T(rows));
                      cv::GaussianBlur(T, G, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  }
                  cv::resize(G, peer, copied.size(), 0, 0, cv::INTER_LINEAR);
                  // Rows 1200 to 1799, centred on the same row 1500 that the miniature call is
                  // given.
                  const cv::Rect rows(0, kHeight * 2 / 5, kWidth, kHeight / 5);
                  cv::addWeighted(peer(rows), 0.5, copied(rows), 0.5, 0, peer(rows));
                  peer.convertTo(peer, CV_16UC3, 1.2, -6528);
              }, {}}},
            1.0);

    // A subject ellipse in the middle of a mask of the crop's shape.
    CIBImageY8 mask;
    mask.Create(800, 600);
    // A view of the mask's own memory: what is drawn here is what backgroundBlur receives, and the
    // OpenCV side reads the same pixels.
    cv::Mat maskMat(600, 800, CV_8U, mask.GetImagePtr(), static_cast<std::size_t>(mask.GetStride()));
    maskMat.setTo(0);
    // The size gives half axes, so the ellipse covers rows 110 to 550 and stays inside the 600-row
    // mask.
    cv::ellipse(maskMat, cv::Point(400, 330), cv::Size(150, 220), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    const auto working = CIBEffectGeometry::backgroundBlurWorkingSize(kWidth, kHeight);
    compare("Background blur, level 5, subject ellipse",
            {{"CIBBackgroundBlur::backgroundBlur",
              [&] { CIBBackgroundBlur().backgroundBlur(&source, &destination, 5, &mask); }, {}},
             {"resize, shrink-blur-grow, highlights, grow, feathered blend", [&] {
                  cv::Mat W, M, S, B, edge, alpha, alpha3, a32, b32;
                  const cv::Size size(working.width, working.height);
                  cv::resize(source16, W, size, 0, 0, cv::INTER_AREA);
                  cv::resize(maskMat, M, size, 0, 0, cv::INTER_AREA);
                  cv::resize(W, S, size / 2, 0, 0, cv::INTER_LINEAR);
                  cv::resize(W, B, cv::Size(working.width / 10, working.height / 10), 0, 0, cv::INTER_AREA);
                  cv::GaussianBlur(B, B, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  // Doubles while the next width still fits, testing columns only. From a working
                  // width of 2000 it would go 200, 400, 800, 1600 and stop; the linear resize
                  // after it covers the rest.
                  while (B.cols * 2 <= working.width) {
                      cv::resize(B, B, B.size() * 2, 0, 0, cv::INTER_NEAREST);
                      cv::GaussianBlur(B, B, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  }
                  cv::resize(B, W, size, 0, 0, cv::INTER_LINEAR);
                  cv::Mat grey, lights;
                  cv::cvtColor(S, grey, cv::COLOR_RGB2GRAY);
                  cv::threshold(grey, lights, 62720, 65535, cv::THRESH_BINARY);
                  cv::resize(W, peer, source16.size(), 0, 0, cv::INTER_LINEAR);
                  // The small blurred mask is enlarged 6.25 times to the crop's width, which turns
                  // its hard edge into a soft ramp.
                  cv::resize(maskMat, edge, cv::Size(640, 480), 0, 0, cv::INTER_AREA);
                  cv::GaussianBlur(edge, edge, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
                  cv::resize(edge, alpha, source16.size(), 0, 0, cv::INTER_LINEAR);
                  alpha.convertTo(alpha, CV_32F, 1.0 / 255);
                  cv::cvtColor(alpha, alpha3, cv::COLOR_GRAY2RGB);
                  // Floating point is needed because a32 - b32 can be negative, which 16-bit
                  // unsigned pixels would cut to 0.
                  source16.convertTo(a32, CV_32FC3);
                  peer.convertTo(b32, CV_32FC3);
                  // Where the mask is 1 the source returns, where it is 0 the blur stays. With
                  // source 40000, blur 20000 and alpha 0.25 the result is 25000.
                  b32 += (a32 - b32).mul(alpha3);
                  b32.convertTo(peer, CV_16UC3);
              }, {}}},
            1.0);

    cv::Mat mapX, mapY;
    // This centre equals the width / 2 and height / 2 that fishEyeMaps works from, so both sides
    // bend around the same point.
    compare("Fish-eye, level 1, centre (2000, 1500)",
            {{"CIBFishEye::fishEye", [&] { CIBFishEye().fishEye(&source, &destination, 1, CIBPoint{2000, 1500}); }, {}},
             {"maps built, cv::remap INTER_LINEAR", [&] {
                  fishEyeMaps(kWidth, kHeight, mapX, mapY);
                  cv::remap(source16, peer, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
              }, {}}},
            1.0);
    if (onlyTitles.empty())
        fishEyeProcesses(crop);
    // Printed whether or not a title matched; missed goals show only in the text, as the exit
    // status stays 0.
    std::printf("Medians of %d interleaved runs on a %d x %d crop, one thread each.\n", kRuns, kWidth, kHeight);
    return 0;
}
