/*
 * Runs one session of the image-fix window, which lives in a library loaded at run time.
 * mendpixAction restores the window position, collects the pictures into a cache numbered from 0
 * and starts the window, which then calls back for names, pixels, EXIF data and saves until
 * endMendpix empties the cache and posts the close notification. One mutex guards the cache, the
 * window rectangle and the error text. It is held only for short reads and writes: decoding,
 * saving and work on the main thread run without it, since waiting for the main thread with the
 * mutex held could deadlock. Methods that unlock for such work must look at the cache again
 * afterwards.
 */
#include "MendpixControler.h"

#include "CIntakery.h"
#include "CoreAccess.h"
#include "DecodeBudget.h"
#include "ImageExt.h"
#include "MFPPCInfoManager.h"
#include "MXCallBackFunction.h"
#include "MainThread.h"
#include "MendpixEngine.h"
#include "NotificationCenter.h"
#include "PicData.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "SaveExecutor.h"
#include "SelectedImageList.h"
#include "SharedSlot.h"
#include "mfpAlert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constinit SharedSlot<MendpixControler> sharedMendpixControlerSlot;
Q_LOGGING_CATEGORY(lcMendpix, "tessaro.pdfedit.mendpix")

ImageProcessStartUpProc gStartUpForTest = nullptr;

// The window's start function from Tessaro.app/lib/libMendpix.so; null when
// the library or its symbol is missing (told once per attempt).
ImageProcessStartUpProc loadStartUp()
{
    // A start function set by a test takes the place of the library, which is then not opened at
    // all.
    if (gStartUpForTest)
        return gStartUpForTest;
    // Kept for the life of the process, so the library is opened and the engine registered once.
    // After a failed open it stays null, and the next attempt tries again.
    static void* handle = nullptr;
    if (!handle) {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libMendpix.so");
        // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here
        // and not in the middle of a run. RTLD_LOCAL keeps its symbols out of the lookup of
        // libraries loaded later.
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcMendpix) << "image-fix window not loaded:" << dlerror();
            return nullptr;
        }
        // Before any window opens, so every window corrects with our engine.
        registerMendpixEngine(handle);
    }
    auto* startUp = reinterpret_cast<ImageProcessStartUpProc>(dlsym(handle, "ImageProcessStartUp"));
    if (!startUp)
        qCWarning(lcMendpix) << "image-fix window has no start function";
    return startUp;
}

// The process's file-creation mask, read without changing it.
mode_t creationMask()
{
    // umask() can report the mask only by setting a new one, which for a moment would affect files
    // made by other threads; hence the look into /proc. The value is read once and kept.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                // The line reads like "Umask:", a tab and "0022". The part after the sixth
                // character is trimmed and read as octal, giving 022, the same value as the
                // fallback below.
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

// Callers pass lambdas that capture locals by reference and read the results on the next line, so
// this must not return before fn has run.
void onMain(const std::function<void()>& fn)
{
    MainThread::postAndWait(fn);
}

} // namespace

MendpixControler& MendpixControler::sharedMendpixControler()
{
    return sharedMendpixControlerSlot.get();
}

void MendpixControler::setSharedForTest(std::unique_ptr<MendpixControler> controller)
{
    sharedMendpixControlerSlot.set(std::move(controller));
}

void MendpixControler::setStartUpForTest(ImageProcessStartUpProc startUp)
{
    gStartUpForTest = startUp;
}

MendpixControler::MendpixControler() = default;

MendpixControler::~MendpixControler()
{
    // Blocks that the window has not given back are freed with the cache.
    std::scoped_lock lock(mutex);
    clearCache();
}

// Starting and ending

