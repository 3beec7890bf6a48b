#pragma once

// One row of a picture grid's layout: up to 50 pictures, or a separator bar
// that opens a group (by date, history kind or category). Rows lie in one
// block held by the picture view; walkers lock it.

#include "DateTimeRec.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

struct ViewKeepRow {
    static constexpr int kMaxColumns = 50;

    // Values of `separatorKind`.
    static constexpr std::int32_t kSearchResultLabel = 5;

    ViewKeepRow()
    {
        itemIndex.fill(-1);
        itemDrawn.fill(0);
    }

    std::uint8_t rowImageReady = 0; // the row image on file is complete
    qint64 rowNumber = 0;
    qint64 reserved1 = 0;
    qint64 reserved2 = 0;
    QString rowImagePath; // the row's cached image file; empty when none
    std::array<qint64, kMaxColumns> itemIndex; // record index per column; -1 empty
    std::array<qint64, kMaxColumns> itemDrawn; // 1 once rendered into the row image
    bool isSeparator = false;
    DateTimeRec separatorDate; // date of the first picture of the group
    QRectF destRect; // where the row image was drawn last
    qint64 drawnCount = 0; // pictures rendered by drawing passes
    qint64 loadedCount = 0; // pictures rendered on thumbnail arrival
    std::int32_t separatorKind = 0; // history kind of the group, or kSearchResultLabel
    std::int32_t categoryCode = 0; // category of the bar or of the pictures under it; 0 none
};
