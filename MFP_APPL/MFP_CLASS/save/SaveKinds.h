#pragma once

// What every save road (the save and mail job, the scan engine's save phase,
// the driver window's save) needs to know of a file kind, kept in one place so
// the roads cannot drift apart: the kind's predicates, its extension, its
// usage counter, the mail size classes and where a written file is filed.
// Main thread only (the usage counters and the image index are).

#include "ScanCodes.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace SaveKinds {

// One PDF per picture, one of all pages, or pages added to an existing PDF.
constexpr bool isPdf(SaveFileKind kind)
{
    return kind == SaveFileKind::Pdf || kind == SaveFileKind::MultiPdf || kind == SaveFileKind::AddPdf;
}

// One file of all pages, new or added to an existing PDF.
constexpr bool isAllPages(SaveFileKind kind)
{
    return kind == SaveFileKind::MultiPdf || kind == SaveFileKind::AddPdf;
}

// ".jpg", ".tif", ".pct", ".pdf" for every PDF kind; empty for the kinds
// that name no format (Auto, None, KeepSource).
QString extension(SaveFileKind kind);

// The usage counter a save of the kind raises; nullptr for None and KeepSource.
const char* usageCounterKey(SaveFileKind kind);
// Raises the kind's usage counter by one.
void countUse(SaveFileKind kind);

// Mail size classes: the box a reduced mail copy fits.
inline constexpr std::int32_t kMailSize640x480 = 0;
inline constexpr std::int32_t kMailSize800x600 = 1;
inline constexpr std::int32_t kMailSize1024x768 = 2;
// 2 gives 1024 x 768, 1 800 x 600, any other value 640 x 480.
QSize mailSizeBox(std::int32_t sizeClass);

// Files a newly written file in the image index: a PDF kind under the PDF
// documents, KeepSource (a copy of a card's file) nowhere, any other under
// the category of `converted` (the page or working copy it was made from;
// unclassified when it has none). The index's answer: kIndexNoErr when the
// file is filed as it should be (a file to be left out that the index does
// not hold is no failure), else its code; nothing is told here.
std::int32_t fileWritten(const QString& written, SaveFileKind kind, const QString& converted);

} // namespace SaveKinds
