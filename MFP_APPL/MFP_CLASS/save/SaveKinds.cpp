/*
 * Maps a file kind to its extension, usage counter and place in the image index, and a mail size
 * class to its pixel box. The lookups are plain switches whose default covers the remaining kinds;
 * fileWritten() alone talks to the index.
 */
#include "SaveKinds.h"

#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "ShelfwrightWrapper.h"

namespace SaveKinds {

QString extension(SaveFileKind kind)
{
    switch (kind) {
    case SaveFileKind::Jpeg: return QStringLiteral(".jpg");
    case SaveFileKind::Tiff: return QStringLiteral(".tif");
    case SaveFileKind::Pict: return QStringLiteral(".pct");
    case SaveFileKind::Pdf:
    case SaveFileKind::MultiPdf:
    case SaveFileKind::AddPdf: return QStringLiteral(".pdf");
    default: return {};
    }
}

const char* usageCounterKey(SaveFileKind kind)
{
    switch (kind) {
    case SaveFileKind::Jpeg: return PCInfo::kFormatJPG;
    case SaveFileKind::Tiff: return PCInfo::kFormatTIF;
    case SaveFileKind::Pdf: return PCInfo::kFormatPDF;
    case SaveFileKind::MultiPdf: return PCInfo::kFormatPDFMulti;
    case SaveFileKind::AddPdf: return PCInfo::kFormatPDFAdd;
    case SaveFileKind::Auto: return PCInfo::kFormatAuto;
    case SaveFileKind::Pict: return PCInfo::kFormatPICT;
    default: return nullptr;
    }
}

void countUse(SaveFileKind kind)
{
    // Kinds without a key (None, KeepSource) are skipped, so no counter is raised for them.
    if (const char* key = usageCounterKey(kind))
        MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(key), 1);
}

QSize mailSizeBox(std::int32_t sizeClass)
{
    switch (sizeClass) {
    case kMailSize1024x768: return QSize(1024, 768);
    case kMailSize800x600: return QSize(800, 600);
    default: return QSize(640, 480);
    }
}

std::int32_t fileWritten(const QString& written, SaveFileKind kind, const QString& converted)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    IndexCode category = kIndexCodePDFDocument;
    if (!isPdf(kind)) {
        category = kUnclassifiedIndex;
        // A source the index does not hold leaves the file unclassified.
        if (kind != SaveFileKind::KeepSource)
            index.easySearchImage(converted, &category);
    }
    const std::int32_t filed = index.easyChangeImage(written, category);
    // Only an unclassified file may be missing from the index: for a KeepSource copy
    // kIndexNotIndexedErr becomes kIndexNoErr, while for a PDF the same code is returned as a
    // failure.
    return category == kUnclassifiedIndex && filed == kIndexNotIndexedErr ? kIndexNoErr : filed;
}

} // namespace SaveKinds
