#pragma once

// Walks the marker segments at the head of a JPEG stream (ITU T.81, B.1.1;
// JFIF 1.02; Exif 2.3, 4.5.4) up to the first start-of-scan, without
// decoding any entropy-coded data.
//
// Salvaged: every whole segment before a cut or a damaged marker, so a file
// cut inside its picture data still gives its size, density and Exif block.
// Refused: data that does not start with SOI; a segment whose length runs
// past the data ends the walk there (`truncated`). No byte outside the given
// data is read: every length and offset is checked before use.

#include <QByteArrayView>
#include <QSize>

#include <cstdint>

struct JpegSegment {
    std::uint8_t marker = 0; // the byte after 0xFF
    qsizetype offset = 0; // of the 0xFF of the marker
    QByteArrayView payload; // bytes after the length field; empty for standalone markers
    qsizetype size() const { return payload.isNull() ? 2 : payload.size() + 4; } // marker, length and payload
};

class JpegMarkerWalker {
public:
    explicit JpegMarkerWalker(QByteArrayView data);

    bool isJpeg() const { return valid; }
    // The next segment; false at SOS, EOI, the end of the data or a damaged marker.
    bool next(JpegSegment* segment);
    bool reachedScan() const { return atScan; }
    bool truncated() const { return cut; }
    // After a cut inside a segment: the data length that holds that segment
    // whole; 0 when the cut came before its length field.
    qsizetype wantedSize() const { return wanted; }

private:
    QByteArrayView data;
    qsizetype position = 2;
    qsizetype wanted = 0;
    bool valid = false;
    bool atScan = false;
    bool cut = false;
    bool done = false;
};

// What the header segments say.
struct JpegHeader {
    QSize size; // from the first start-of-frame; empty without one
    int precision = 0; // bits per sample
    int components = 0;
    int densityUnit = 0; // JFIF: 0 aspect only, 1 dots per inch, 2 dots per cm
    QSize density;
    QByteArrayView exifSegment; // the whole first Exif APP1 segment (FF E1, length, "Exif\0\0", TIFF data)
    QByteArrayView exifTiff; // its TIFF-structured part
    bool truncated = false;
};

// False when the data is not a JPEG stream.
bool readJpegHeader(QByteArrayView data, JpegHeader* header);
