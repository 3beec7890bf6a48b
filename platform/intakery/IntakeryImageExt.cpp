/*
 * Answers two questions about a picture file, its Exif date and its depth, by passing each path to
 * the shared Exif and facts readers.
 */
#include "IntakeryImageExt.h"

#include "ExifReader_p.h"
#include "ImageFacts_p.h"

namespace ImageExt {

QDateTime dateInExif(const QString& path)
{
    const auto exif = ExifBlock::fromFile(path);
    return exif ? exif->shootingDate() : QDateTime();
}

bool imageDepthAtPath(const QString& path, std::int32_t* outDepth)
{
    ImageFacts facts;
    if (readImageFacts(path, &facts) != kNoErr || facts.depth <= 0)
        return false;
    *outDepth = facts.depth;
    return true;
}

} // namespace ImageExt
