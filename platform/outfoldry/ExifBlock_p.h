#pragma once

// An Exif record on its way into a written picture (exiv2 underneath). Built
// from a source file's Exif, the user data of the export settings and the
// facts of the written picture; written as a JPEG APP1 segment or into a TIFF
// file. Any thread.

#include "MacTypes.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <memory>

class ExifBlock {
public:
    ExifBlock();
    ~ExifBlock();
    ExifBlock(ExifBlock&&) noexcept;
    ExifBlock& operator=(ExifBlock&&) noexcept;

    // The Exif a JPEG or TIFF file carries; empty when none or unreadable.
    static ExifBlock fromFile(const QString& path);
    static ExifBlock fromJpegBytes(const QByteArray& jpeg);

    bool isEmpty() const;
    // IFD0's Orientation (1..8): how the stored pixels are shown; 1 when the
    // record states none or a value outside the eight.
    int orientation() const;
    // Keys are Exif key names ("Exif.Image.Model"), values their text form;
    // a key exiv2 does not know, or a value that does not parse, is skipped.
    void apply(const QVariantMap& userData);
    void setCustomRendered();
    // Pixel size and resolution of the picture actually written.
    void setPictureFacts(const QSize& pixels, const QSizeF& dpi);
    // The written pixels are upright: no viewer may turn them again. A
    // thumbnail that the old orientation turned is dropped with it.
    void resetOrientation();

    // "Exif\0\0" and the record, for an APP1 segment; its embedded thumbnail
    // is dropped when the segment would not fit otherwise. Empty when the
    // record does not fit at all.
    QByteArray jpegSegment() const;
    // Puts the record into the JPEG or TIFF file at `path`.
    StatusCode writeInto(const QString& path) const;
    // Replaces the record inside JPEG data.
    StatusCode writeIntoJpeg(QByteArray* jpeg) const;

    // For JPEG data whose pixels were turned or trimmed without decoding:
    // its Exif, if any, gets the new size and an upright orientation.
    static StatusCode updateTransformedJpeg(QByteArray* jpeg, const QSize& pixels, const QSizeF& dpi);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
