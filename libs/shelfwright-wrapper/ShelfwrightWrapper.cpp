// The wrapper's life cycle, its store and its modes; the operations are in
// ShelfwrightWrapper_items.cpp.

#include "ShelfwrightWrapper.h"

#include "IndexBus.h"
#include "IndexRecord_p.h"

#include "Bundle.h"
#include "FileOps.h"
#include "LocalizedString.h"
#include "MainThread.h"
#include "PlatformPaths.h"
#include "SharedSlot.h"
#include "Timer.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <vector>

Q_LOGGING_CATEGORY(lcIndexWrapper, "tessaro.index.wrapper")

namespace {

constinit SharedSlot<ShelfwrightWrapper> sharedShelfwrightWrapperSlot;

// The wrapper that owns the process-wide index library.
ShelfwrightWrapper* libraryOwner = nullptr;

struct PresetName {
    IndexCode code;
    const char* key;
};

// In the order of the library's preset table.
constexpr std::array<PresetName, 10> kPresetNames = {{
    {1000000, "IDS_CATEGORY_MSG_1"},
    {2000000, "IDS_CATEGORY_MSG_2"},
    {9000000, "IDS_CATEGORY_MSG_3"},
    {1010000, "IDS_CATEGORY_MSG_5"},
    {1090000, "IDS_CATEGORY_MSG_6"},
    {2010000, "IDS_CATEGORY_MSG_7"},
    {2020000, "IDS_CATEGORY_MSG_8"},
    {2030000, "IDS_CATEGORY_MSG_9"},
    {2040000, "IDS_CATEGORY_MSG_10"},
    {2090000, "IDS_CATEGORY_MSG_11"},
}};

// Tried in this order by loadIDXFile, which imports the first one whose file exists and ignores
// the rest.
constexpr const char* kLegacyStores[] = {"TESRX31", "TESRX30", "TESRX21", "TESRX20"};

// The reverse-domain prefix of the application's names.
constexpr char kMakerPrefix[] = "org.tessaro";

// Holds one library string for the length of a scope. Not copyable, as two holders would release
// the same reference.
struct OwnedString {
    explicit OwnedString(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        ref = IDXStringCreate(bytes.constData(), std::size_t(bytes.size()));
    }
    ~OwnedString() { IDXStringRelease(ref); }
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;
    IDXStringRef ref = nullptr;
};

// Calls a library function that takes a single name. The slot is a separate variable, so
// OwnedString releases the string it made whatever the function leaves in the slot; the string
// lives until the call has returned.
IDXRESULT withName(IDXRESULT (*function)(IDXSTR), const QString& name)
{
    OwnedString text(name);
    IDXStringRef slot = text.ref;
    return function(&slot);
}

// Needs a usable folder: an empty one would give a path in the root directory. Both callers return
// earlier when setUp got no folder.
QString storePath()
{
    return ShelfwrightWrapper::indexFileFolder() + QLatin1Char('/') + ShelfwrightWrapper::indexFileName();
}

} // namespace

ShelfwrightWrapper& ShelfwrightWrapper::sharedShelfwrightWrapper()
{
    return sharedShelfwrightWrapperSlot.get();
}

void ShelfwrightWrapper::setSharedForTest(std::unique_ptr<ShelfwrightWrapper> wrapper)
{
    sharedShelfwrightWrapperSlot.set(std::move(wrapper));
}

ShelfwrightWrapper::ShelfwrightWrapper()
{
    setUp();
}

ShelfwrightWrapper::~ShelfwrightWrapper()
{
    release();
}

QString ShelfwrightWrapper::indexFileFolder()
{
    // Only a folder of our own holds the store.
    const QString folder = PlatformPaths::configDir();
    // Empty when the folder cannot be made private; setUp turns that into kIDXFailed, and nothing
    // is loaded or written.
    return PlatformPaths::ensurePrivateDir(folder) ? folder : QString();
}

