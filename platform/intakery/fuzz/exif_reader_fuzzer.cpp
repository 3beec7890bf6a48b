// Fuzz target of the Exif reader: the head of a JPEG or TIFF file, every tag
// the application asks for, the shooting date and the embedded thumbnail.

#include "CIMAGETAG.h"
#include "ExifReader_p.h"

#include <cstdint>

namespace {

constexpr std::uint16_t kAskedTags[] = { 0x010F, 0x0110, 0x0131, 0x011A, 0x011B, 0x0128, 0x0112, 0x9003, 0x9004,
    0xA002, 0xA003, 0xA300, 0xA301, 0x829A, 0x829D, 0x8827 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto exif = ExifBlock::fromFileHead(head)) {
        for (const int directory : { 0, 1 }) {
            for (const std::uint16_t tag : kAskedTags) {
                const auto value = exif->value(directory, tag);
                if (value && value->count < 0)
                    __builtin_trap();
            }
        }
        exif->shootingDate();
        exif->resolution();
        exif->thumbnail();
    }
    CIMAGETAG tags;
    if (tags.CreateField(QUrl(), head) == kNoErr) {
        IMAGETAG_INFO info;
        for (const std::uint16_t tag : kAskedTags) {
            if (tags.GetInfo(1, tag, &info) == kNoErr)
                tags.ReleaseInfo(&info);
        }
    }
    return 0;
}
