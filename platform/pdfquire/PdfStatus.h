#pragma once

#include "MacTypes.h"

// Status codes of the PDF layer beyond the errno table.
inline constexpr StatusCode kPdfCantWriteErr = -1010;   // a PDF could not be opened, parsed or written
inline constexpr StatusCode kPdfOcrErr = -1011;         // text recognition unavailable (language data missing) or failed
