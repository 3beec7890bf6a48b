// The storage cache of CIntakery: entries of a folder, a card or a list.

#include "CIntakery.h"

#include "CardVolumes_p.h"
#include "FileOps.h"
#include "VolumeMonitor.h"
#include "ExifReader_p.h"
#include "ImageFacts_p.h"
#include "IntakeryLog_p.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Deeper trees than a card's DCIM folders or the dated save folders are
// not walked; nor are more files than an entry number can count.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxEntries = std::numeric_limits<std::int32_t>::max();
// Exif sits in the first segments of a JPEG and near the start of a TIFF.
constexpr qint64 kDateHeadBytes = 128 << 10;

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(FileOps::nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isPicture(const QString& path)
{
    return detectFileType(path) != 0;
}

// Which of `files` are pictures. Telling a file's kind means opening and
// reading it, which on a cold folder waits for the disk: the files are
// shared out to a few threads, each taking the next one not yet taken.
std::vector<char> picturesAmong(const QStringList& files)
{
    std::vector<char> pictures(std::size_t(files.size()), 0);
    constexpr qsizetype kFilesPerThread = 64;
    const int threads = int(std::clamp<qsizetype>(files.size() / kFilesPerThread, 1,
        std::max(2, int(std::thread::hardware_concurrency()))));
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++)
            pictures[std::size_t(i)] = isPicture(files[i]) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return pictures;
}

// A folder's own picture files by name, then each sub-folder likewise.
// Hidden entries and linked folders (which could loop) are skipped. Names
// keep their bytes, so a file named in another encoding is listed and opens.
template <typename Entries> void collect(const QString& folder, bool recursive, int depth, Entries* found)
{
    QStringList files;
    QStringList folders;
    if (!FileOps::listFolder(folder, &files, recursive && depth < kMaxDepth ? &folders : nullptr))
        return;
    const std::vector<char> pictures = picturesAmong(files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (found->size() >= kMaxEntries)
            return;
        if (pictures[std::size_t(i)])
            found->push_back({ files[i] });
    }
    for (const QString& sub : folders)
        collect(sub, true, depth + 1, found);
}

} // namespace

qsizetype CIntakery::indexOf(std::int32_t entry) const
{
    if (entry < 1 || std::size_t(entry) > entries.size())
        return -1;
    return entry - 1;
}

void CIntakery::setEntries(std::vector<Entry> found, const QString& root, bool cardVolume)
{
    std::scoped_lock lock(mutex);
    entries = std::move(found);
    rootFolder = root;
    rootIsCardVolume = cardVolume;
}

std::int32_t CIntakery::CardInit(const QUrl& folderURL, std::int32_t, std::int32_t productID, std::int32_t,
    std::int32_t scope, QUrl* outVolumeURL, const QUrl*, std::int32_t)
{
    QString root;
    if (folderURL.isEmpty()) {
        root = CardVolumes::volumeForProduct(productID);
        if (root.isEmpty()) {
            setEntries({}, QString());
            return -1;
        }
        if (outVolumeURL)
            *outVolumeURL = QUrl::fromLocalFile(root);
        scope = kScopeCard;
    } else if (folderURL.isLocalFile()) {
        root = folderURL.toLocalFile();
    }
    std::vector<Entry> found;
    if (!root.isEmpty())
        collect(root, scope != kScopeFolder, 0, &found);
    const auto count = std::int32_t(found.size());
    setEntries(std::move(found), root, folderURL.isEmpty());
    return count;
}

std::int32_t CIntakery::initFromPaths(const QStringList& paths)
{
    std::vector<Entry> found;
    for (const QString& path : paths) {
        if (found.size() < kMaxEntries && isPicture(path))
            found.push_back({ path });
    }
    const auto count = std::int32_t(found.size());
    setEntries(std::move(found), QString());
    return count;
}

