// The storage cache of CIntakery: entries of a folder, a card or a list.

#include "CIntakery.h"

#include "CardVolumes_p.h"
#include "FileOps.h"
#include "VolumeMonitor.h"
#include "ExifReader_p.h"
#include "ImageFacts_p.h"
#include "ImageFormat_p.h"
#include "IntakeryLog_p.h"
#include "JpegMarkerWalker_p.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <time.h>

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

// The bytes at the start of a file the date is read from. A JPEG's Exif block
// sits in its first segments, usually within a few KB: the head grows only
// until the walk of its segments finds that block or ends, so listing a
// large folder does not copy 128 KB of every file. The date read from the
// shorter head is the one the whole kDateHeadBytes would give: the walk
// takes the same segments up to the block, and a walk that ended inside the
// data ends there in any longer data too. Other files get kDateHeadBytes.
QByteArray dateHead(const FileOps::InputFile& file)
{
    constexpr qint64 kFirstBytes = 4 << 10;
    QByteArray head = file.read(std::min(kFirstBytes, kDateHeadBytes));
    static constexpr char kExif[] = { 'E', 'x', 'i', 'f', '\0', '\0' };
    while (head.size() < kDateHeadBytes) {
        JpegMarkerWalker walker(head);
        if (!walker.isJpeg())
            return head.size() < kFirstBytes ? head : file.read(kDateHeadBytes);
        JpegSegment segment;
        bool exif = false;
        while (!exif && walker.next(&segment))
            exif = segment.marker == 0xE1 && segment.payload.size() > 6
                && segment.payload.startsWith(QByteArrayView(kExif, 6));
        if (exif || !walker.truncated())
            return head;
        // Cut short: the file ends here, or the segment read next is longer.
        const qint64 want = std::min(kDateHeadBytes, std::max<qint64>(walker.wantedSize(), 2 * head.size()));
        const QByteArray more = file.read(want - head.size(), head.size());
        if (more.isEmpty())
            return head;
        head += more;
    }
    return head;
}

// A file's date and its seconds (CIntakery::GetFileSecondsAt).
struct FileDate {
    DateTimeRec date;
    std::optional<qint64> seconds;
};

std::optional<qint64> secondsOf(const DateTimeRec& date)
{
    const QDateTime when = dateTimeFromDateTimeRec(date);
    return when.isValid() ? std::optional<qint64>(when.toSecsSinceEpoch()) : std::nullopt;
}

// The instant a local date and time names, found with the system's
// local-time rules as last loaded (localtime_r) rather than by mktime, which
// looks at the time zone file again on every call: most of dating a large
// folder. Only a time whose offset from UTC is the same every six hours
// over two days either side is answered, so that it names exactly one
// instant (another instant with the same fields would lie within a day of
// it, across a change of offset); nullopt near a clock change, where the
// caller converts as QDateTime does.
std::optional<qint64> steadyLocalSeconds(QDate date, QTime time)
{
    constexpr qint64 kDay = 86400;
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    const qint64 naive = (date.toJulianDay() - kUnixEpochJulianDay) * kDay + time.msecsSinceStartOfDay() / 1000;
    const auto offsetAt = [](qint64 seconds, struct tm* local) -> std::optional<long> {
        const time_t at = time_t(seconds);
        if (!::localtime_r(&at, local))
            return std::nullopt;
        return local->tm_gmtoff;
    };
    struct tm local {};
    const std::optional<long> offset = offsetAt(naive, &local);
    if (!offset)
        return std::nullopt;
    const qint64 instant = naive - *offset;
    if (offsetAt(instant, &local) != offset || local.tm_year + 1900 != date.year() || local.tm_mon + 1 != date.month()
        || local.tm_mday != date.day() || local.tm_hour != time.hour() || local.tm_min != time.minute()
        || local.tm_sec != time.second())
        return std::nullopt;
    for (int quarter = -8; quarter <= 8; ++quarter) {
        struct tm other {};
        if (quarter != 0 && offsetAt(instant + quarter * kDay / 4, &other) != offset)
            return std::nullopt;
    }
    return instant;
}

