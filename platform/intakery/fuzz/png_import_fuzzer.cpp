// Fuzz target of importing a PNG file: facts, thumbnails and decoding.

#include "PictureImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PictureImport::run(data, size, QStringLiteral("input.png"));
    return 0;
}
