#pragma once

// Exif data of a picture (Exif 2.3: TIFF-structured IFD0, Exif IFD, IFD1),
// decoded by exiv2 from the bytes we hand it: the TIFF part of a JPEG's APP1
// segment found by our marker walker, or the head of a TIFF file.
//
// Salvaged: the tags exiv2 decodes before a damaged or cut directory.
// Refused: data without a TIFF header; exiv2's own bounds checks reject
// offsets and counts outside the data. Nothing outside the data is read.
// Any thread; each ExifBlock is used by one thread at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QPointF>

#include <cstdint>
#include <memory>
#include <optional>

struct ExifValue {
    std::uint16_t type = 0; // TIFF type number: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED, ...
    qint64 count = 0; // values; bytes for ASCII and UNDEFINED
    QByteArray bytes; // the values in host byte order
};

class ExifBlock {
public:
    // `tiff` starts with the TIFF header ("II*\0" or "MM\0*").
    static std::optional<ExifBlock> fromTiffData(QByteArrayView tiff);
    // The head of a file: a JPEG (its first Exif APP1 segment) or a TIFF file.
    static std::optional<ExifBlock> fromFileHead(QByteArrayView head);
    // Reads the head of the file at `path` (at most `maxBytes`).
    static std::optional<ExifBlock> fromFile(const QString& path, qint64 maxBytes = 1 << 20);

    // Directory 0: IFD0 (the main image), 1: the Exif IFD.
    std::optional<ExifValue> value(int directory, std::uint16_t tag) const;
    // DateTimeOriginal, else DateTimeDigitized, as local time; invalid when absent or malformed.
    QDateTime shootingDate() const;
    // XResolution and YResolution in dots per inch (ResolutionUnit 2, or 3 converted).
    std::optional<QPointF> resolution() const;
    // The JPEG thumbnail of IFD1; empty when none.
    QByteArray thumbnail() const;

    ~ExifBlock();
    ExifBlock(ExifBlock&&) noexcept;
    ExifBlock& operator=(ExifBlock&&) noexcept;

private:
    ExifBlock();
    struct Data;
    std::unique_ptr<Data> d;
};

// The Exif date-time form "YYYY:MM:DD HH:MM:SS" (Exif 2.3, 4.6.5), checked as a real date.
QDateTime parseExifDateTime(QByteArrayView text);

// The fields of such a date and time, before they are made a local time.
struct ExifDateFields {
    QDate date;
    QTime time;
};
// parseExifDateTime's check and fields, without the local-time conversion.
std::optional<ExifDateFields> parseExifDateFields(QByteArrayView text);

// The shooting date ExifBlock::fromFileHead(head)->shootingDate() gives,
// found by following IFD0's Exif pointer to the two date tags alone instead
// of decoding every directory: a listing asks for nothing else.
QDateTime exifShootingDate(QByteArrayView head);
// The well-formed dates of the two tags exifShootingDate reads, in its
// order: it gives the first of them that is a valid local time.
struct ExifShootingTimes {
    ExifDateFields times[2];
    int count = 0;
};
ExifShootingTimes exifShootingTimes(QByteArrayView head);

// The Orientation of IFD0 (Exif 2.3, 4.6.4 A; TIFF 6.0, section 8): 1..8,
// 1 when the data has none or an unknown value.
int exifOrientation(QByteArrayView tiff);
// Where IFD0's Orientation value lies in `tiff` (a SHORT in the data's byte
// order), so it can be rewritten in place; nothing when there is none.
std::optional<qsizetype> exifOrientationValueAt(QByteArrayView tiff);