// A file's date from the QDateTime it was made.
FileDate datedFrom(const QDateTime& date)
{
    FileDate dated { dateTimeRecFromDateTime(date), std::nullopt };
    // A local time made from the record's own fields has the record's
    // seconds: no second round of conversions for it.
    const DateTimeRec& r = dated.date;
    if (date.timeSpec() == Qt::LocalTime && date.date() == QDate(r.year, r.month, r.day)
        && date.time() == QTime(r.hour, r.minute, r.second))
        dated.seconds = date.toSecsSinceEpoch();
    else
        dated.seconds = secondsOf(dated.date);
    return dated;
}

// The Exif shooting date of a file already open, else its modification date.
// The first date tag that names a valid local time is taken, as
// exifShootingDate takes it; one far from a clock change is converted
// without mktime. Callers load the time zone rules afresh (tzset) before a
// run of these.
FileDate dateOfOpenedFile(const FileOps::InputFile& file)
{
    // Only the two date tags are looked for, in the head of the file.
    const ExifShootingTimes exif = exifShootingTimes(dateHead(file));
    for (int i = 0; i < exif.count; ++i) {
        const ExifDateFields& at = exif.times[i];
        if (const std::optional<qint64> seconds = steadyLocalSeconds(at.date, at.time))
            return { dateTimeRecFromFields(at.date, at.time), seconds };
        const QDateTime date(at.date, at.time);
        if (date.isValid())
            return datedFrom(date);
    }
    const struct timespec& modified = file.info().st_mtim;
    return datedFrom(QDateTime::fromMSecsSinceEpoch(qint64(modified.tv_sec) * 1000 + modified.tv_nsec / 1'000'000));
}

// What one open of a file tells: whether it is a picture and, when asked,
// its date.
struct ToldFile {
    bool picture = false;
    bool dated = false;
    FileDate date;
};

ToldFile tellFile(const QString& path, bool withDate)
{
    ToldFile told;
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return told;
    told.picture = detectOpenedFileType(file) != 0;
    if (told.picture && withDate) {
        told.date = dateOfOpenedFile(file);
        told.dated = true;
    }
    return told;
}

