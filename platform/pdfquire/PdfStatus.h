#pragma once

#include "MacTypes.h"

// Status codes of the PDF layer beyond the errno table.
inline constexpr StatusCode kPdfCantWriteErr = -1010;   // a PDF could not be written
inline constexpr StatusCode kPdfCantReadErr = kIoErr;    // a source PDF could not be opened or parsed
inline constexpr StatusCode kPdfOcrErr = -1011;         // text recognition unavailable (language data missing) or failed
