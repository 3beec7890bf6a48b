// The noise job with sizes, parameters, pixel kinds and modes from outside:
// every step stays inside the caller's lines and the window's rasters, and
// a finished part stays finished.

#include "FuzzBytes_p.h"
#include "ZeltManagerWrapper.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const std::uint16_t width = std::uint16_t(in.byte() % 70), height = std::uint16_t(in.byte() % 70);
    const std::uint16_t p1 = in.word(), p2 = in.word(), kind = in.word(), mode = in.word();
    const std::uint16_t channels = std::uint16_t(3 + (in.byte() & 1));
    const std::size_t row = std::size_t(width) * channels;
    // The extra byte keeps the vector non-empty when width or height is 0.
    std::vector<std::uint8_t> pixels(row * height + 1);
    // Once the input runs out, a stepping pattern takes over, so short inputs still give a picture
    // with contrast.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = in.empty() ? std::uint8_t(i * 37) : in.byte();

    tagPTRHDL job {};
    if (InitVashreJob(&job) == 0) {
        const std::uint16_t set = InitVashrePart(&job, width, height, p1, p2, channels, kind, mode);
        // Codes 0 and 4 both go on to the steps; any other code goes straight to closing.
        if (set == 0 || set == 4) {
            std::uint8_t* input = pixels.data();
            std::uint8_t* output = pixels.data();
            std::uint16_t previous = 0, status;
            int steps = 0;
            do {
                // Bit 0x1000 of the last status moves the input before the next call, while 0x2000
                // moves the output right after its own call. Both pointers start on the same
                // pixels, so the job works in place.
                if ((previous & 0x1000) && input + row < pixels.data() + pixels.size())
                    input += row;
                status = ExecVashre(&job, input, output);
                if ((status & 0x2000) && output + row < pixels.data() + pixels.size())
                    output += row;
                // The step cap ends a job that never reports 0x8000: height 10 allows 80 calls.
                previous = status;
            } while (status != 0x8000 && ++steps < 4 * height + 40);
        }
        CloseVashrePart(&job);
        CloseVashreJob(&job);
    }
    // The driver gets the pixels as the job left them.
    CZeltDNR driver;
    if (channels == 3)
        driver.ExeNoiseReduction(pixels.data(), kind % 5, width, height, mode % 3, p1, p2);
    return 0;
}
