#pragma once

// Appends the pages of one PDF to another. The result is written as a
// complete new file beside the target and renamed over it only when
// complete: until then, and after any failure, the target is the file it
// was. Any thread.

#include "MacTypes.h"

#include <QString>

namespace PdfAppend {

// kFnfErr when either file is missing, kPdfCantReadErr when either cannot
// be parsed, kPdfCantWriteErr when the result cannot be made, else a file
// error code (kDskFulErr for a full disk).
StatusCode appendPages(const QString& target, const QString& pagesPdf);

} // namespace PdfAppend
