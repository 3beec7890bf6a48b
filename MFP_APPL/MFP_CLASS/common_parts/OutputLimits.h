#pragma once

// The limits of what the application writes: the pixel size and resolution a
// picture must keep to be saved in some forms, read from the file, and the
// free space a scan and the start-up want, read on the volume that receives
// the data. Any thread, except the test hook.

#include "MacTypes.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

namespace OutputLimits {

// Resolution a detailed PDF and its text recognition accept, in dpi.
inline constexpr double kMinimumResolution = 75;
inline constexpr double kMaximumResolution = 600;
// Pixels on a side a PDF page and a highly compressed PDF accept.
inline constexpr int kPdfMaxSide = 10'500;
inline constexpr int kHighCompressionMaxSide = kPdfMaxSide;
// Pixels across a PICT file accepts.
inline constexpr int kPictMaxWidth = 4'095;
// Pixels on a side a scanned page may have.
inline constexpr int kMaxSide = 10'000;

// What a picture's facts say about a limit. A picture whose facts cannot be
// read keeps no limit: its callers report it, they never take it for 0 x 0.
enum class Fit { Within, Beyond, Unreadable };

// The pixel size against a width and a height limit; `turned` when the
// picture is saved a quarter turn round.
Fit pixelSizeFit(const QUrl& file, int maxWidth, int maxHeight, bool turned = false);
// The pixel size, kNoErr; the importer's failure otherwise.
StatusCode pixelSize(const QUrl& file, QSize* size);

// False for a 1-bit picture, a resolution outside the range above, a side
// over kHighCompressionMaxSide, and a picture whose size cannot be read.
bool pdfHighCompressionAvailable(const QUrl& file);
// False when the resolution lies outside the range above.
bool resolutionAvailable(const QUrl& file);
// False when a side is over kMaxSide or the size cannot be read.
bool sizeAvailable(const QUrl& file);
// Pixels on a side below which every page of one of our PDFs is small.
inline constexpr int kPdfSmallPageMaxSide = 9'600;
// Whether the pages of a PDF may be saved again as PDF: any file that is no
// PDF and any PDF another program made passes (`small` left alone); one of
// our PDFs passes when every page's picture keeps within kPdfMaxSide, and
// `small` (when given) tells whether the last page's picture is within
// kPdfSmallPageMaxSide on both sides. No file, or one of our PDFs that
// cannot be read page by page: false.
bool pdfSizeAvailable(const QUrl& file, bool* small = nullptr);

// Free bytes a scan wants on the volume of its page folder; with less the
// user is asked first.
inline constexpr qint64 kScanFreeBytes = 850LL * 1024 * 1024;
// Free bytes the application needs on the volume of its work folder to start.
inline constexpr qint64 kStartFreeBytes = 200LL * 1024 * 1024;

// The folder itself, or the nearest folder above it that exists.
QString existingFolder(const QString& folder);
// Free bytes of the volume that holds `folder`; a folder not made yet counts
// by the nearest folder above it that exists. 0 when unknown.
qint64 freeBytes(const QString& folder);
// True when the volume of `folder` has kScanFreeBytes free or more.
bool scanSpaceAvailable(const QString& folder);
// True when the volume of `folder` has kStartFreeBytes free or more.
bool startSpaceAvailable(const QString& folder);
// Tests give their own figures by folder; an empty function restores the
// real reading.
void setFreeBytesForTest(std::function<qint64(const QString& folder)> freeBytes);

} // namespace OutputLimits
