#pragma once

// Parameter data and small images for the recognition's tests.

#include "PLUV.h"
#include "ParamBuilder.h"

#include <cstdint>
#include <vector>

// Thresholds of the test record, as numerators over a divisor of 1000.
inline constexpr std::int32_t kTestLogFloor = 4000;

PluvParam::Record testRecord();
// One recognition block holding `record` for each device.
PluvParam::Description testDescription(const PluvParam::Record& record, std::vector<std::uint16_t> devices = {0x1080});
PluvParam::Bytes testData(const PluvParam::Record& record = testRecord(), std::vector<std::uint16_t> devices = {0x1080});

struct TestImage {
    tagPLUV_IMAGE_INFO info {};
    std::vector<std::uint8_t> pixels;
};

// A described image of the given shape, every byte `fill`, the whole image
// analysed, 75 dpi, gamma bits 16.
TestImage testImage(std::uint32_t width, std::uint32_t height, std::uint16_t colors = 1, std::uint16_t bits = 8,
    std::uint8_t fill = 128);
// A grey page of dark text-like bars on white, and a smooth photograph-like
// gradient with noise.
TestImage textPage(std::uint16_t colors = 1);
TestImage smoothPicture(std::uint16_t colors = 1);

std::uint8_t recognize(const TestImage& image, const PluvParam::Bytes& data, std::uint16_t* type,
    std::uint8_t mode = 0);
