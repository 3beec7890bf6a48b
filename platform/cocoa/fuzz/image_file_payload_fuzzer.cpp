// Fuzz target of the picture-file payload reader. The input is taken as the
// body after our own token, so the reader gets past the token check; a
// payload it accepts must encode back to the same bytes.

#include "Pasteboard.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray payload
        = Pasteboard::wrapPrivate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (const auto items = Pasteboard::decodeImageFiles(payload)) {
        if (Pasteboard::encodeImageFiles(*items) != payload)
            __builtin_trap();
    }
    return 0;
}