QString ShelfwrightWrapper::indexFileName()
{
    QString identifier = Bundle::mainBundle().bundleIdentifier();
    // The identifier loses its last character: "a.b.Name4" gives "a.b.Name.index.plist".
    // Identifiers that differ only in that character share one store.
    identifier.chop(1);
    return identifier + QStringLiteral(".index.plist");
}

QStringList ShelfwrightWrapper::transferIndexFileLists()
{
    QStringList names;
    // Gives names such as "org.tessaro.legacy.TESRX31.index.plist", looked for in the same folder
    // as the store.
    for (const char* version : kLegacyStores)
        names.append(QStringLiteral("%1.legacy.%2.index.plist").arg(QLatin1String(kMakerPrefix), QLatin1String(version)));
    return names;
}

void ShelfwrightWrapper::setUp()
{
    // The library is one per process, so the former owner writes its store and closes the library
    // before it is initialised again. That wrapper stays alive but no longer owns anything.
    if (libraryOwner)
        libraryOwner->release();
    libraryOwner = this;
    ownsLibrary = true;

    _loadErr = IDXInitialize();
    // Without the detection parameters the index itself is complete: only
    // classifying by content has to wait.
    if (_loadErr != kIDXNoErr && _loadErr != kIDXNoParameters) {
        // hasFolder is not set on this way out, so release closes the library without writing a
        // store.
        qCWarning(lcIndexWrapper) << "the index cannot be set up:" << _loadErr;
        return;
    }
    _isPushScanMode = false;
    _isSetUpedNotification = false;
    _isTmpReg = false;
    const QString folder = indexFileFolder();
    // The folder has to be known before the load below, which passes the library bare file names.
    _loadErr = folder.isEmpty() ? kIDXFailed : withName(IDXSetFilePath, folder);
    hasFolder = _loadErr == kIDXNoErr;
    setPresetIndexName();
    // Passes a folder error straight through, so _loadErr ends up telling of the folder or the
    // store, whichever failed first.
    _loadErr = loadIDXFile();
}

// Runs once per ownership; later calls, such as the destructor's after an explicit release, return
// at once. The order matters: timer and listener stop first so that neither calls into a closed
// library, then the store is written while the library still holds the index, and only then is it
// closed.
void ShelfwrightWrapper::release()
{
    if (!ownsLibrary)
        return;
    if (storeWriteTimer)
        storeWriteTimer->cancel();
    endNotification();
    // ownsLibrary must still be true here, as writeIDXFile refuses without it.
    if (hasFolder)
        writeIDXFile();
    IDXUninitialize();
    ownsLibrary = false;
    hasFolder = false;
    if (libraryOwner == this)
        libraryOwner = nullptr;
}

void ShelfwrightWrapper::releaseShelfwright()
{
    // The shared wrapper is dropped through the slot that holds it, so that the slot does not keep
    // a released one; any other wrapper just gives up the library. After the reset, no member may
    // be touched here.
    if (sharedShelfwrightWrapperSlot.peek() == this)
        sharedShelfwrightWrapperSlot.reset();
    else
        release();
}

// Builds parallel arrays in which entry i of names and codes belong together. nameSlots points
// into refs, and refs into strings owned by `names`, so all of them must live until the library
// call returns.
void ShelfwrightWrapper::setPresetIndexName()
{
    std::vector<std::unique_ptr<OwnedString>> names;
    std::array<IDXStringRef, kPresetNames.size()> refs {};
    std::array<IDXSTR, kPresetNames.size()> nameSlots {};
    std::array<std::int32_t, kPresetNames.size()> codes {};
    for (std::size_t i = 0; i < kPresetNames.size(); ++i) {
        const QString key = QLatin1String(kPresetNames[i].key);
        // A key without a translation still gets an entry, an empty one, so the names stay in step
        // with the codes. Held by pointer because OwnedString can be neither copied nor moved when
        // the vector grows.
        names.push_back(std::make_unique<OwnedString>(HasLocalizedString(key) ? LocalizedString(key) : QString()));
        refs[i] = names.back()->ref;
        nameSlots[i] = &refs[i];
        codes[i] = kPresetNames[i].code;
    }
    if (const IDXRESULT result = IDXSetPresetIndexName(nameSlots.data(), codes.data(), std::int32_t(codes.size())))
        qCWarning(lcIndexWrapper) << "preset names not all given:" << result;
}

