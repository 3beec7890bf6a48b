#include "ImageFacts_p.h"

#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QTransform>

#include <mutex>

namespace {

constexpr ImageFormat kImageFormats[] = {
    { kFileTypeJPEG, "image/jpeg", "jpg jpeg jpe", JpegFormat::readFacts, JpegFormat::decode },
    { kFileTypeTIFF, "image/tiff", "tif tiff", TiffFormat::readFacts, TiffFormat::decode },
    { kFileTypePNG, "image/png", "png", PngFormat::readFacts,
        [](const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image) {
            return decodeWithQt(file, "png", facts, request, image);
        } },
    { kFileTypeBMP, "image/bmp", "bmp", BmpFormat::readFacts,
        [](const InputFile& file, const ImageFacts& facts, const DecodeRequest& request, QImage* image) {
            return decodeWithQt(file, "bmp", facts, request, image);
        } },
    { kFileTypePICT, "image/x-pict", "pct pict pic", PictFormat::readFacts, PictFormat::decode },
    { kFileTypePDF, "application/pdf", "pdf", PdfFormat::readFacts, PdfFormat::decode },
};

// Version 2 pictures carry their version opcode right after the 512-byte
// header and the frame (QuickDraw PICT, opcode 0x0011 with 0x02FF).
bool looksLikePict(const InputFile& file)
{
    return file.read(4, 522) == QByteArray("\x00\x11\x02\xFF", 4);
}

// What content sniffing looks at: shared-mime-info's magic lies in the first 16 KiB.
constexpr qint64 kSniffBytes = 16 * 1024;

struct CacheKey {
    QString path;
    qint64 size;
    qint64 changeTime;
    quint64 inode;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.size, key.changeTime, key.inode);
}

// Facts stay valid while the file keeps its size, change time and inode; a
// scanned page written again under the same name is read afresh.
class FactsCache {
public:
    static constexpr qsizetype kMaxEntries = 4096;

    bool find(const CacheKey& key, ImageFacts* facts)
    {
        std::scoped_lock lock(mutex);
        const auto it = entries.constFind(key);
        if (it == entries.constEnd())
            return false;
        *facts = *it;
        return true;
    }
    void insert(const CacheKey& key, const ImageFacts& facts)
    {
        std::scoped_lock lock(mutex);
        if (entries.size() >= kMaxEntries)
            entries.clear();
        entries.insert(key, facts);
    }
    void clear()
    {
        std::scoped_lock lock(mutex);
        entries.clear();
    }

private:
    std::mutex mutex;
    QHash<CacheKey, ImageFacts> entries;
};

FactsCache& factsCache()
{
    static FactsCache* cache = new FactsCache; // lives for the process; no static destructor
    return *cache;
}

CacheKey cacheKey(const InputFile& file)
{
    const struct stat& info = file.info();
    return { file.path(), static_cast<qint64>(info.st_size),
        static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
        static_cast<quint64>(info.st_ino) };
}

// The signatures photographs and scans start with, which content sniffing
// names the same way: told from the first bytes, without matching the head
// against every kind the MIME database knows.
constexpr qint64 kSignatureBytes = 8;

FourCharCode typeBySignature(const QByteArray& start)
{
    if (start.startsWith("\xFF\xD8\xFF"))
        return kFileTypeJPEG;
    if (start.startsWith("\x89PNG"))
        return kFileTypePNG;
    if (start.startsWith(QByteArray("MM\0*", 4)) || start.startsWith(QByteArray("II*\0", 4)))
        return kFileTypeTIFF;
    return 0;
}

StatusCode readOpenedFacts(const InputFile& file, ImageFacts* facts)
{
    const CacheKey key = cacheKey(file);
    if (factsCache().find(key, facts))
        return kNoErr;
    const ImageFormat* format = imageFormat(detectOpenedFileType(file));
    if (!format)
        return kUnsupportedFileErr;
    ImageFacts read;
    read.type = format->type;
    const StatusCode status = format->readFacts(file, &read);
    if (status != kNoErr)
        return status;
    if (read.depth > kMaxPixelDepth) {
        qCWarning(lcIntakery) << file.path() << "declares" << read.depth << "bits per pixel";
        return kUnsupportedFileErr;
    }
    factsCache().insert(key, read);
    *facts = read;
    return kNoErr;
}