bool MendpixControler::mendpixAction(bool task)
{
    const MXAPI_FUNCLIST* functions = MXCallBackFunction::createFuncList();
    // Set before the start, so isColorCorrectProcessed() already answers true while the window
    // comes up.
    runActive = true;
    // The keys must match those written by saveWindowPosition. With nothing stored, _windowRect
    // keeps the value it has.
    const QVariantMap stored = PreferenceManager::sharedManager().prefObjectForKey(QString::fromLatin1(kMendpixWindowPos)).toMap();
    if (!stored.isEmpty()) {
        std::scoped_lock lock(mutex);
        _windowRect = QRectF(stored.value(QStringLiteral("x")).toFloat(), stored.value(QStringLiteral("y")).toFloat(),
            stored.value(QStringLiteral("Width")).toFloat(), stored.value(QStringLiteral("Height")).toFloat());
    }
    std::int32_t rectangle[4] {};
    {
        std::scoped_lock lock(mutex);
        // The window takes whole numbers, so fractions are cut off: 10.7 becomes 10.
        rectangle[0] = std::int32_t(_windowRect.x());
        rectangle[1] = std::int32_t(_windowRect.y());
        rectangle[2] = std::int32_t(_windowRect.width());
        rectangle[3] = std::int32_t(_windowRect.height());
    }
    // The cache has to be filled before the start, because the window's callbacks answer from it.
    createPathCacheAtSelectImage(task);
    const ImageProcessStartUpProc startUp = loadStartUp();
    const std::int32_t result = startUp ? startUp(this, rectangle, functions, 0) : kMXResultFailed;
    if (result != kMXResultOK) {
        if (startUp)
            qCWarning(lcMendpix) << "image-fix window refused to start:" << result;
        // Without a window nothing would ever end the run: end it here, so
        // clicks and the menu come back.
        mfp_Alert_StdOkAlert_ResStr(AlertType(0), QStringLiteral("IDS_MENDPIX_MSG_1"), QString(), nullptr, nullptr);
        // The window may already have ended the run through its callback before it reported
        // failure. The test keeps the close notification from being posted twice.
        if (runActive)
            endMendpix();
        return false;
    }
    return true;
}

void MendpixControler::endMendpix()
{
    {
        std::scoped_lock lock(mutex);
        clearCache();
        haveList = false;
        listCount = 0;
    }
    // Cleared before the notification goes out, so an observer that asks isColorCorrectProcessed()
    // sees the run as over. The notification itself waits until the mutex is free, as observers
    // may call back into this object.
    runActive = false;
    onMain([this] {
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kMFPMendpixClose), this, { { QStringLiteral("test"), QStringLiteral("NO") } });
    });
}

// Tells whether a run is on: true from mendpixAction until endMendpix, whatever has been corrected
// in between.
bool MendpixControler::isColorCorrectProcessed() const
{
    return runActive;
}

// The run's pictures

void MendpixControler::createPathCacheAtSelectImage(bool task)
{
    // Gathered in a local list on the main thread and moved into the cache afterwards, so the
    // mutex is not held while the roster is read.
    std::vector<std::pair<QString, std::int32_t>> pictures;
    bool list = false;
    onMain([&] {
        Rosterkeep* roster = Rosterkeep::currentRosterkeep();
        list = roster != nullptr;
        CoreAccess& core = CoreAccess::current();
        const SelectedImageList& selected = SelectedImageList::current();
        // Without task, a highlighted picture is taken alone and the roster's selection is not
        // looked at. The return leaves only the lambda; the cache is still filled below.
        if (!task) {
            const QString highlighted = selected.selectedImagePath();
            if (!highlighted.isEmpty()) {
                pictures.push_back({ highlighted, std::int32_t(selected.indexAtPath(highlighted)) });
                // Counts as a list even when there is no roster, since numberOfFiles would
                // otherwise report 0.
                list = true;
                return;
            }
        }
        if (!roster || !roster->getPicDataH())
            return;
        const auto records = roster->getPicDataH()->lock();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const PicData& record = records[i];
            // With task the ticked records are taken, without it the selected ones.
            const bool wanted = task ? record.checked : record.selected;
            if (!wanted)
                continue;
            const QUrl url = record.url.isEmpty() ? QUrl::fromLocalFile(record.path) : record.url;
            // Only the ticked records are tested for whether they can be corrected; a selected one
            // goes in untested.
            if (task && !core.isColorCorrectAvailableByPicData(url))
                continue;
            // The position is that in the whole roster, not among the pictures taken. If records 1
            // and 4 are wanted, run index 0 keeps position 1 and run index 1 keeps position 4.
            pictures.push_back({ url.toLocalFile(), std::int32_t(i) });
        }
        roster->getPicDataH()->unlock();
    });
    std::scoped_lock lock(mutex);
    // Frees whatever an earlier run left before the numbering starts again at 0.
    clearCache();
    haveList = list;
    std::int32_t index = 0;
    for (const auto& [path, position] : pictures) {
        Entry& entry = cache[index++];
        entry.path = path;
        entry.fileListIndex = position;
    }
    // Kept apart from the cache's size because entryAt can add entries; resolvePath uses it as the
    // upper bound.
    listCount = index;
}

