#pragma once

#include "MacTypes.h"

// Status codes of the PDF layer beyond the errno table.
inline constexpr StatusCode kPdfCantWriteErr = -1010;   // a PDF could not be written
// A source (a picture, or a PDF) is damaged: it could not be opened, parsed
// or decoded. Its own code, so the user is told of the source, not of the
// folder written into.
inline constexpr StatusCode kPdfCantReadErr = -1012;
inline constexpr StatusCode kPdfOcrErr = -1011;         // text recognition unavailable (language data missing) or failed
