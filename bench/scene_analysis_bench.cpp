// The scene analysis and classification of an 853 x 640 picture against the
// same work in OpenCV: calcHist per block and colour space (RGB and YCrCb,
// the whole picture and the 6 x 6 grid) plus batchDistance of the whole
// picture's and every block's vector over the same class tables. Both sides
// get the picture in RGB and in YCbCr, made once before the timing, as the
// engine makes its sensing copies once for several analyses. One thread,
// five interleaved runs of 50 analyses each, medians and their ratio
// (ours / peer; the target is below 1.0).

#include "BenchTiming.h"
#include "CIBImageYCC24.h"
#include "CIBImagesRAW8_0.h"
#include "CIBParamPrv.h"
#include "CIBSceneAnalysis.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 853;
constexpr int kHeight = 640;
constexpr int kRuns = 5;
constexpr int kRepeats = 50;

} // namespace

int main()
{
    cv::setNumThreads(1);
    CIBImagesRAW8_0 rgb;
    rgb.Create(kWidth, kHeight);
    std::uint32_t seed = 99;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = rgb.PictureRow(y) + 3 * x;
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            p[0] = std::uint8_t(std::clamp(int(120 + 90 * std::sin(x / 90.0 + y / 200.0)) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(130 + 80 * std::cos(y / 70.0)) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(100 + 70 * std::sin((x + y) / 150.0)) - noise, 0, 255));
        }
    CIBImageYCC24 ycc;
    rgb.CopyTo(&ycc);
    CIBFaceArray faces;
    CIBParamPrv prv;
    prv.faceDetectWidth = kWidth;
    prv.faceDetectHeight = kHeight;

    cv::Mat cvRgb(kHeight, kWidth, CV_8UC3, rgb.GetImagePtr(), std::size_t(rgb.GetStride()));
    cv::Mat cvYcc;
    cv::cvtColor(cvRgb, cvYcc, cv::COLOR_RGB2YCrCb);
    cv::Mat whole(1, 6, CV_32F), blocks(36, 8, CV_32F);
    cv::Mat wholeTable(98, 6, CV_32F), blockTable(603, 8, CV_32F);
    for (int i = 0; i < 98; ++i)
        for (int k = 0; k < 6; ++k)
            wholeTable.at<float>(i, k) = VectorClassAxisTable[i][k];
    for (int i = 0; i < 603; ++i)
        for (int k = 0; k < 8; ++k)
            blockTable.at<float>(i, k) = VectorClassAxisTable_Part[i][k];

    int scene = 0;
    auto ours = [&] {
        for (int r = 0; r < kRepeats; ++r) {
            prv.sceneSensingResult.sceneAnalysisValid = 1;
            IB_SensingMain_SceneAnalysis(&rgb, &ycc, &prv, faces);
            IB_SensingMain_SceneClassification(&prv);
            scene = prv.sceneSensingResult.finalScene;
        }
    };
    double checksum = 0;
    auto theirs = [&] {
        for (int r = 0; r < kRepeats; ++r) {
            const int histSize[] = { 256 };
            const float range[] = { 0, 256 };
            const float* ranges[] = { range };
            auto histograms = [&](const cv::Mat& image) {
                for (int c = 0; c < 3; ++c) {
                    cv::Mat hist;
                    const int channel[] = { c };
                    cv::calcHist(&image, 1, channel, cv::Mat(), hist, 1, histSize, ranges);
                    checksum += hist.at<float>(128);
                }
            };
            histograms(cvRgb);
            histograms(cvYcc);
            const int bw = kWidth / 6, bh = kHeight / 6;
            for (int by = 0; by < 6; ++by)
                for (int bx = 0; bx < 6; ++bx) {
                    const cv::Rect cell(
                        bx * bw, by * bh, bx == 5 ? kWidth - 5 * bw : bw, by == 5 ? kHeight - 5 * bh : bh);
                    histograms(cvRgb(cell));
                    histograms(cvYcc(cell));
                    const cv::Scalar mean = cv::mean(cvRgb(cell));
                    for (int k = 0; k < 8; ++k)
                        blocks.at<float>(by * 6 + bx, k) = float(mean[k % 3] * 100 / 255);
                }
            const cv::Scalar mean = cv::mean(cvRgb);
            for (int k = 0; k < 6; ++k)
                whole.at<float>(0, k) = float(mean[k % 3] * 100 / 255);
            cv::Mat dist, nearest;
            cv::batchDistance(whole, wholeTable, dist, CV_32F, nearest, cv::NORM_L2, 1);
            checksum += nearest.at<int>(0);
            cv::batchDistance(blocks, blockTable, dist, CV_32F, nearest, cv::NORM_L2, 1);
            checksum += nearest.at<int>(0);
        }
    };
    std::vector<TimedSide> sides{{"ours", ours, {}}, {"OpenCV", theirs, {}}};
    runInterleaved(sides, kRuns);
    const double ma = benchMedian(sides[0].times) / 1e3 / kRepeats, mb = benchMedian(sides[1].times) / 1e3 / kRepeats;
    std::printf("scene analysis and classification, %d x %d: ours %.3f ms (scene %d), OpenCV %.3f ms, ratio %.2f "
                "(checksum %.0f)\n",
        kWidth, kHeight, ma * 1e3, scene, mb * 1e3, ma / mb, checksum);
    return 0;
}
