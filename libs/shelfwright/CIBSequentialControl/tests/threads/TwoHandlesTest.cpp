// Two handles on two threads run face detection at once: the detector is not
// re-entrant, so the adapter serialises its calls; each thread must find what
// a run on one thread finds.

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "CIBParamPrv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

Picture decode(const char* file)
{
    const QImage image = QImage(QStringLiteral(KVD_SKIMAGE_DATA "/") + QLatin1String(file))
                             .convertToFormat(QImage::Format_RGB888);
    Picture picture{image.width(), image.height(), {}};
    picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.rgb.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y),
            std::size_t(image.width()) * 3);
    return picture;
}

// Every face the run keeps, with the keep-every-face bit so that faces below
// the threshold are compared too.
std::vector<int> sensedFaces(const Picture& picture)
{
    CIBImageBase source;
    source.SetImageData(picture.width, picture.height, picture.width * 3, const_cast<std::uint8_t*>(picture.rgb.data()),
        CIBImageBase::kFormatRAW8, CIBImageBase::kSpaceSRGB);
    CIBParam param;
    CIB engine;
    std::vector<int> out;
    if (!engine.SetImage(param, source))
        return {-1};
    CIB_FaceDetectOn(&param);
    CIB_SensingForLayoutOn(&param);
    if (!engine.Exec(param))
        return {-2};
    const CIBFaceArray& faces = param.handle->faces;
    for (int i = 0; i < faces.GetCount(); ++i) {
        out.push_back(faces[i].score);
        out.push_back(faces[i].corners[0].x);
        out.push_back(faces[i].corners[0].y);
    }
    return out;
}

TEST(EngineThreads, TwoHandlesOnTwoThreadsDetectAsOneDoes)
{
    const Picture astronaut = decode("astronaut.png");
    const Picture coffee = decode("coffee.png");
    ASSERT_GT(astronaut.width, 0);
    ASSERT_GT(coffee.width, 0);
    const std::vector<int> expectedA = sensedFaces(astronaut);
    const std::vector<int> expectedB = sensedFaces(coffee);
    ASSERT_FALSE(expectedA.empty());

    // Both threads run at once from their first round on; a second round also
    // meets whatever the first left behind. More rounds repeated the same
    // accesses (each round is about 9 s under ThreadSanitizer).
    constexpr int kRounds = 2;
    std::vector<std::vector<int>> gotA(kRounds);
    std::vector<std::vector<int>> gotB(kRounds);
    std::thread first([&] {
        for (int i = 0; i < kRounds; ++i)
            gotA[std::size_t(i)] = sensedFaces(astronaut);
    });
    std::thread second([&] {
        for (int i = 0; i < kRounds; ++i)
            gotB[std::size_t(i)] = sensedFaces(coffee);
    });
    first.join();
    second.join();
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(gotA[std::size_t(i)], expectedA) << "round " << i;
        EXPECT_EQ(gotB[std::size_t(i)], expectedB) << "round " << i;
    }
}

} // namespace
