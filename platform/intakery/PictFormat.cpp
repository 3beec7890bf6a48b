// The PICT row of the format table over our reader.

#include "ImageFormat_p.h"

#include "IntakeryLog_p.h"
#include "PictReader_p.h"

#include <QFile>

namespace {

// The header, the frame and the first pixel map's header.
constexpr qint64 kHeadBytes = 64 << 10;
// Larger than any picture within the decoding budget needs.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

} // namespace

StatusCode PictFormat::readFacts(const QString& path, ImageFacts* facts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kFnfErr;
    const QByteArray head = file.read(kHeadBytes);
    PictHeader header;
    if (!PictReader(head).readHeader(&header))
        return kDamagedFileErr;
    facts->size = header.pixelSize;
    facts->depth = header.depth;
    facts->dpi = header.dpi;
    return kNoErr;
}

StatusCode PictFormat::decode(const QString& path, const ImageFacts&, const DecodeRequest& request, QImage* image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kFnfErr;
    if (file.size() > kMaxFileBytes)
        return kMemFullErr;
    const QByteArray data = file.readAll();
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
