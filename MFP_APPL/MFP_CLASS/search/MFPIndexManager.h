#pragma once

// The category manager. So far its index-code arithmetic and the list of
// scanned pictures filed as temporary index entries: a category code packs
// four levels, two decimal digits each below the first (first x 1,000,000 +
// second x 10,000 + third x 100 + fourth); -1 is "no category".
// Main thread only.

#include <QString>
#include <QStringList>

#include <cstdint>

class MFPIndexManager {
public:
    static MFPIndexManager& sharedMFPIndexManager();

    // The scanned pictures filed in the index since the scan panel was last
    // cleared.
    QStringList scanImagePaths() const { return mScanImagePaths; }
    // Takes every remembered scanned picture out of the index and forgets
    // them all.
    void removeAllScanImageforShelfwright();

    // The level number of `code` at `depth` 0..3; for the code -1, -1 at
    // depth 0 and 0 below; any other depth gives -1.
    static std::int32_t nodeIDAtDepth(std::int32_t code, std::int32_t depth);
    // -1 when any level is -1.
    static std::int32_t categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
        std::int32_t fourth);

private:
    QStringList mScanImagePaths;
};