std::int32_t MendpixControler::numberOfFiles()
{
    std::scoped_lock lock(mutex);
    return haveList ? std::int32_t(cache.size()) : 0;
}

// The caller must hold the mutex. An empty string means that the index has no picture in this run,
// and callers take it as a failure.
QString MendpixControler::resolvePath(std::int32_t index)
{
    // Only the run's own pictures: an index past them names no list record.
    if (index < 0 || !haveList || index >= listCount)
        return {};
    const auto found = cache.find(index);
    return found == cache.end() ? QString() : found->second.path;
}

QString MendpixControler::imagePathAtIndex(std::int32_t index)
{
    std::scoped_lock lock(mutex);
    return resolvePath(index);
}

QString MendpixControler::cachedPathAt(std::int32_t index)
{
    return imagePathAtIndex(index);
}

// Answers the picture's roster position, or -1 when the index has no entry.
std::int32_t MendpixControler::cachedFileListIndexAt(std::int32_t index)
{
    std::scoped_lock lock(mutex);
    const auto found = cache.find(index);
    return found == cache.end() ? -1 : found->second.fileListIndex;
}

// Looks up the path under the mutex, decodes without it, then locks again to store the result.
// Other callbacks can so go on during a slow decode, at the price that two calls may decode the
// same picture.
QImage MendpixControler::imageAtIndex(std::int32_t index, QSize required)
{
    QString path;
    {
        std::scoped_lock lock(mutex);
        path = resolvePath(index);
        if (path.isEmpty())
            return {};
    }
    // Without a usable request the whole picture is wanted, so the file's own shown size is taken.
    if (required.width() <= 0 || required.height() <= 0)
        required = ImageExt::shownPixelSize(path, nullptr);
    {
        std::scoped_lock lock(mutex);
        const QImage& cached = entryAt(index).image;
        // A cached picture will do if it is at least as large on both sides, and it is returned as
        // it is: a cached 4000 x 3000 answers a request for 800 x 600 at full size. The returned
        // QImage shares its pixels with the cache.
        if (!cached.isNull() && cached.width() >= required.width() && cached.height() >= required.height())
            return cached;
    }
    // The importer bounds each side by a 16-bit value: both sides of the
    // request are held to 1..32767 (a request of the file's own size would
    // otherwise come back bounded by its shorter side, or wrap negative).
    const auto clampSide = [](int side) { return std::int16_t(std::clamp(side, 1, 32767)); };
    CIntakery importer;
    // The window takes R, G, B bytes: decoded as such, a hand-out is one copy.
    importer.setPhotoFormat(QImage::Format_RGB888);
    // Copies are written with orientation 1, so the window gets the photo
    // upright, as the viewer shows it: a camera photo keeps its look.
    importer.setPhotoOrientation(CIntakery::PhotoOrientation::Upright);
    if (importer.LoadPhotoURL(QUrl::fromLocalFile(path), clampSide(required.width()), clampSide(required.height()), 0,
            1, 1, 1, 1, 0)
        != kNoErr)
        return {};
    const QImage image = importer.image();
    if (image.isNull())
        return {};
    std::scoped_lock lock(mutex);
    Entry& entry = entryAt(index);
    // Another call may have stored a picture during the decode. It is replaced only if it is
    // smaller on one side, so the cache does not trade a large picture for a small one.
    if (entry.image.isNull() || entry.image.width() < image.width() || entry.image.height() < image.height())
        entry.image = image;
    return image;
}

