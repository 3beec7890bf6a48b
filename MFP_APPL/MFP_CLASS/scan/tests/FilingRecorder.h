#pragma once

// An index manager that remembers how each scanned picture was filed, for
// the scan panels' tests; it files them as the shared one does.

#include "MFPIndexManager.h"

#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <vector>

class FilingRecorder final : public MFPIndexManager {
public:
    struct Filing {
        QString name;
        std::int32_t imageType;
        std::int32_t fileSource;
    };

    std::int32_t setScanImagePathToShelfwright(const QString& path, std::int32_t imageType,
                                               std::int32_t fileSource) override
    {
        filings->push_back({QFileInfo(path).completeBaseName(), imageType, fileSource});
        return MFPIndexManager::setScanImagePathToShelfwright(path, imageType, fileSource);
    }

    std::vector<Filing>* filings = nullptr;
};