// Pictures are opened following links (a picture may be a link to one), and
// whatever is not a regular file counts as missing.
StatusCode openPicture(const InputFile& file)
{
    return file.status() == kParamErr ? kFnfErr : file.status();
}

} // namespace

FourCharCode detectOpenedFileType(const InputFile& file)
{
    if (const FourCharCode type = typeBySignature(file.read(kSignatureBytes)))
        return type;
    static const QMimeDatabase database;
    const QByteArray head = file.read(kSniffBytes);
    if (!head.isEmpty()) {
        const QMimeType byContent = database.mimeTypeForData(head);
        for (const auto& row : kImageFormats) {
            if (byContent.inherits(QString::fromLatin1(row.mimeType)))
                return row.type;
        }
    }
    // shared-mime-info knows only the extended version 2 header.
    if (looksLikePict(file))
        return kFileTypePICT;
    return fileTypeForName(file.path());
}

std::span<const ImageFormat> imageFormats()
{
    return kImageFormats;
}

const ImageFormat* imageFormat(FourCharCode type)
{
    for (const auto& row : kImageFormats) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

FourCharCode fileTypeForName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty())
        return 0;
    for (const auto& row : kImageFormats) {
        if (QString::fromLatin1(row.extensions).split(QLatin1Char(' ')).contains(suffix))
            return row.type;
    }
    return 0;
}

FourCharCode detectFileType(const QString& path)
{
    const InputFile file(path);
    return file.isOpen() ? detectOpenedFileType(file) : 0;
}

StatusCode readImageFacts(const QString& path, ImageFacts* facts)
{
    const InputFile file(path);
    const StatusCode status = openPicture(file);
    return status != kNoErr ? status : readOpenedFacts(file, facts);
}

void clearImageFactsCache()
{
    factsCache().clear();
}

StatusCode decodeImage(const QString& path, const DecodeRequest& request, QImage* image)
{
    const InputFile file(path);
    StatusCode status = openPicture(file);
    ImageFacts facts;
    if (status == kNoErr)
        status = readOpenedFacts(file, &facts);
    if (status != kNoErr)
        return status;
    // A PDF page is rendered at a size we choose, so only raster sizes count.
    if (facts.type != kFileTypePDF && !isDecodableSize(facts.size)) {
        qCWarning(lcIntakery) << path << "declares" << facts.size << "pixels, over the decoding budget";
        return kMemFullErr;
    }
    const int orientation = request.upright ? facts.orientation : 1;
    if (orientation == 1)
        return imageFormat(facts.type)->decode(file, facts, request, image);
    // Decoded in the stored frame, then turned: the box is the upright one.
    DecodeRequest stored = request;
    stored.box = uprightSize(request.box, orientation);
    status = imageFormat(facts.type)->decode(file, facts, stored, image);
    if (status == kNoErr)
        *image = uprightImage(*image, orientation);
    return status;
}

QSize uprightSize(const QSize& stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

QImage uprightImage(const QImage& stored, int orientation)
{
    if (stored.isNull() || orientation < 2 || orientation > 8)
        return stored;
    // Exif 2.3, 4.6.4 A: 2 mirrored, 3 half a turn, 4 flipped, 5 transposed,
    // 6 a quarter turn clockwise, 7 transversed, 8 a quarter turn anticlockwise.
    // Each is a mirror (or none) followed by a clockwise turn.
    struct Step {
        bool mirrorHorizontally;
        bool mirrorVertically;
        int degrees;
    };
    static constexpr Step kSteps[] = {
        { false, false, 0 }, { true, false, 0 }, { true, true, 0 }, { false, true, 0 },
        { false, true, 90 }, { false, false, 90 }, { true, false, 90 }, { false, false, 270 },
    };
    const Step& step = kSteps[orientation - 1];
    QImage image = step.mirrorHorizontally || step.mirrorVertically
        ? stored.mirrored(step.mirrorHorizontally, step.mirrorVertically)
        : stored;
    if (step.degrees != 0) {
        image = image.transformed(QTransform().rotate(step.degrees));
        image.setDotsPerMeterX(stored.dotsPerMeterY());
        image.setDotsPerMeterY(stored.dotsPerMeterX());
    }
    return image;
}

QSize fittedSize(const QSize& size, const QSize& box)
{
    if (size.isEmpty() || box.isEmpty())
        return size;
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
