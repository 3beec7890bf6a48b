#include "ColorCorrectCheck.h"

#include "CIntakery.h"
#include "IntakeryFileTypes.h"
#include "PicData.h"

ColorCorrectRefusal colorCorrectRefusal(PicData& record)
{
    const QUrl url = record.url.isEmpty() ? QUrl::fromLocalFile(record.path) : record.url;
    FourCharCode type = 0;
    if (CIntakery::GetFileTypeFromURL(url, &type) == kNoErr && type == kFileTypePDF)
        return ColorCorrectRefusal::FileType;
    // A record whose file is not known yet (a folder listing still filling
    // in) cannot be read now; storing -1 would refuse the picture for good.
    if (record.depth == 0 && url.toLocalFile().isEmpty())
        return ColorCorrectRefusal::Depth;
    if (record.depth == 0) {
        std::int32_t depth = 0;
        record.depth = CIntakery::GetImageDepthFromURL(url, &depth) == kNoErr ? depth : -1;
    }
    if (record.depth == 1 || record.depth == -1)
        return ColorCorrectRefusal::Depth;
    return ColorCorrectRefusal::None;
}
