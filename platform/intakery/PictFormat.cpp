// The PICT row of the format table over our reader.

#include "ImageFormat_p.h"

#include "IntakeryLog_p.h"
#include "PictReader_p.h"

namespace {

// The header, the frame and the first pixel map's header.
constexpr qint64 kHeadBytes = 64 << 10;
// Larger than any picture within the decoding budget needs.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

} // namespace

StatusCode PictFormat::readFacts(const InputFile& file, ImageFacts* facts)
{
    const QByteArray head = file.read(kHeadBytes);
    PictHeader header;
    if (!PictReader(head).readHeader(&header))
        return kDamagedFileErr;
    facts->size = header.pixelSize;
    facts->depth = header.depth;
    facts->dpi = header.dpi;
    return kNoErr;
}

StatusCode PictFormat::decode(const InputFile& file, const ImageFacts&, const DecodeRequest& request, QImage* image)
{
    const QString& path = file.path();
    if (file.size() > kMaxFileBytes)
        return kMemFullErr;
    const QByteArray data = file.read(kMaxFileBytes);
    QImage picture;
    bool damaged = false;
    if (!PictReader(data).read(&picture, &damaged)) {
        qCWarning(lcIntakery) << path << "has no readable pixels";
        return kDamagedFileErr;
    }
    if (damaged)
        qCInfo(lcIntakery) << path << "is damaged; the rows read before the damage are shown";
    *image = finishDecodedImage(std::move(picture), request);
    return kNoErr;
}
