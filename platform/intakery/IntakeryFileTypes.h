#pragma once

// The file kinds the importer reads, as the four-character type codes its
// answers carry. Callers compare them as integers.

#include "MacTypes.h"

inline constexpr FourCharCode kFileTypeJPEG = fourcc("JPEG");
inline constexpr FourCharCode kFileTypeTIFF = fourcc("TIFF");
inline constexpr FourCharCode kFileTypePNG = fourcc("PNGf");
inline constexpr FourCharCode kFileTypeBMP = fourcc("BMPf");
inline constexpr FourCharCode kFileTypePICT = fourcc("PICT");
inline constexpr FourCharCode kFileTypePDF = fourcc("PDF ");
