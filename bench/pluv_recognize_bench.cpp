// Recognising one A4 text page at 75 dpi (620 x 877): the whole
// DocumentTypeRecognize call of libPLUV.so (parameter data, working storage,
// statistics, decision) against OpenCV counting what the statistics count:
// calcHist over the samples of the analysed area and over the absolute
// differences of horizontally and vertically shifted copies (for 16-bit
// pages also the 65536-bin histogram and the high bytes). Both run on one
// thread over the same area; each iteration times one call of each, so the
// runs interleave, and the medians and their ratio are reported.

#include "PLUV.h"
#include "PluvSamples.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 14;   // 5 mm at 75 dpi, as the index leaves it

struct Page {
    tagPLUV_IMAGE_INFO info {};
    std::vector<std::uint8_t> bytes;
    cv::Mat mat;   // the same pixels, CV_8UC1/3 or CV_16UC1/3
};

// A rendered text page (A4 at 75 dpi, tinted paper and noise) in the
// requested layout; 16-bit samples get noise in their low byte.
Page makePage(int colors, int bits)
{
    const QImage rendered = PluvSamples::renderedTextPage(7).convertToFormat(
        colors == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int width = rendered.width(), height = rendered.height();
    Page page;
    tagPLUV_IMAGE_INFO& info = page.info;
    info.Device = 0x1080;
    info.Colors = std::uint16_t(colors);
    info.BitsPerColor = std::uint16_t(bits);
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = std::uint32_t(width);
    info.RowBytes = std::uint32_t((width * colors * bits / 8 + 3) / 4 * 4);
    info.Height = std::uint32_t(height);
    info.ResolutionX = info.ResolutionY = 75;
    info.AreaLeft = info.AreaTop = kMargin;
    info.AreaWidth = std::uint32_t(width - 2 * kMargin);
    info.AreaHeight = std::uint32_t(height - 2 * kMargin);
    info.GammaInputBits = info.GammaOutputBits = 16;
    page.bytes.assign(std::size_t(info.RowBytes) * std::size_t(height), 0);
    const int type = CV_MAKETYPE(bits == 8 ? CV_8U : CV_16U, colors);
    page.mat = cv::Mat(height, width, type, page.bytes.data(), info.RowBytes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rendered.constScanLine(y);
        for (int i = 0; i < width * colors; ++i) {
            const std::size_t at = std::size_t(y) * info.RowBytes + std::size_t(i) * std::size_t(bits / 8);
            if (bits == 8) {
                page.bytes[at] = row[i];
            } else {
                const auto wide = std::uint16_t(row[i] << 8 | (PluvSamples::mix(std::uint32_t(at)) & 0xFF));
                std::memcpy(&page.bytes[at], &wide, 2);   // low byte first: byte order 1
            }
        }
    }
    return page;
}

std::vector<std::uint8_t> parameterData()
{
    std::ifstream file(TESSARO_SOURCE_DIR "/resources/pluvparam.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// What the statistics count, the OpenCV way.
void opencvCounts(const Page& page, std::vector<cv::Mat>& histograms)
{
    const tagPLUV_IMAGE_INFO& i = page.info;
    cv::Mat area = page.mat(cv::Rect(int(i.AreaLeft), int(i.AreaTop), int(i.AreaWidth), int(i.AreaHeight)));
    histograms.clear();
    if (i.BitsPerColor == 16) {
        const int bins[] = {65536};
        const float range[] = {0, 65536};
        const float* ranges[] = {range};
        for (int c = 0; c < area.channels(); ++c) {
            cv::Mat h;
            cv::calcHist(&area, 1, &c, cv::Mat(), h, 1, bins, ranges);
            histograms.push_back(h);
        }
        cv::Mat high;
        area.convertTo(high, CV_MAKETYPE(CV_8U, area.channels()), 1.0 / 256.0);
        area = high;
    }
    cv::Mat dx, dy;
    cv::absdiff(area(cv::Rect(1, 0, area.cols - 1, area.rows)), area(cv::Rect(0, 0, area.cols - 1, area.rows)), dx);
    cv::absdiff(area(cv::Rect(0, 1, area.cols, area.rows - 1)), area(cv::Rect(0, 0, area.cols, area.rows - 1)), dy);
    const int bins[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (const cv::Mat* source : {&area, &dx, &dy}) {
        for (int c = 0; c < source->channels(); ++c) {
            cv::Mat h;
            cv::calcHist(source, 1, &c, cv::Mat(), h, 1, bins, ranges);
            histograms.push_back(h);
        }
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_RecognizeA4Page(benchmark::State& state)
{
    const int colors = int(state.range(0));
    const int bits = int(state.range(1));
    const Page page = makePage(colors, bits);
    const std::vector<std::uint8_t> data = parameterData();
    if (data.empty()) {
        state.SkipWithError("resources/pluvparam.dat is missing");
        return;
    }
    std::vector<double> ours, peer;
    std::vector<cv::Mat> histograms;
    std::uint16_t type = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::uint8_t code = DocumentTypeRecognize(0, "QZ-73190K       ", &page.info, page.bytes.data(), &type,
            std::uint32_t(data.size()), data.data());
        auto middle = std::chrono::steady_clock::now();
        opencvCounts(page, histograms);
        auto end = std::chrono::steady_clock::now();
        if (code != 0)
            state.SkipWithError("recognition failed");
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(histograms.data());
        ours.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        peer.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
    }
    const double oursMs = median(ours), peerMs = median(peer);
    state.counters["pluv_ms"] = oursMs;
    state.counters["opencv_ms"] = peerMs;
    state.counters["ratio"] = oursMs / peerMs;
    std::printf("%s %2d-bit page %ux%u: PLUV %.3f ms, OpenCV calcHist+absdiff %.3f ms, ratio PLUV/OpenCV %.2f (type 0x%04X, medians of %zu interleaved runs)\n",
        colors == 1 ? "grey  " : "colour", bits, page.info.Width, page.info.Height, oursMs, peerMs, oursMs / peerMs, type, ours.size());
}

BENCHMARK(BM_RecognizeA4Page)
    ->ArgsProduct({{1, 3}, {8, 16}})
    ->ArgNames({"colors", "bits"})
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);   // fonts for the rendered page
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