// Takes the index from the store if there is one, else from the first legacy store found, else
// starts without. Legacy files are not looked at when a store exists, even one that fails to load.
std::int32_t ShelfwrightWrapper::loadIDXFile()
{
    if (_loadErr != kIDXNoErr)
        return _loadErr;
    const QString folder = indexFileFolder();
    const QString name = indexFileName();
    if (QFileInfo::exists(storePath())) {
        IDXRESULT result = withName(IDXLoadIndexFile, name);
        // Categories first, then pictures; a failure in either treats the whole store as not
        // loaded.
        if (result == kIDXNoErr)
            result = withName(IDXLoadImageFile, name);
        if (result != kIDXNoErr) {
            // Writing the partly loaded index would replace what the store
            // still holds: the store goes aside, untouched, first.
            const QString store = storePath();
            bool putAside = false;
            // Tries ".bad", then ".bad.1" up to ".bad.99". The rename never replaces a file, so
            // copies kept from earlier failures survive.
            for (int attempt = 0; attempt < 100 && !putAside; ++attempt) {
                const QString aside = store + QStringLiteral(".bad") + (attempt ? QStringLiteral(".%1").arg(attempt) : QString());
                putAside = FileOps::renameNoReplace(store, aside) == kNoErr;
                if (putAside)
                    qCWarning(lcIndexWrapper) << "the index store cannot be loaded (" << result << "); kept as" << aside;
            }
            if (!putAside) {
                qCWarning(lcIndexWrapper) << "the index store cannot be loaded (" << result
                                          << ") nor put aside; it will not be written";
                // Makes writeIDXFile refuse, so the unreadable store stays as it is.
                storeBlocked = true;
            }
        }
        // The error is returned even when the store was put aside; its path is then free, and the
        // next write creates a new store.
        return result;
    }
    for (const QString& legacy : transferIndexFileLists()) {
        const QString path = folder + QLatin1Char('/') + legacy;
        if (!QFileInfo::exists(path))
            continue;
        // A failed import ends the search; an older legacy store is not tried in its place.
        if (const IDXRESULT result = withName(IDXImportIndexFile, path))
            return result;
        if (const IDXRESULT result = withName(IDXImportImageFile, path))
            return result;
        qCInfo(lcIndexWrapper) << "imported the index store" << path;
        break;
    }
    // No store yet (3); it is first written at release.
    return withName(IDXLoadIndexFile, name);
}

// Merges and writes under the store's lock: load the pictures others filed, lay this session's
// filings over them, take out temporary pages, write, put the pages back, unlock. Laying over must
// follow the load, or the store's older filings would win. The temporary pages go back whether or
// not the write worked.
std::int32_t ShelfwrightWrapper::writeIDXFile()
{
    if (!ownsLibrary || !hasFolder || storeBlocked)
        return kIDXFailed;
    const QString name = indexFileName();
    // One step for every other instance: what they filed meanwhile comes in,
    // ours goes over it, both keys go out.
    if (const IDXRESULT locked = withName(IDXLockIndexFile, name)) {
        qCWarning(lcIndexWrapper) << "the index store is not written, it cannot be locked:" << locked;
        return locked;
    }
    if (QFileInfo::exists(storePath())) {
        // A store that cannot be read now is left alone by the writes below.
        withName(IDXLoadImageFile, name);
    }
    const std::map<QString, Filing> laid = reapplyPendingFilings();
    // Freshly scanned pages belong to this session only: a crash must not
    // leave them in the store.
    const auto aside = setTemporaryFilingsAside();
    // Both keys in one replacement of the store: one write and one sync.
    IDXRESULT written = withName(IDXWriteStoreFile, name);
    bool picturesWritten = written == kIDXNoErr;
    if (!picturesWritten) {
        // The pictures' key may still fit where both keys do not: the
        // filings go out without the categories rather than wait for them.
        const IDXRESULT categories = withName(IDXWriteIndexFile, name);
        const IDXRESULT pictures = withName(IDXWriteImageFile, name);
        picturesWritten = pictures == kIDXNoErr;
        // The categories' error is reported first; the pictures' result shows only when the
        // categories were written.
        written = categories != kIDXNoErr ? categories : pictures;
    }
    restoreTemporaryFilings(aside);
    IDXUnlockIndexFile();
    if (written != kIDXNoErr) {
        // Every caller goes on: the filings stay pending for the next write.
        qCWarning(lcIndexWrapper) << "the index store was not written:" << written;
    }
    // Depends on the pictures alone: when only the categories failed, the filings are in the store
    // and need no second write, although an error is returned.
    if (picturesWritten) {
        // A filing changed again meanwhile stays for the next write.
        const std::scoped_lock lock(pendingMutex);
        for (const auto& [path, filing] : laid) {
            const auto pending = pendingFilings.find(path);
            // If a picture was laid as 2010000 and refiled as 2020000 during the write, the two
            // differ and the newer filing stays pending.
            if (pending != pendingFilings.end() && pending->second == filing)
                pendingFilings.erase(pending);
        }
    }
    return written;
}

