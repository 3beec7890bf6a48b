#pragma once

// The category manager: the index-code arithmetic (a category code packs
// four levels, two decimal digits each below the first: first x 1,000,000 +
// second x 10,000 + third x 100 + fourth; -1 is "no category"), the category
// menus, the filing of scanned pages as temporary index entries and of
// pictures classified by content, and the walk for pictures the index does
// not know.
//
// Threads: the scan-time filing and autoClassificationForPath may run on any
// thread (scan callbacks, the classification worker); the temporary list is
// mutex-guarded. Everything else is main-thread only.

#include "ShelfwrightWrapper.h"
#include "ZeltRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QMenu;
class QWidget;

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
    // Files a scanned page as a temporary entry under its detected category
    // (its image type's default while detection leaves it open) and keeps it
    // among the temporary scan images; the index's result.
    virtual std::int32_t setScanImagePathToShelfwright(const QString& path, std::int32_t imageType, std::int32_t fileSource);
    QStringList temporaryScanImages() const;
    // Takes every remembered scanned picture out of the index and forgets
    // them all.
    void removeAllScanImageforShelfwright();
    // Classifies one picture by its content and Exif and files it for good:
    // decided under its category, undecided under -1 (7 when it had none).
    virtual std::int32_t autoClassificationForPath(const QString& path);
    // The file source and scene type of the picture's Exif into the colour
    // library's record; `info` is left alone when the file has none.
    static void getExifInfo(const QString& path, ZeltInfo* info);

    // Appends the pictures under `folder` that the index does not hold, down
    // to `maxDepth` folder levels (1: the folder itself), each once.
    static void getUnknownClassificationFileList(const QString& folder, int currentDepth, int maxDepth,
        QStringList* list);
    // False for the names of system folders the walk skips.
    static bool CheckExclusionFolders(const QString& name);
    // True for the kinds the walk lists: three-letter JPG, TIF, PCT, PIC in
    // any case, and PDFs written by us.
    static bool CheckJpgOrTif(const QString& path);

    // A menu of every category: top-level entries hold their sub-categories
    // (a top-level one without any is left out), "Unclassified" (-1) comes
    // last. Choosing an entry calls `chosen` with its code, which is also the
    // action's data. Null when the categories cannot be read. The caller
    // owns the menu.
    using CategoryChosen = std::function<void(IndexCode)>;
    static QMenu* makeContextMenu(const CategoryChosen& chosen, bool hasNoneSpecified, QWidget* parent = nullptr);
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

    // The notices that begin and end a classification run, window-modal on
    // `parent` (main thread). `ended` is called when the notice ends, at
    // once when the user asked not to see it again until the next launch;
    // after the start notice it asks isAutoClassificationCanceled. The end
    // notice also tells how many pictures could not be read; with any, it
    // is shown even when the user asked not to see it again.
    void showAutoClassificationStartDialog(QWidget* parent, std::function<void()> ended);
    void showAutoClassificationEndDialog(QWidget* parent, std::function<void()> ended, std::int32_t classifiedNum,
        std::int32_t unreadableNum = 0);
    bool isAutoClassificationCanceled() const { return _isAutoClassificationCanceled; }

private:
    void rememberTemporary(const QString& path);

    mutable std::mutex mTemporaryMutex;
    QStringList mTemporaryScanImages;
    // The notices' state lives in memory only: every launch shows both.
    bool _acs_IsDontDisply = false;
    bool _ace_IsDontDisply = false;
    bool _isAutoClassificationCanceled = false;
};
