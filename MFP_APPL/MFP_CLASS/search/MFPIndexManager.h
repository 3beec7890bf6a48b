#pragma once

// The category manager. So far only its index-code arithmetic: a category
// code packs four levels, two decimal digits each below the first
// (first x 1,000,000 + second x 10,000 + third x 100 + fourth); -1 is "no
// category". It also files pictures the application writes itself and keeps
// the scanned pictures filed as temporary index entries. Main thread only.

#include "ShelfwrightWrapper.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The category of PDF documents.
inline constexpr IndexCode kIndexCodePDFDocument = 2040000;
// The root of the user's own categories; its children are numbered 10 to 29.
inline constexpr IndexCode kUserCategoryRoot = 9000000;

class MFPIndexManager {
public:
    virtual ~MFPIndexManager() = default;

    static MFPIndexManager& sharedMFPIndexManager();
    static void setSharedForTest(std::unique_ptr<MFPIndexManager> manager);

    // True when the path's extension is "pdf" in any case.
    static bool isPDF(const QString& path);
    // Files a working copy (a retouched picture in the work folder) under
    // `indexID`; on success the path is kept once among the temporary scan
    // images, which are removed from the index with the scan.
    std::int32_t setRetouchedImagePathToShelfwright(const QString& path, IndexCode indexID);
    // Files a scanned page as a temporary entry. Classifying by content is
    // not available yet, so the page is only kept among the temporary scan
    // images (removed with the scan); 0, or 1 without a path.
    virtual std::int32_t setScanImagePathToShelfwright(const QString& path, std::int32_t imageType, std::int32_t fileSource);
    QStringList temporaryScanImages() const { return mTemporaryScanImages; }
    // Takes every remembered scanned picture out of the index and forgets
    // them all.
    void removeAllScanImageforShelfwright();
    // A folder was renamed: every picture the index holds below `oldFolder`
    // is filed again under its path below `newFolder`, with its code, and
    // the old path leaves the index. A picture whose new path the index
    // refuses stays under its old path; false then.
    bool changeCategoryForDirNameChange(const QString& oldFolder, const QString& newFolder);

    // The level number of `code` at `depth` 0..3; for the code -1, -1 at
    // depth 0 and 0 below; any other depth gives -1.
    static std::int32_t nodeIDAtDepth(std::int32_t code, std::int32_t depth);
    // -1 when any level is -1.
    static std::int32_t categoryIDFromNodes(std::int32_t first, std::int32_t second, std::int32_t third,
        std::int32_t fourth);
    // The ancestor of `code` at `depth` (deeper levels zeroed); 0 for a
    // depth outside 0..3 or one whose own level is 0; the code -1 gives -1
    // at depth 0 and 0 below.
    static std::int32_t categoryIDAtDepth(std::int32_t code, std::int32_t depth);
    // The depth of the last level set: 0 for -1 and top-level codes, up to 3.
    static std::int32_t depthOfCategoryID(std::int32_t code);

    // The user's own categories, the children of kUserCategoryRoot, in the
    // index's order: each {kFileNameOfIndexItem, kIndexOfIndexItem}.
    static QVariantList userCategories();

private:
    QStringList mTemporaryScanImages;
};