// Lets go of both forms of the picture, the decoded QImage and the C blocks given to the window,
// but keeps the entry with its path so that it can be fetched again.
bool MendpixControler::releaseImageAtIndex(std::int32_t index)
{
    std::scoped_lock lock(mutex);
    const auto found = cache.find(index);
    if (found != cache.end()) {
        found->second.image = QImage();
        freeHandedOut(found->second);
    }
    return true;
}

// Takes over both blocks, which must come from the malloc family because free() ends them. A
// negative index has no entry to keep them in, so they are freed at once.
void MendpixControler::setCachedImageAddr(std::int32_t index, void* pixels, MXAPI_BMPINFOHEADER* header)
{
    std::scoped_lock lock(mutex);
    if (index < 0) {
        std::free(pixels);
        std::free(header);
        return;
    }
    Entry& entry = entryAt(index);
    // A second hand-out of the same picture before its release: the first
    // one's blocks are freed here rather than lost.
    freeHandedOut(entry);
    entry.imgAddr = pixels;
    entry.header = header;
}

// Reads the EXIF block on first request and lends out the entry's copy. Later calls get the same
// pointer until releaseExifHeaderAtIndex or the end of the run.
const QByteArray* MendpixControler::getExifHeaderAtIndex(std::int32_t index)
{
    QString path;
    {
        std::scoped_lock lock(mutex);
        path = resolvePath(index);
        if (path.isEmpty())
            return nullptr;
        if (const Entry& entry = entryAt(index); entry.app1)
            return entry.app1.get();
    }
    // The block as the reader found it: its size is its length, whatever a
    // length field inside it claims.
    // Its orientation reads 1, as the upright pixels handed out.
    QByteArray block = CIntakery::GetApp1Ptr(QUrl::fromLocalFile(path), CIntakery::PhotoOrientation::Upright);
    if (block.isEmpty())
        return nullptr;
    std::scoped_lock lock(mutex);
    Entry& entry = entryAt(index);
    // If another call stored a block while the file was being read, that one stays: its address
    // may already be in use by the window, and replacing it would free it.
    if (!entry.app1)
        entry.app1 = std::make_unique<QByteArray>(std::move(block));
    return entry.app1.get();
}

// False means that no block was held for the index, either because none was fetched or because it
// was released before.
bool MendpixControler::releaseExifHeaderAtIndex(std::int32_t index)
{
    std::scoped_lock lock(mutex);
    const auto found = cache.find(index);
    if (found == cache.end() || !found->second.app1)
        return false;
    found->second.app1.reset();
    return true;
}

QSize MendpixControler::sizeAtIndex(std::int32_t index, QPointF* resolution)
{
    QString path;
    {
        std::scoped_lock lock(mutex);
        path = resolvePath(index);
    }
    if (path.isEmpty())
        return {};
    QSizeF dpi;
    const QSize size = ImageExt::shownPixelSize(path, &dpi);
    // resolution is left untouched when the size could not be read, so callers need to set a
    // starting value.
    if (resolution && size.isValid())
        *resolution = QPointF(dpi.width(), dpi.height());
    return size;
}

// Saving

