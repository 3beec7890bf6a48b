// Fuzz target of the table-item id payload reader. The input is taken as the
// body after our own token, so the reader gets past the token check; a
// payload it accepts must encode back to the same bytes.

#include "Pasteboard.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray payload
        = Pasteboard::wrapPrivate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (const auto ids = Pasteboard::decodeRegistryIds(payload)) {
        if (Pasteboard::encodeRegistryIds(*ids) != payload)
            __builtin_trap();
    }
    return 0;
}
