#pragma once

// One picture of a picture list: a scanned page still in the scanner's work
// folder, a file on a memory card or on the computer, or a search hit.
//
// A value record: its object fields are implicitly shared Qt values, so a
// record copied into another list, or into the reordered block of a sort,
// holds its own references and never dangles when the source list goes.
// Main thread only.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <cstdint>

struct PicData {
    // Values of `status` besides 0 (valid).
    static constexpr std::int32_t kStatusGone = -43; // the file or page is gone
    static constexpr std::int32_t kStatusUnreadable = 1100; // no thumbnail could be made

    // Values of `loadState`.
    static constexpr std::int32_t kNotRequested = 0;
    static constexpr std::int32_t kWanted = 1;
    static constexpr std::int32_t kQueued = 2;
    static constexpr std::int32_t kLoaded = 3;

    // Bits of `qualityFlags`.
    static constexpr std::int32_t kQualityWanted = 0x10;
    static constexpr std::int32_t kQualityRead = 0x01;

    // The size a picture is laid out with until its real size is known.
    static constexpr QSizeF defaultPixelSize() { return QSizeF(400, 300); }
    // The trim rectangle of an untrimmed scanned page.
    static constexpr QRectF wholeRect() { return QRectF(0, 0, 1, 1); }

    qint64 number = 0; // 1-based position in its list when numbered
    std::int32_t status = 0; // 0 valid; anything else makes the record invalid
    QString path; // full path, precomposed (NFC); empty until known
    QString name; // the name shown under the picture
    QUrl url; // file URL; empty until known
    bool sizeKnown = false; // pixelSize holds the picture's real size
    QSizeF pixelSize = defaultPixelSize();
    QSizeF nameSize; // the name measured with the grid's name font; 0 x 0 until measured
    quint64 date = 0; // seconds since 1970; 0 = no date yet
    // Entry of the picture in the owning view's storage cache (from 1); -1 none.
    // Kept 64-bit here and passed as a 32-bit entry number, so folders with
    // more than 32,767 pictures still name the right file.
    qint64 cacheIndex = 0;
    bool pressedOnItem = false;
    bool pressedOnCheckBox = false;
    bool selected = false;
    bool checked = false;
    bool autoCorrected = false;
    QImage image; // page image of a scanned page
    std::int32_t scanImageID = -1; // scanned page still waiting for its file; -1 none
    qint64 toolTipTag = 0; // tool-tip rectangle registered with the owning view; 0 none
    QString toolTip; // null: not built yet
    QRectF trimRect; // fractions 0..1; zero and (0, 0, 1, 1) both mean untrimmed
    QRectF savedTrimRect;
    std::int8_t visibleRequest = 0;
    std::int32_t loadState = kNotRequested;
    qint64 requestTicket = 0; // index + 1 of the pending thumbnail request; 0 none
    QImage thumbnail;
    QRectF itemRect; // frame of the item in grid coordinates
    std::int32_t pdfKind = 0; // 0 not a PDF, 1 one page, 2 several pages
    std::int32_t qualityFlags = 0;
    std::int32_t historyKind = 0; // 1 scan, 2 memory card, 3 mail, 4 sent to an application
    std::int32_t rotateKind = 0; // quarter turns clockwise, 0..3
    std::int8_t flipHorizontal = 0;
    std::int8_t flipVertical = 0;
    std::int32_t depth = 0; // bits per pixel; 0 not read yet, -1 unreadable
    std::int8_t hidePageLabel = 0;
    std::int32_t pageNumber = 0; // label of a scanned page; 0 not numbered yet
    std::int8_t renamePending = 0;

    bool isValid() const { return status == 0; }
    // Both the all-zero rectangle and (0, 0, 1, 1) mean "not trimmed".
    bool isTrimmed() const { return isTrimmedRect(trimRect); }
    static bool isTrimmedRect(const QRectF& rect);
};