bool MendpixControler::convertDIBtoNSImage(const void* pixels, QImage* outImage, QSize srcSize,
    const MXAPI_BMPINFOHEADER& header, const MXAPI_IMAGEINFO& info)
{
    if (!pixels || !outImage || srcSize.width() <= 0 || srcSize.height() <= 0)
        return false;
    const int bitsPerSample = info.bitsPerSample;
    if ((bitsPerSample != 8 && bitsPerSample != 16) || header.bitsPerPixel != 3 * bitsPerSample)
        return false;
    // The row length follows from the image size: 15200 bytes over 50 rows give 304 per row,
    // enough for 100 pixels of 3 bytes with 4 bytes of padding.
    const qint64 bytesPerRow = qint64(header.imageSize) / srcSize.height();
    const qint64 bytesPerPixel = header.bitsPerPixel / 8;
    if (bytesPerRow < srcSize.width() * bytesPerPixel)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    // No pixels are copied on this branch. outImage refers to the caller's buffer, which must
    // outlive it and any QImage that shares its data.
    if (bitsPerSample == 8) {
        // The const constructor: writing to the picture would copy it first.
        const QImage image(bytes, srcSize.width(), srcSize.height(), bytesPerRow, QImage::Format_RGB888);
        if (image.isNull())
            return false;
        *outImage = image;
        return true;
    }
    // Qt's 64-bit format has four 16-bit parts per pixel where the window sends three, so these
    // pictures are rebuilt pixel by pixel and own their memory.
    QImage image(srcSize, QImage::Format_RGBX64);
    if (image.isNull())
        return false;
    for (int y = 0; y < srcSize.height(); ++y) {
        // Rows may start at odd addresses: the samples are copied out, not read in place.
        const std::uint8_t* row = bytes + y * bytesPerRow;
        auto* out = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < srcSize.width(); ++x) {
            std::uint16_t rgb[3];
            // A pixel is 6 bytes, so pixel 2 begins at byte 12 of the row. The samples are taken
            // in the machine's own byte order.
            std::memcpy(rgb, row + 6 * x, sizeof rgb);
            out[x] = QRgba64::fromRgba64(rgb[0], rgb[1], rgb[2], 0xffff);
        }
    }
    *outImage = image;
    return true;
}

void MendpixControler::setError(const QString& message)
{
    std::scoped_lock lock(mutex);
    _errMessage = message;
    // The UTF-8 form is kept beside the text because errMessageUtf8 lends out a pointer, which a
    // temporary conversion could not support.
    _errMessageUtf8 = message.toUtf8();
    _errType = 2;
}

QString MendpixControler::errMessage() const
{
    std::scoped_lock lock(mutex);
    return _errMessage;
}

// Null means that no message is stored. The pointer outlasts the lock but not the next change of
// the message.
const char* MendpixControler::errMessageUtf8() const
{
    std::scoped_lock lock(mutex);
    return _errMessage.isNull() ? nullptr : _errMessageUtf8.constData();
}

