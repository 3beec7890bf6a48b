#pragma once

// The category manager. So far only its index-code arithmetic: a category
// code packs four levels, two decimal digits each below the first
// (first x 1,000,000 + second x 10,000 + third x 100 + fourth); -1 is "no
// category".

#include <QString>
#include <QStringList>

#include <cstdint>

class MFPIndexManager {
public:
    // The level number of `code` at `depth` 0..3; for the code -1, -1 at
    // depth 0 and 0 below; any other depth gives -1.
    static std::int32_t nodeIDAtDepth(std::int32_t code, std::int32_t depth);
    // -1 when any level is -1.
    static std::int32_t categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
        std::int32_t fourth);

    // Files a scanned page as a temporary entry of the index. Classifying by
    // content is not available yet, so the page is only remembered among the
    // scanned temporary pictures (cleared with the scan panel); answers 0.
    static std::int32_t setScanImagePathToShelfwright(const QString& path, std::int32_t imageType,
        std::int32_t fileSource);
    static QStringList scannedTemporaryPaths();
    static void clearScannedTemporaryPaths();
};
