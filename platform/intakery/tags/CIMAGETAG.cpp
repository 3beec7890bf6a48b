/*
 * Holds at most one decoded Exif block and answers tag lookups from it. Lookups find nothing until
 * CreateField has succeeded, and CloseField returns the object to that empty state. The date check
 * at the end needs no block.
 */
#include "CIMAGETAG.h"

#include "ExifReader_p.h"

CIMAGETAG::CIMAGETAG() = default;
CIMAGETAG::~CIMAGETAG() = default;

StatusCode CIMAGETAG::CreateField(const QUrl& url, const QByteArray& data)
{
    // The old block goes first, so a failed read leaves the object empty instead of answering from
    // the previous picture.
    CloseField();
    std::optional<ExifBlock> read = url.isEmpty()
        ? ExifBlock::fromFileHead(data)
        : (url.isLocalFile() ? ExifBlock::fromFile(url.toLocalFile()) : std::nullopt);
    if (!read)
        return kParamErr;
    block = std::make_unique<ExifBlock>(std::move(*read));
    return kNoErr;
}

StatusCode CIMAGETAG::GetInfo(std::int32_t directory, std::uint16_t tag, IMAGETAG_INFO* outInfo) const
{
    if (!block)
        return kFnfErr;
    const std::optional<ExifValue> value = block->value(directory, tag);
    if (!value)
        return kFnfErr;
    outInfo->type = value->type;
    outInfo->count = value->count;
    outInfo->value = value->bytes;
    return kNoErr;
}

void CIMAGETAG::ReleaseInfo(IMAGETAG_INFO* info) const
{
    *info = IMAGETAG_INFO {};
}

void CIMAGETAG::CloseField()
{
    block.reset();
}

bool CheckDateForCocoa(QByteArrayView text, DateTimeRec* outDate)
{
    const QDateTime date = parseExifDateTime(text);
    if (!date.isValid())
        return false;
    if (outDate)
        *outDate = dateTimeRecFromDateTime(date);
    return true;
}
