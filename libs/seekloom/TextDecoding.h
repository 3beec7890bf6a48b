#pragma once

// Text in a named character set (an iconv name) to a string: the one
// decoding the search's Exif comments and PDF code pages share.

#include <QString>

#include <cstddef>

// Null when the set is unknown or the bytes are not text in it; empty (not
// null) for no bytes.
QString decodeText(const char* encoding, const char* bytes, std::size_t size);
