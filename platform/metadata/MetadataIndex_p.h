#pragma once

// What the index module (index/TrackerQuery.cpp) gives the layer: it is
// loaded by file name and these two are looked up by name.

class MetadataQuery;

// The module's file, beside the layer's own library.
inline constexpr char kMetadataIndexModule[] = "libTsrMetadataIndex.so";

extern "C" {
// Whether the index answers on the session bus.
bool tsrMetadataIndexAvailable();
// A new query of the index; the caller owns it.
MetadataQuery* tsrMetadataIndexQuery();
}
