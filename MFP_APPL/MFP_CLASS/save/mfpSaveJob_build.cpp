/*
 * Turns the checked pictures of a list into the block of records that a save job works through.
 * Both builders zero their counts, have beginBuild check the folder, then walk the pictures in
 * pictureOrder's sequence between hLock and hUnlock, dropping those that usable rejects. One
 * builder fills a record per picture; the other fills a single record and gathers the pictures in
 * its page list. A null result comes with zero counts, so a caller has nothing to queue.
 */
#include "mfpSaveJob.h"

#include "mfpSaveJob_p.h"

#include "Rosterkeep.h"
#include "mfpAlert.h"

#include <QDir>
#include <QFileInfo>

using SaveJobPrivate::pictureAt;

namespace {

// The destination folder as the records keep it: one trailing "/", and "/"
// itself for the root (never "//").
QString folderWithSlash(const QString& folder)
{
    // cleanPath drops a trailing slash except on the root, so "/a/b//" becomes "/a/b" and then
    // "/a/b/", while "/" stays as it is. An empty path would come out as the root, but
    // resolveFolder has refused it before any record is filled.
    QString path = QDir::cleanPath(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The usable destination folder, or the status the folder alert shows.
StatusCode resolveFolder(const QString& path, QString* resolved)
{
    const QFileInfo info(path);
    // An empty or missing path gives kFnfErr; a path that exists but is no folder gives
    // kBadNameErr below.
    if (path.isEmpty() || !info.exists())
        return kFnfErr;
    if (!info.isDir())
        return kBadNameErr;
    *resolved = info.absoluteFilePath();
    return kNoErr;
}

// The pictures a builder walks: the dialog's order, or the list's.
std::vector<qint64> pictureOrder(const Rosterkeep& list, const std::vector<qint64>* pageOrder)
{
    if (pageOrder)
        return *pageOrder;
    std::vector<qint64> order;
    for (qint64 index = 0; index < list.numOfItems(); ++index)
        order.push_back(index);
    return order;
}

bool usable(const PicData* picture)
{
    // The null test must come first, since the other tests read the picture.
    return picture && picture->checked && picture->isValid() && !picture->path.isEmpty();
}

// What every record of one job shares.
struct SharedFields {
    bool forSendMail;
    SaveFileKind fileKind;
    // The name and the folder are borrowed from the builder's arguments, so this struct must not
    // outlive the builder call; fillRecord copies both into the record.
    const Str255* saveName;
    const QString& destDirPath;
    bool searchablePDF;
    std::int32_t pdfRegCode;
    std::int32_t mailSendFileSizeChange;
    std::int32_t mailSendFileSize;
    std::int32_t mailApplKind;
};

void fillRecord(mfpSaveFileParam& record, qint64 picDataIndex, const SharedFields& fields)
{
    record.isPDFKind = SaveKinds::isPdf(fields.fileKind) ? 1 : 0;
    record.isDone = 0;
    record.forSendMail = fields.forSendMail ? 1 : 0;
    // This is the picture's index in the list, not the record's place in the block: with only
    // pictures 0 and 2 checked, records 0 and 1 hold 0 and 2.
    record.picDataIndex = picDataIndex;
    record.fileKind = fields.fileKind;
    record.mailSendFileSizeChange = fields.mailSendFileSizeChange;
    record.mailSendFileSize = fields.mailSendFileSize;
    record.mailApplKind = fields.mailApplKind;
    record.saveName = *fields.saveName;
    record.destDirPath = folderWithSlash(fields.destDirPath);
    record.searchablePDF = fields.searchablePDF ? 1 : 0;
    record.pdfRegCode = fields.pdfRegCode;
}

} // namespace

// ---- Builders ---------------------------------------------------------------

// The folder check both builders start with; false when nothing is to be built
// (after the folder alert when the folder is unusable).
bool mfpSaveJob::beginBuild(const Rosterkeep* list, std::int32_t checkedEntry, const QString& destDirPath,
                            QString* folder, QString* destDirRef) const
{
    const StatusCode resolved = resolveFolder(destDirPath, folder);
    if (resolved != kNoErr) {
        mfp_Alert_ForWriteFile(resolved, mParentWindow());
        return false;
    }
    *destDirRef = *folder;
    // Ends the build without an alert, with destDirRef already set. The lower bound also protects
    // the builders, which cast the count to an unsigned size, and the PDF builder, which takes the
    // first record.
    return list && checkedEntry >= 1;
}

std::unique_ptr<mfpSaveFileParamH> mfpSaveJob::mMakeSaveFileParamForFile(
    Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath, const Str255& saveName,
    SaveFileKind fileKind, bool searchablePDF, std::int32_t pdfRegCode, std::int32_t* numOfSaveTarget,
    QString* destDirRef, std::int32_t mailSendFileSizeChange, std::int32_t mailSendFileSize, std::int32_t mailApplKind,
    const std::vector<qint64>* pageOrder)
{
    *numOfSaveTarget = 0;
    QString folder;
    if (!beginBuild(list, checkedEntry, destDirPath, &folder, destDirRef))
        return nullptr;

    // Sized by the caller's count before the pictures are tested, so records at the end may stay
    // unfilled: 5 entries with 3 usable pictures give a block of 5 and a numOfSaveTarget of 3.
    auto block = std::make_unique<mfpSaveFileParamH>(std::size_t(checkedEntry));
    const std::span<mfpSaveFileParam> records = block->lock();
    list->hLock();
    std::size_t made = 0;
    // The block holds checkedEntry records: a page order naming more pictures
    // than that stops at the block's end.
    for (const qint64 index : pictureOrder(*list, pageOrder)) {
        if (made >= records.size())
            break;
        const PicData* picture = pictureAt(list, index);
        if (!usable(picture))
            continue;
        // The counter moves only for a usable picture, which keeps the filled records together at
        // the front.
        mfpSaveFileParam& record = records[made++];
        fillRecord(record, index, {forSendMail, fileKind, &saveName, destDirPath, searchablePDF, pdfRegCode,
                                   mailSendFileSizeChange, mailSendFileSize, mailApplKind});
        if (mediaMode() == MediaMode::MemoryCard) {
            record.memCardFileName = picture->name;
            // A card picture whose file is gone still gets a record and is counted, but without
            // source and destination references.
            if (QFileInfo::exists(picture->path)) {
                record.srcFileRef = picture->path;
                record.destDirRef = folder;
            }
        }
    }
    // The loop is left only by its end or by break, so each hLock meets its hUnlock.
    list->hUnlock();
    block->unlock();
    if (made == 0)
        return nullptr;
    *numOfSaveTarget = std::int32_t(made);
    return block;
}

std::unique_ptr<mfpSaveFileParamH> mfpSaveJob::mMakeSaveFileParamForMultiPDF(
    Rosterkeep* list, bool forSendMail, std::int32_t checkedEntry, const QString& destDirPath, const Str255& saveName,
    bool searchablePDF, std::int32_t pdfRegCode, std::int32_t* numOfPages, std::int32_t* numOfSaveTarget,
    QString* destDirRef, std::int32_t mailSendFileSizeChange, std::int32_t mailSendFileSize, std::int32_t mailApplKind,
    const std::vector<qint64>* pageOrder)
{
    *numOfPages = 0;
    *numOfSaveTarget = 0;
    QString folder;
    if (!beginBuild(list, checkedEntry, destDirPath, &folder, destDirRef))
        return nullptr;

    auto block = std::make_unique<mfpSaveFileParamH>(std::size_t(checkedEntry));
    mfpSaveFileParam& record = block->lock()[0];
    // The one record stands for all pages; its index is 0.
    fillRecord(record, 0, {forSendMail, SaveFileKind::MultiPdf, &saveName, destDirPath, searchablePDF, pdfRegCode,
                           mailSendFileSizeChange, mailSendFileSize, mailApplKind});
    list->hLock();
    for (const qint64 index : pictureOrder(*list, pageOrder)) {
        // The limit counts pages kept, not pictures visited, so a skipped picture takes no place.
        if (record.pageList.size() >= std::size_t(checkedEntry))
            break;
        const PicData* picture = pictureAt(list, index);
        if (!usable(picture) || !QFileInfo::exists(picture->path))
            continue;
        record.pageList.push_back({index, QUrl::fromLocalFile(picture->path)});
    }
    list->hUnlock();
    // Counted after the walk: 4 checked pictures with one file missing give 3 pages.
    record.numOfPages = std::int32_t(record.pageList.size());
    block->unlock();
    if (record.numOfPages == 0)
        return nullptr;
    *numOfPages = record.numOfPages;
    *numOfSaveTarget = 1;
    return block;
}