std::map<QString, ShelfwrightWrapper::Filing> ShelfwrightWrapper::reapplyPendingFilings()
{
    std::map<QString, Filing> laid;
    {
        const std::scoped_lock lock(pendingMutex);
        // Copied so that the mutex is not held during library calls; the copy is also what
        // writeIDXFile later compares with to see which filings are done.
        laid = pendingFilings;
    }
    for (const auto& [path, filing] : laid) {
        IndexRecord record(kIDXOperationCondition);
        record.setName(path);
        if (!filing.filed) {
            // An entry that is not filed records a removal. It is repeated here because loading
            // the store may have brought the picture back.
            IDXRemoveImage(record.get());
            continue;
        }
        record.setIndex(filing.index);
        record.setAttribute(filing.attribute);
        if (const IDXRESULT result = IDXChangeImage(record.get()))
            qCWarning(lcIndexWrapper) << "a filing of this session cannot be laid over the store's:" << path << result;
    }
    return laid;
}

// Takes the session's temporary pages out of the index and returns what restoreTemporaryFilings
// needs to put them back. The list of paths itself is not changed, so the next write does the same
// again.
std::vector<std::pair<QString, ShelfwrightWrapper::Filing>> ShelfwrightWrapper::setTemporaryFilingsAside()
{
    std::vector<QString> paths;
    {
        const std::scoped_lock lock(pendingMutex);
        paths = temporaryPaths;
    }
    std::vector<std::pair<QString, Filing>> aside;
    for (const QString& path : paths) {
        IndexRecord record(kIDXOperationFill);
        record.setName(path);
        record.want(kIDXValidIndex | kIDXValidAttribute);
        // A page no longer in the index has nothing to set aside.
        if (IDXSearchImage(record.get()) != kIDXNoErr)
            continue;
        Filing filing {true, record->index, record->attribute};
        IndexRecord removal(kIDXOperationCondition);
        removal.setName(path);
        // Only pages really removed are returned; one that could not be removed is still in the
        // index and needs no restoring.
        if (IDXRemoveImage(removal.get()) == kIDXNoErr)
            aside.emplace_back(path, filing);
    }
    return aside;
}

void ShelfwrightWrapper::restoreTemporaryFilings(const std::vector<std::pair<QString, Filing>>& aside)
{
    for (const auto& [path, filing] : aside) {
        IndexRecord record(kIDXOperationCondition);
        record.setName(path);
        record.setIndex(filing.index);
        record.setAttribute(filing.attribute);
        if (const IDXRESULT result = IDXChangeImage(record.get()))
            qCWarning(lcIndexWrapper) << "a scanned page held for this session is lost from the index:" << path << result;
    }
}

