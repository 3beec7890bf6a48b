// Raster-buffer call sequences from outside: every operation checks its
// indexes, counts and flags against the open buffer.

#include "FuzzBytes_p.h"
#include "ZeltManagerWrapper.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    tagImageBuffer buffers[2] {};
    const std::uint16_t width = std::uint16_t(in.byte() % 40);
    const std::uint16_t bytesPerPixel = std::uint16_t(in.byte() % 5);
    const std::uint16_t step = std::uint16_t(in.byte() % 6);
    // Both buffers share width, pixel size and step but draw their other arguments separately. The
    // results are ignored, so later calls also meet buffers that refused to open.
    for (auto& buffer : buffers)
        BufferingImageOpenJob(&buffer, width, 8, std::uint16_t(in.byte() % 30), bytesPerPixel, step,
            std::uint16_t(in.byte() % 4), std::uint16_t(in.byte() % 7));
    std::vector<std::uint8_t> line(std::size_t(width) * (step + bytesPerPixel + 1) + 8, 0x42);
    // Ends with the input or after 64 operations, whichever comes first.
    for (int op = 0; op < 64 && !in.empty(); ++op) {
        tagImageBuffer& buffer = buffers[in.byte() & 1];
        // Values reach 47 while the width stays below 40, so indexes past the end do occur.
        const std::uint16_t a = std::uint16_t(in.byte() % 48), b = std::uint16_t(in.byte() % 48);
        const std::uint16_t flags = in.byte();
        switch (in.byte() % 7) {
        case 0: ExecBufferingImage(&buffer, line.data(), a, b, std::uint16_t(flags % 32), flags); break;
        case 1:
            // Touching the last byte of a locked raster shows whether its whole length is really
            // there. Unlocking follows even when the lock gave null.
            if (std::uint8_t* raster = LockRasterBuffer(&buffer, a))
                raster[buffer.rasterBytes - 1] ^= 1;
            UnLockRasterBuffer(&buffer);
            break;
        // The detour through int8 turns flags above 127 into negative shifts: 255 becomes -1.
        case 2: ShiftImageBuffer(&buffer, a, b, std::int16_t(std::int8_t(flags))); break;
        case 3: ClearImageBuffer(&buffer, a, b, flags); break;
        case 4: SetFilledRasterNum(&buffer, a, flags); break;
        case 5: CopyBufferObject(&buffers[0], a, &buffers[1], b, std::uint16_t(flags % 8)); break;
        case 6: GetFilledRasterNum(&buffer); break;
        }
    }
    // Both are closed, whatever state the operations left them in.
    for (auto& buffer : buffers)
        BufferingImageCloseJob(&buffer);
    return 0;
}