std::int32_t MendpixControler::saveImageToPath(
    const QString& basePath, const QImage& image, std::int32_t fileType, bool autoCorrect, std::int32_t index)
{
    // Any type other than TIFF is written as JPEG.
    const bool tiff = fileType == kMXFileTypeTIFF;
    const QString extension = tiff ? QStringLiteral("tif") : QStringLiteral("jpg");
    const QString folder = QFileInfo(basePath).absolutePath();
    onMain([tiff] { MFPPCInfoManager::cuntUPPCInfo(tiff ? QStringLiteral("FormatTIF") : QStringLiteral("FormatJPG"), 1); });

    // Named as every saved file is: written under a hidden temporary in the
    // folder (the move stays on one file system), then the first free
    // basePath[_NNNN].ext, only the same extension counting as taken. A saved
    // picture gets the modes any new file of the user gets.
    const QString source = cachedPathAt(index);
    // Records the export's own result apart from the status of the whole save, so that the two can
    // be compared after a failure.
    StatusCode exported = kNoErr;
    QString target;
    // With the common mask 022 the mode is 0666 & ~022 = 0644. target receives the path really
    // used, which may carry a number.
    const StatusCode status = SaveExecutor::writeNew(
        basePath + QLatin1Char('.') + extension, NameTaken::BySameExtension, 0666 & ~creationMask(),
        [&](const QString& temporary) {
            ImageExt::imageExportToPath(image, temporary,
                tiff ? ImageExt::ExportFileType::TIFF : ImageExt::ExportFileType::JPEG, autoCorrect, source, &exported);
            return exported;
        },
        &target);
    if (status == kNoErr) {
        updateFileList(index, target);
        return kMXResultOK;
    }
    qCWarning(lcMendpix) << "the corrected picture was not saved as" << basePath << ":" << status;
    // When the export itself reported the parameter error and the folder can be written, the
    // picture is to blame and not the disk.
    if (status == kParamErr && exported == kParamErr && QFileInfo(folder).isWritable()) {
        // The picture itself could not be written out: the window says so.
        std::scoped_lock lock(mutex);
        // clear() leaves a null string, so errMessageUtf8 answers null and the window does not get
        // the text of an earlier failure.
        _errMessage.clear();
        _errMessageUtf8.clear();
        return kMXResultExportFailed;
    }
    // A full disk, a folder that refuses it: the cause and the folder.
    QString message;
    // The text is made on the main thread, and setError, which takes the mutex, is called only
    // after that wait is over.
    onMain([&] { message = mfp_Alert_TextForWriteFile(status, folder); });
    setError(message);
    return kMXResultFailed;
}

// Brings the file list up to date after a save: the source's list item is cleared and its position
// noted, then the list is refreshed with the new file.
void MendpixControler::updateFileList(std::int32_t index, const QString& newFilePath)
{
    const QString source = cachedPathAt(index);
    onMain([&] {
        CoreAccess& core = CoreAccess::current();
        std::int32_t position = -1;
        core.clearListViewItemAction(source, &position);
        SelectedImageList& selected = SelectedImageList::current();
        // The drop destination is borrowed for the refresh: set to the source's position before it
        // and put back to -1 after it.
        selected.setDropDest(position, false);
        core.mRefreshAfterColorCorrection(newFilePath);
        selected.setDropDest(-1, true);
    });
}

void MendpixControler::saveWindowPosition(const QRectF& rectangle)
{
    {
        std::scoped_lock lock(mutex);
        _windowRect = rectangle;
    }
    // The rectangle is captured by value, and the preference is written after the mutex is
    // released. The keys are those that mendpixAction reads at the next start.
    onMain([rectangle] {
        PreferenceManager::sharedManager().setPrefObject(
            QVariantMap { { QStringLiteral("x"), float(rectangle.x()) }, { QStringLiteral("y"), float(rectangle.y()) },
                { QStringLiteral("Width"), float(rectangle.width()) },
                { QStringLiteral("Height"), float(rectangle.height()) } },
            QString::fromLatin1(kMendpixWindowPos));
    });
}

QRectF MendpixControler::windowRect() const
{
    std::scoped_lock lock(mutex);
    return _windowRect;
}

// The cache, under the mutex

MendpixControler::Entry& MendpixControler::entryAt(std::int32_t index)
{
    // The index operator adds an empty entry for an unknown index. Code that must not create one
    // uses find() instead. The caller holds the mutex.
    return cache[index];
}

void MendpixControler::freeHandedOut(Entry& entry)
{
    std::free(entry.imgAddr);
    std::free(entry.header);
    // Set to null so that a later release or clearCache passes null to free() and does not free
    // the blocks twice.
    entry.imgAddr = nullptr;
    entry.header = nullptr;
}

// The caller holds the mutex. The blocks are freed before the entries go, since the entries hold
// the addresses needed to free them.
void MendpixControler::clearCache()
{
    for (auto& [index, entry] : cache)
        freeHandedOut(entry);
    cache.clear();
}
