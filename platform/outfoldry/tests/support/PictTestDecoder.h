#pragma once

// A reader of the PICT files the export layer writes (version 2, one
// DirectBitsRect of 32-bit pixels, PackBits rows or short unpacked rows),
// written from the format's description to check the writer. Every read is
// bounds-checked; anything else is refused with a reason.

#include <QByteArray>
#include <QImage>
#include <QString>

// RGB888 with the resolution of the pixel map set; null with `error` filled
// on failure.
QImage decodePict(const QByteArray& data, QString* error = nullptr);

// PackBits expansion of `packed` to exactly `size` bytes; empty on malformed data.
QByteArray unpackBits(const QByteArray& packed, int size);
