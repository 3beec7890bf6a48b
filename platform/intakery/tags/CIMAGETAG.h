#pragma once

// The tag reader: Exif tags of a picture, by directory and tag number, from
// the bytes of a file's head (a JPEG with an Exif APP1 segment, or a TIFF
// file) or from a file. One object per thread at a time.
//
// Salvaged: the tags decoded before a damaged directory. Refused: data with
// no Exif or TIFF structure (CreateField fails); offsets and counts outside
// the given bytes are never followed.

#include "DateTimeRec.h"
#include "MacTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <cstdint>
#include <memory>

class ExifBlock;

// One tag's value: its TIFF type number (1 BYTE, 2 ASCII, 3 SHORT, 4 LONG,
// 5 RATIONAL, 6 SBYTE, 7 UNDEFINED, 8 SSHORT, 9 SLONG, 10 SRATIONAL,
// 11 FLOAT, 12 DOUBLE), its count (bytes for ASCII and UNDEFINED) and the
// values' bytes in host byte order.
struct IMAGETAG_INFO {
    std::uint16_t type = 0;
    qint64 count = 0;
    QByteArray value;
};

class CIMAGETAG {
public:
    static constexpr std::int32_t kDirectoryImage = 0; // IFD0
    static constexpr std::int32_t kDirectoryExif = 1; // the Exif IFD

    CIMAGETAG();
    ~CIMAGETAG();
    CIMAGETAG(const CIMAGETAG&) = delete;
    CIMAGETAG& operator=(const CIMAGETAG&) = delete;

    // From the file at `url` when it is given, else from `data`.
    // kParamErr when neither holds Exif data.
    StatusCode CreateField(const QUrl& url, const QByteArray& data);
    // kFnfErr when the tag is absent or no field was created.
    StatusCode GetInfo(std::int32_t directory, std::uint16_t tag, IMAGETAG_INFO* outInfo) const;
    void ReleaseInfo(IMAGETAG_INFO* info) const;
    void CloseField();

private:
    std::unique_ptr<ExifBlock> block;
};

// Whether `text` is an Exif date-time ("YYYY:MM:DD HH:MM:SS", a real date
// and time); when it is, its parts go to `outDate` (may be null).
bool CheckDateForCocoa(QByteArrayView text, DateTimeRec* outDate);
