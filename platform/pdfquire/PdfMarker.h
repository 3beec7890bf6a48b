#pragma once

// The mark our PDF writers put at the very start of the first page's content
// stream (a PDF comment, so viewers ignore it). The import side answers "this
// PDF is ours" when the first content stream of page 1 begins with these
// bytes. The stream is written uncompressed, so the bytes can also be found
// without decoding.
inline constexpr char kPdfCreatorMarker[] = "%MORIX_PFINF_TYPE";