std::int16_t CIntakery::pollCard() const
{
    std::scoped_lock lock(mutex);
    // A card's mount point can stay behind as an empty folder (under /mnt),
    // so a card counts as gone once its volume is no longer mounted.
    if (!rootFolder.isEmpty()
        && (rootIsCardVolume ? !VolumeMonitor::isRemovableVolumeMounted(rootFolder) : !isFolder(rootFolder)))
        return -1;
    return std::int16_t(std::min<std::size_t>(entries.size(), std::numeric_limits<std::int16_t>::max()));
}

std::int32_t CIntakery::entryCount() const
{
    std::scoped_lock lock(mutex);
    return std::int32_t(entries.size());
}

StatusCode CIntakery::GetFileURLAt(QUrl* outURL, std::int32_t entry, const void*, std::int32_t) const
{
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index < 0)
        return kParamErr;
    *outURL = QUrl::fromLocalFile(entries[index].path);
    return kNoErr;
}

StatusCode CIntakery::GetFilePathAt(QString* outPath, std::int32_t bufferSize, std::int32_t entry) const
{
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index < 0)
        return kParamErr;
    const QString& path = entries[index].path;
    if (FileOps::nativePath(path).size() + 1 > bufferSize)
        return kBadNameErr;
    *outPath = path;
    return kNoErr;
}

StatusCode CIntakery::GetFileNameAt(std::int32_t entry, Str255* outName) const
{
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index < 0)
        return kParamErr;
    return outName->assign(QFileInfo(entries[index].path).fileName()) ? kNoErr : kBadNameErr;
}

StatusCode CIntakery::GetFileDateAt(std::int32_t entry, DateTimeRec* outDate) const
{
    QString path;
    {
        std::scoped_lock lock(mutex);
        const qsizetype index = indexOf(entry);
        if (index < 0)
            return kParamErr;
        if (entries[index].dateKnown) {
            *outDate = entries[index].date;
            return kNoErr;
        }
        path = entries[index].path;
    }
    // Read outside the lock: Exif parsing may take a while on a slow card.
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return kFnfErr;
    // Only the two date tags are looked for, in the head of the file already open.
    QDateTime date = exifShootingDate(file.read(kDateHeadBytes));
    if (!date.isValid()) {
        const struct timespec& modified = file.info().st_mtim;
        date = QDateTime::fromMSecsSinceEpoch(qint64(modified.tv_sec) * 1000 + modified.tv_nsec / 1'000'000);
    }
    const DateTimeRec record = dateTimeRecFromDateTime(date);
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index >= 0 && entries[index].path == path) {
        entries[index].date = record;
        entries[index].dateKnown = true;
    }
    *outDate = record;
    return kNoErr;
}

StatusCode CIntakery::GetFileSizeAt(std::int32_t entry, qint64* outSize) const
{
    QUrl url;
    const StatusCode status = GetFileURLAt(&url, entry);
    if (status != kNoErr)
        return status;
    const FileOps::InputFile file(url.toLocalFile());
    if (!file.isOpen())
        return kFnfErr;
    *outSize = file.size();
    return kNoErr;
}

StatusCode CIntakery::GetImageBoundsAt(std::int32_t entry, QRect* outBounds) const
{
    QUrl url;
    const StatusCode status = GetFileURLAt(&url, entry);
    if (status != kNoErr)
        return status;
    qint64 size = 0;
    return GetFileInfoFromURL(url, outBounds, &size);
}

std::int32_t CIntakery::AddFilePath(const QString& path)
{
    if (!isPicture(path))
        return 0;
    std::scoped_lock lock(mutex);
    if (entries.size() >= kMaxEntries)
        return 0;
    entries.push_back({ path });
    return std::int32_t(entries.size());
}

StatusCode CIntakery::SetFilePathAt(const QString& newPath, std::int32_t entry)
{
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index < 0)
        return kParamErr;
    entries[index] = { newPath };
    return kNoErr;
}
