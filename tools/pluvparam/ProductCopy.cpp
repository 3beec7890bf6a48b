#include "ProductCopy.h"

#include "CDetectScene_p.h"
#include "MFPConvertImageForSHWM.h"

#include <PLUV.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace PluvProductCopy {

namespace {

// The detector refuses to call the recogniser without parameter data; any
// valid file will do, since the copy is taken before it is read.
CDetectScene& detector()
{
    static CDetectScene* scene = [] {
        CDetectScene::setParameterFileForTest(std::string(TESSARO_SOURCE_DIR "/resources/pluvparam.dat"));
        auto* made = new CDetectScene;
        made->Initialize();
        CDetectScene::setParameterFileForTest(std::nullopt);
        return made;
    }();
    return *scene;
}

} // namespace

PluvSamples::Described copyOf(const QImage& image, int dpi)
{
    static std::mutex lock;
    const std::lock_guard guard(lock);
    IDXDSDATA data {};
    if (!MFPConvertImageForSHWM::fillRecord(image, dpi > 0 ? float(dpi) : 72.0f, &data))
        return {};
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> rows(data.pixels, &std::free);

    PluvSamples::Described copy;
    SceneDetectionSeams seams;
    seams.recognise = [&copy](const tagPLUV_IMAGE_INFO& info, const void* pixels, std::uint16_t* type) {
        copy.info = info;
        QImage taken(int(info.Width), int(info.Height), QImage::Format_RGB888);
        for (std::uint32_t y = 0; y < info.Height; ++y)
            std::memcpy(taken.scanLine(int(y)), static_cast<const std::uint8_t*>(pixels) + std::size_t(y) * info.RowBytes,
                std::size_t(info.Width) * 3);
        copy.pixels = taken;
        *type = 0x3000;
        return std::uint8_t(0);
    };
    // The described row bytes are those of the copy handed over; the
    // calibration measures `pixels` with its own row length.
    CDetectScene::setSeamsForTest(seams);
    std::int32_t kind = 0;
    std::int32_t detail = 0;
    CDetectScene& scene = detector();
    scene.DetectScene(&data, &kind, &detail);
    CDetectScene::setSeamsForTest({});
    if (!copy.pixels.isNull())
        copy.info.RowBytes = std::uint32_t(copy.pixels.bytesPerLine());
    return copy;
}

} // namespace PluvProductCopy