// Call after the index has changed: for a lasting change it reads back what the index now holds
// and queues that for the store. The mutex is taken twice and is free during the search between.
void ShelfwrightWrapper::noteChangedImage(const QString& indexPath, Registration registration)
{
    {
        const std::scoped_lock lock(pendingMutex);
        const auto held = std::find(temporaryPaths.begin(), temporaryPaths.end(), indexPath);
        // Temporary pages are only listed, once each; they cause neither a pending filing nor a
        // store write.
        if (registration == Registration::Temporary) {
            if (held == temporaryPaths.end())
                temporaryPaths.push_back(indexPath);
            return;
        }
        // A lasting change ends the page's temporary state, so later writes no longer take it out.
        if (held != temporaryPaths.end())
            temporaryPaths.erase(held);
    }
    IndexRecord record(kIDXOperationFill);
    record.setName(indexPath);
    record.want(kIDXValidIndex | kIDXValidAttribute);
    Filing filing;
    // Not found means the picture was removed, and that is recorded too, so that the removal is
    // repeated over the store.
    filing.filed = IDXSearchImage(record.get()) == kIDXNoErr;
    if (filing.filed) {
        filing.index = record->index;
        filing.attribute = record->attribute;
    }
    {
        const std::scoped_lock lock(pendingMutex);
        // One entry per picture: of several changes before a write, the last one counts.
        pendingFilings[indexPath] = filing;
    }
    scheduleStoreWrite();
}

void ShelfwrightWrapper::scheduleStoreWrite()
{
    if (!MainThread::isMainThread()) {
        // Timers live on the main thread; the wrapper may be gone by then.
        MainThread::post([this, alive = std::weak_ptr<int>(lifeToken)] {
            // The token is checked on the main thread, just before use; if it has expired with the
            // wrapper, `this` is not touched.
            if (alive.lock())
                scheduleStoreWrite();
        });
        return;
    }
    // A running timer is left as it is, not restarted: filings that follow within the delay share
    // its write, and a steady stream of them cannot put the write off.
    if (!ownsLibrary || !hasFolder || (storeWriteTimer && storeWriteTimer->isActive()))
        return;
    storeWriteTimer = std::make_unique<TimerHandle>(Timer::singleShot(kStoreWriteDelay, [this] {
        // writeIDXFile logs a failure; the filings stay for the next write.
        writeIDXFile();
    }));
}

void ShelfwrightWrapper::setPushScanMode(bool pushScan)
{
    _isPushScanMode = pushScan;
    // Only switching push scan off subscribes, and repeated calls are harmless because
    // setUpNotification returns early once listening.
    if (!pushScan)
        setUpNotification();
}

void ShelfwrightWrapper::setTempRegMode(bool temporary)
{
    _isTmpReg = temporary;
}

void ShelfwrightWrapper::setUpNotification()
{
    if (_isSetUpedNotification)
        return;
    // The category test takes a null name to mean that no such category exists. Both callbacks use
    // this wrapper's index, which is why release drops the observer before closing the library.
    auto listener = std::make_unique<IndexBusObserver>(
        [this](const QVariantMap& item) { changeImageForNotification(item); },
        [](std::int32_t code) { return !getIndexName(code).isNull(); });
    // On failure the listener is discarded and the flag stays false, so a later call tries again.
    if (!listener->listenOn(QDBusConnection::sessionBus())) {
        qCWarning(lcIndexWrapper) << "no session bus: filings of a push-scan instance are not heard";
        return;
    }
    observer = std::move(listener);
    _isSetUpedNotification = true;
}

void ShelfwrightWrapper::endNotification()
{
    // The observer's destructor ends the subscription; clearing the flag lets setUpNotification
    // subscribe anew.
    observer.reset();
    _isSetUpedNotification = false;
}

// Reached from the observer once its checks have passed. The item is filed through changeImage,
// marked as heard rather than made here; the observer's callback ignores the returned status.
std::int32_t ShelfwrightWrapper::changeImageForNotification(const QVariantMap& userInfo)
{
    QVariantMap item = userInfo;
    return changeImage(item, Origin::Heard, sharedRegistration());
}
