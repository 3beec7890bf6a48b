// Fuzz target of importing a JPEG file: facts, thumbnails and decoding.

#include "PictureImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PictureImport::run(data, size, QStringLiteral("input.jpg"));
    return 0;
}
