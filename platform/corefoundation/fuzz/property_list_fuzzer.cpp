// Fuzz target of the property-list reader: whatever it accepts must be
// written again as a property list that it reads back.

#include "PropertyList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = PropertyList::fromXml(xml);
    if (!value)
        return 0;
    const auto written = PropertyList::toXml(*value);
    if (!written || !PropertyList::fromXml(*written))
        __builtin_trap(); // a value read from a file could not be stored again
    return 0;
}