// Tells files[begin, end). Telling a file's kind means opening and reading
// it, which on a cold folder waits for the disk: the files are shared out to
// a few threads, each taking the next one not yet taken.
std::vector<ToldFile> tellFiles(const QStringList& files, qsizetype begin, qsizetype end, bool withDates)
{
    if (withDates)
        ::tzset();
    std::vector<ToldFile> told(std::size_t(end - begin));
    constexpr qsizetype kFilesPerThread = 16;
    const int threads = int(std::clamp<qsizetype>((end - begin) / kFilesPerThread, 1,
        std::max(2, int(std::thread::hardware_concurrency()))));
    std::atomic<qsizetype> next = begin;
    const auto work = [&] {
        for (qsizetype i = next++; i < end; i = next++)
            told[std::size_t(i - begin)] = tellFile(files[i], withDates);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return told;
}

// A folder's own files by name, then each sub-folder likewise: the order of
// the entries. Hidden entries and linked folders (which could loop) are
// skipped. Names keep their bytes, so a file named in another encoding is
// listed and opens.
void gatherFiles(const QString& folder, bool recursive, int depth, QStringList* files)
{
    QStringList own;
    QStringList folders;
    if (!FileOps::listFolder(folder, &own, recursive && depth < kMaxDepth ? &folders : nullptr))
        return;
    files->append(own);
    for (const QString& sub : folders)
        gatherFiles(sub, true, depth + 1, files);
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
    return listRoot(root, folderURL.isEmpty(), scope, false, std::numeric_limits<std::int32_t>::max(), {});
}

std::int32_t CIntakery::ListFolder(const QUrl& folderURL, std::int32_t scope, bool readDates, std::int32_t firstBatch,
    const std::function<bool(std::int32_t, bool)>& progress)
{
    const QString root = folderURL.isLocalFile() ? folderURL.toLocalFile() : QString();
    return listRoot(root, false, scope, readDates, firstBatch, progress);
}

std::int32_t CIntakery::listRoot(const QString& root, bool cardVolume, std::int32_t scope, bool readDates,
    std::int32_t firstBatch, const std::function<bool(std::int32_t, bool)>& progress)
{
    // Without progress the entries change at once when the walk is done, as
    // threads reading the cache meanwhile expect; with it they grow batch by
    // batch.
    if (progress)
        setEntries({}, root, cardVolume);
    QStringList files;
    if (!root.isEmpty())
        gatherFiles(root, scope != kScopeFolder, 0, &files);
    qsizetype batch = std::max<std::int32_t>(firstBatch, 1);
    std::vector<Entry> found;
    for (qsizetype begin = 0; begin < files.size() && found.size() < kMaxEntries;) {
        const qsizetype end = begin + std::min(batch, files.size() - begin);
        const std::vector<ToldFile> told = tellFiles(files, begin, end, readDates);
        const std::size_t before = found.size();
        for (std::size_t i = 0; i < told.size() && found.size() < kMaxEntries; ++i) {
            if (told[i].picture)
                found.push_back({ files[begin + qsizetype(i)], told[i].dated, told[i].date.date, told[i].dated,
                    told[i].date.seconds });
        }
        begin = end;
        batch = batch > files.size() / 4 ? files.size() : batch * 4;
        if (!progress)
            continue;
        {
            std::scoped_lock lock(mutex);
            entries.insert(entries.end(), found.begin() + qsizetype(before), found.end());
        }
        if (!progress(std::int32_t(found.size()), begin < files.size() && found.size() < kMaxEntries))
            break;
    }
    const auto count = std::int32_t(found.size());
    if (!progress)
        setEntries(std::move(found), root, cardVolume);
    return count;
}

std::unique_ptr<CIntakery> CIntakery::CopyFirst(std::int32_t count) const
{
    auto copy = std::make_unique<CIntakery>();
    std::scoped_lock lock(mutex);
    const std::size_t taken = std::min<std::size_t>(std::size_t(std::max(count, 0)), entries.size());
    copy->entries.assign(entries.begin(), entries.begin() + qsizetype(taken));
    copy->rootFolder = rootFolder;
    copy->rootIsCardVolume = rootIsCardVolume;
    return copy;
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
    // The part after the last slash, as QFileInfo names it, without making one.
    const QString& path = entries[index].path;
    return outName->assign(path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1)) ? kNoErr : kBadNameErr;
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
    ::tzset();
    const FileDate dated = dateOfOpenedFile(file);
    std::scoped_lock lock(mutex);
    const qsizetype index = indexOf(entry);
    if (index >= 0 && entries[index].path == path) {
        entries[index].date = dated.date;
        entries[index].dateKnown = true;
        entries[index].seconds = dated.seconds;
        entries[index].secondsKnown = true;
    }
    *outDate = dated.date;
    return kNoErr;
}

StatusCode CIntakery::GetFileSecondsAt(std::int32_t entry, std::optional<qint64>* outSeconds) const
{
    {
        std::scoped_lock lock(mutex);
        const qsizetype index = indexOf(entry);
        if (index < 0)
            return kParamErr;
        if (entries[index].secondsKnown) {
            *outSeconds = entries[index].seconds;
            return kNoErr;
        }
    }
    DateTimeRec date;
    const StatusCode status = GetFileDateAt(entry, &date);
    if (status != kNoErr)
        return status;
    *outSeconds = secondsOf(date);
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

std::vector<std::optional<DateTimeRec>> CIntakery::TellPictures(const QStringList& paths)
{
    const std::vector<ToldFile> told = tellFiles(paths, 0, paths.size(), true);
    std::vector<std::optional<DateTimeRec>> dates(told.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        if (told[i].picture)
            dates[i] = told[i].date.date;
    }
    return dates;
}

std::int32_t CIntakery::AddToldPicture(const QString& path, const DateTimeRec& date)
{
    std::scoped_lock lock(mutex);
    if (entries.size() >= kMaxEntries)
        return 0;
    entries.push_back({ path, true, date });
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
