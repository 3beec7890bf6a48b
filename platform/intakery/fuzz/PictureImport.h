#pragma once

// What the importer does with a picture file a user hands it, in the order
// the picture browser does it: its facts, both thumbnails, the Exif block and,
// for pictures small enough to keep a run fast, the whole picture. Shared by
// the import targets of each picture kind.

#include "CIntakery.h"
#include "FuzzScratch.h"
#include "ImageFacts_p.h"
#include "NSImageImporter.h"

#include <QUrl>

#include <cstdint>

namespace PictureImport {

// Whole pictures up to this size are decoded too; larger ones only as thumbnails.
inline constexpr qint64 kFullDecodePixels = qint64(1) << 22;

inline void run(const std::uint8_t* data, std::size_t size, const QString& name)
{
    const QString path = FuzzScratch::writeInput(name, data, size);
    const QUrl url = QUrl::fromLocalFile(path);
    clearImageFactsCache();

    CIntakery::GetApp1Ptr(url);
    ImageFacts facts;
    if (readImageFacts(path, &facts) != kNoErr)
        return;
    if (facts.type != kFileTypePDF && facts.size.isEmpty())
        __builtin_trap(); // facts answered for a picture without pixels
    std::int32_t depth = 0;
    if (CIntakery::GetImageDepthFromURL(url, &depth) == kNoErr && (depth <= 0 || depth > 128))
        __builtin_trap();

    for (const bool quick : { true, false }) {
        DecodeRequest request;
        request.box = QSize(NSImageImporter::kThumbnailSize, NSImageImporter::kThumbnailSize);
        request.embeddedThumbnailAllowed = quick;
        QImage thumbnail;
        if (decodeImage(path, request, &thumbnail) == kNoErr
            && (thumbnail.isNull() || thumbnail.width() > request.box.width()
                || thumbnail.height() > request.box.height()))
            __builtin_trap();
    }
    if (facts.type != kFileTypePDF && qint64(facts.size.width()) * facts.size.height() <= kFullDecodePixels) {
        QImage whole;
        if (decodeImage(path, DecodeRequest {}, &whole) == kNoErr && whole.size() != facts.size)
            __builtin_trap();
    }
}

} // namespace PictureImport
