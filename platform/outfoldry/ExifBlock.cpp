/*
 * Reads, edits and writes Exif records through exiv2, whose exceptions from reading and writing
 * files end here as an empty record or a status. A block starts empty or from a file or JPEG data,
 * is edited in memory, and then leaves as an APP1 segment or is put into an existing picture. Each
 * block is built by the constructor, which sets exiv2 up first. updateTransformedJpeg runs the
 * whole path on one piece of JPEG data.
 */
#include "ExifBlock_p.h"

#include "FileOps.h"

#include <QFile>
#include <QLoggingCategory>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(lcExif, "tessaro.outfoldry.exif")

namespace {

// A JPEG segment's length field has two bytes and counts itself, which leaves 65535 - 2 = 65533
// for the payload.
constexpr qsizetype kMaxApp1Payload = 65533;

// exiv2 sets up its XMP parser on first use, which is not thread-safe.
void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    });
}

// Gives an empty array for a record that encodes to nothing, so no bare prefix is written. The
// explicit length 6 keeps the two zero bytes of the prefix.
QByteArray encode(const Exiv2::ExifData& exif)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    if (blob.empty())
        return {};
    return QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
}

} // namespace

struct ExifBlock::Data {
    Exiv2::ExifData exif;
};

ExifBlock::ExifBlock() : d(std::make_unique<Data>())
{
    initialiseExiv2();
}

// Defaulted here, where Data is complete. A moved-from block has a null d and may only be assigned
// to or destroyed.
ExifBlock::~ExifBlock() = default;
ExifBlock::ExifBlock(ExifBlock&&) noexcept = default;
ExifBlock& ExifBlock::operator=(ExifBlock&&) noexcept = default;

ExifBlock ExifBlock::fromFile(const QString& path)
{
    ExifBlock block;
    // Must stay alive until the metadata is read, since exiv2 is given a path taken from it.
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return block;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file.descriptorPath()).toStdString());
        image->readMetadata();
        block.d->exif = image->exifData();
    } catch (const std::exception& error) {
        qCDebug(lcExif) << "no Exif read from" << path << error.what();
    }
    return block;
}

ExifBlock ExifBlock::fromJpegBytes(const QByteArray& jpeg)
{
    ExifBlock block;
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), jpeg.size());
        image->readMetadata();
        block.d->exif = image->exifData();
    } catch (const std::exception& error) {
        qCDebug(lcExif) << "no Exif read from JPEG data" << error.what();
    }
    return block;
}

bool ExifBlock::isEmpty() const
{
    return d->exif.empty();
}

int ExifBlock::orientation() const
{
    const auto found = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (found == d->exif.end() || found->count() < 1)
        return 1;
    const long value = found->toLong();
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

void ExifBlock::apply(const QVariantMap& userData)
{
    for (auto entry = userData.constBegin(); entry != userData.constEnd(); ++entry) {
        // The try sits inside the loop, so an unknown key costs only its own item.
        try {
            d->exif[entry.key().toStdString()] = entry.value().toString().toStdString();
        } catch (const std::exception& error) {
            qCWarning(lcExif) << "Exif item skipped:" << entry.key() << error.what();
        }
    }
}

void ExifBlock::setCustomRendered()
{
    // The integer type picks the Exif type: uint16_t gives a SHORT, uint32_t a LONG.
    d->exif["Exif.Photo.CustomRendered"] = uint16_t(1);
}

void ExifBlock::setPictureFacts(const QSize& pixels, const QSizeF& dpi)
{
    d->exif["Exif.Photo.PixelXDimension"] = uint32_t(pixels.width());
    d->exif["Exif.Photo.PixelYDimension"] = uint32_t(pixels.height());
    // Whole values within 0.005 get denominator 1, others keep two decimals: 299.999 becomes 300/1
    // and 72.5 becomes 7250/100.
    const auto rational = [](double value) {
        const double whole = std::round(value);
        if (std::abs(value - whole) < 0.005)
            return Exiv2::URational(static_cast<uint32_t>(whole), 1);
        return Exiv2::URational(static_cast<uint32_t>(std::lround(value * 100)), 100);
    };
    d->exif["Exif.Image.XResolution"] = rational(dpi.width());
    d->exif["Exif.Image.YResolution"] = rational(dpi.height());
    // 2 stands for inches, to match the dpi values above.
    d->exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
}

void ExifBlock::resetOrientation()
{
    // Tested before the tag is set to 1 below, as afterwards the old orientation could no longer
    // be seen.
    if (orientation() != 1) {
        // The camera's thumbnail is stored as the old pixels were: the
        // orientation that turned it goes.
        Exiv2::ExifThumb(d->exif).erase();
    }
    const auto found = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // A missing tag is not added, since it already reads as 1.
    if (found != d->exif.end())
        *found = uint16_t(1);
}

QByteArray ExifBlock::jpegSegment() const
{
    if (isEmpty())
        return {};
    try {
        QByteArray segment = encode(d->exif);
        if (segment.size() > kMaxApp1Payload) {
            // Thinned on a copy: the block itself keeps its thumbnail for later writes.
            Exiv2::ExifData slim = d->exif;
            Exiv2::ExifThumb(slim).erase();
            segment = encode(slim);
        }
        if (segment.size() <= kMaxApp1Payload)
            return segment;
        qCWarning(lcExif) << "Exif record too large for a JPEG segment; left out";
    } catch (const std::exception& error) {
        qCWarning(lcExif) << "Exif record not encoded:" << error.what();
    }
    return {};
}

StatusCode ExifBlock::writeInto(const QString& path) const
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Read first so that the picture's other metadata, such as XMP, survives the rewrite;
        // setExifData then replaces the Exif as a whole and merges nothing.
        image->readMetadata();
        image->setExifData(d->exif);
        image->writeMetadata();
    } catch (const std::exception& error) {
        qCWarning(lcExif) << "Exif not written into" << path << error.what();
        return kIoErr;
    }
    return kNoErr;
}

StatusCode ExifBlock::writeIntoJpeg(QByteArray* jpeg) const
{
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg->constData()), jpeg->size());
        image->readMetadata();
        image->setExifData(d->exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // The rewritten picture lies in exiv2's memory buffer, so it is read back from the start.
        // The caller's data is replaced only after that, and an exception leaves it as it was.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf data = io.read(static_cast<long>(io.size()));
        *jpeg = QByteArray(reinterpret_cast<const char*>(data.pData_), static_cast<qsizetype>(data.size_));
    } catch (const std::exception& error) {
        qCWarning(lcExif) << "Exif not written into JPEG data:" << error.what();
        return kIoErr;
    }
    return kNoErr;
}

StatusCode ExifBlock::updateTransformedJpeg(QByteArray* jpeg, const QSize& pixels, const QSizeF& dpi)
{
    ExifBlock exif = fromJpegBytes(*jpeg);
    // Data without Exif stays byte for byte as it is.
    if (exif.isEmpty())
        return kNoErr;
    exif.resetOrientation();
    exif.setPictureFacts(pixels, dpi);
    return exif.writeIntoJpeg(jpeg);
}
