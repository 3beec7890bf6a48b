#pragma once

// The index wrapper: the one object through which the application reads and
// changes the image index (which category each picture is filed under, and
// the categories and their names). It keeps the whole index in one store,
// $XDG_CONFIG_HOME/Tessaro/org.tessaro.Tessaro.index.plist, imports the
// store of an older version once, names the ten preset categories, and in a
// push-scan instance tells the running normal instance of every filing.
//
// Made and set up on first use (on the main thread, during launch); the
// core releases it at quit, which writes the store. The index library is
// process-wide, so one wrapper owns it at a time: a new wrapper first makes
// the previous one write its store and let go.
//
// The store is written soon after every change too, so that a crash loses
// nothing: the first change (except temporary registrations) starts a timer
// of kStoreWriteDelay, and every change until it fires goes in the same
// write. A push-scan instance writes at once. Every write takes the store's
// lock, loads the pictures another instance filed meanwhile, lays this
// instance's unwritten filings over them again and writes both keys, all
// under the one lock. A picture removed elsewhere but still known here is
// written back: only filings merge, not removals made elsewhere. Pictures
// whose last filing was temporary are taken out of the index for each write
// and put back after it, so no store holds them.
//
// Items are dictionaries with the keys below; every key is optional.
// Results are the index's codes: 0 success, 1 no path (or an undecided
// picture whose file cannot be loaded), 7 picture not in the index, 8 no
// such category, and the others of Shelfwright.h.
//
// Threads: the main thread, and the category manager's classification
// thread for detection and filing of one picture at a time; the index
// library serialises each call, and the mode flags are atomic.

#include "Shelfwright.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class IndexBusObserver;
class TimerHandle;

// A category code of the index; -1 unclassified.
using IndexCode = std::int32_t;

inline constexpr IndexCode kUnclassifiedIndex = -1;

// How one filing is made: a temporary one (a freshly scanned page) is not
// announced, not written to the store and takes its type's default
// category when detection leaves it open.
enum class Registration { Permanent, Temporary };

inline constexpr std::int32_t kIndexNoErr = 0;
inline constexpr std::int32_t kIndexNoPathErr = 1;
inline constexpr std::int32_t kIndexNotIndexedErr = 7;

// Keys of the index-item dictionaries.
inline constexpr const char* kFileNameOfIndexItem = "kFileNameOfIndexItem";
inline constexpr const char* kIndexOfIndexItem = "kIndexOfIndexItem";
inline constexpr const char* kAttributeOfIndexItem = "kAttributeOfIndexItem";
inline constexpr const char* kStateOfIndexItem = "kStateOfIndexItem";
inline constexpr const char* kFilePathOfIndexItem = "kFilePathOfIndexItem";

// Mask bits of getImages and getAllIndex: which values each item carries.
inline constexpr std::int32_t kIndexItemName = 1;
inline constexpr std::int32_t kIndexItemIndex = 4;
inline constexpr std::int32_t kIndexItemAttribute = 8;

class ShelfwrightWrapper {
public:
    static ShelfwrightWrapper& sharedShelfwrightWrapper();
    static void setSharedForTest(std::unique_ptr<ShelfwrightWrapper> wrapper);

    ShelfwrightWrapper();
    ~ShelfwrightWrapper();
    ShelfwrightWrapper(const ShelfwrightWrapper&) = delete;
    ShelfwrightWrapper& operator=(const ShelfwrightWrapper&) = delete;

    // Releases the shared wrapper (at quit): the store is written and the
    // index let go. The object must not be used after the call.
    void releaseShelfwright();

    // The result of the last set-up or load step; 0 when the store was loaded
    // (3 after a first launch, when there was none yet).
    std::int32_t loadErr() const { return _loadErr; }
    // Merges the store into the index (nothing while loadErr is not 0). A
    // store that exists but fails to load is renamed aside ("<store>.bad",
    // then ".bad.1" ...), so that writing never replaces it.
    std::int32_t loadIDXFile();
    // Writes both keys, merged with the store as it is now (see above); the
    // first failure, else 0.
    std::int32_t writeIDXFile();
    // How long after the first unwritten change the store is written.
    static constexpr qint64 kStoreWriteDelay = 1000;
    void setPresetIndexName();
    // The names of older stores, imported once when there is no store yet,
    // in the order they are tried.
    static QStringList transferIndexFileLists();
    // The store's folder (empty when it is not a folder of ours) and name.
    static QString indexFileFolder();
    static QString indexFileName();

    // True in a push-scan launch; filings are then announced and written at
    // once. false also starts listening to such announcements.
    void setPushScanMode(bool pushScan);
    bool pushScanMode() const { return _isPushScanMode; }
    // Temporary registration for the filings that take no Registration of
    // their own. Threads filing at once pass the mode with each filing
    // instead, so one cannot switch it under the other.
    void setTempRegMode(bool temporary);
    bool tempRegMode() const { return _isTmpReg; }
    void setUpNotification();
    void endNotification();
    bool isSetUpedNotification() const { return _isSetUpedNotification; }
    // A filing announced by the push-scan instance (already checked).
    std::int32_t changeImageForNotification(const QVariantMap& userInfo);

    // Image and category operations: the dictionary in, results written
    // back into it as each operation says.
    std::int32_t addImage(QVariantMap& item);
    std::int32_t changeImage(QVariantMap& item);
    std::int32_t removeImage(QVariantMap& item);
    std::int32_t searchImage(QVariantMap& item) const;
    std::int32_t addIndex(QVariantMap& item);
    std::int32_t changeIndex(QVariantMap& item);
    std::int32_t removeIndex(QVariantMap& item);
    std::int32_t searchIndex(QVariantMap& item) const;

    // Appends one dictionary per picture matching the condition's folder
    // (kFilePathOfIndexItem, sub-folders included) and category
    // (kIndexOfIndexItem, sub-categories included); 0 when there was a hit,
    // else the index's code (7).
    std::int32_t getImages(QVariantList* items, const QVariantMap& condition, std::int32_t mask) const;
    // Appends one dictionary per category below the root, depth first.
    std::int32_t getAllIndex(QVariantList* items, std::int32_t mask) const;

    // The category's display name; empty when there is none.
    static QString getIndexName(IndexCode code);
    // -1 gives the unclassified label; any other code its top-level
    // category's name and its second-level name in one text.
    QString categoryIndexName(IndexCode index) const;

    // Scene detection: the decided code into kIndexOfIndexItem. An
    // undecided picture is detected again on its loaded pixels.
    std::int32_t detectScene(QVariantMap& item, IDXDSDATA data);
    std::int32_t easyDetectScene(const QString& path, IndexCode* index, IDXDSDATA data);
    // Detects and files in one step.
    std::int32_t setImageAutoClassificationToShelfwright(const QString& path, IDXDSDATA data);
    std::int32_t setImageAutoClassificationToShelfwright(const QString& path, IDXDSDATA data, Registration registration);

    // Files `path` under `index`; -1 removes it from the index.
    std::int32_t easyChangeImage(const QString& path, IndexCode index);
    std::int32_t easyChangeImage(const QString& path, IndexCode index, Registration registration);
    // The code `path` is filed under into *index, and 0; otherwise a non-zero
    // code and *index unchanged (callers set -1 first).
    std::int32_t easySearchImage(const QString& path, IndexCode* index) const;
    // The category's name into *name and 0; 8 when there is no such category.
    std::int32_t easySearchIndex(IndexCode index, QString* name) const;
    // The pictures of a folder and/or category, each with path and code.
    std::int32_t easyGetImages(const QString& folder, std::optional<IndexCode> index, QVariantList* items) const;
    // True when a picture is filed at exactly `path`, taken as the index
    // keeps paths (no link resolved): one look-up for a caller whose paths
    // are canonical already, such as a folder walk's.
    bool holdsImageAt(const QString& path) const;

    // The picture path as the index keeps it: symbolic links resolved; the
    // caller's text when the file cannot be resolved.
    static QString indexPath(const QString& path);

private:
    // A picture's filing as this instance last changed it.
    struct Filing {
        bool filed = false;   // false: removed from the index
        IndexCode index = 0;
        std::uint8_t attribute = 0;
        bool operator==(const Filing&) const = default;
    };

    enum class Origin { ThisInstance, Heard };

    void setUp();
    void release();
    std::int32_t changeImage(QVariantMap& item, Origin origin, Registration registration);
    Registration sharedRegistration() const
    {
        return _isTmpReg ? Registration::Temporary : Registration::Permanent;
    }
    // Notes the current filing of `indexPath` for the next write and, in a
    // normal instance, makes sure that write comes.
    void noteChangedImage(const QString& indexPath, Registration registration);
    void scheduleStoreWrite();
    // Lays the unwritten filings over the index again; what was laid.
    std::map<QString, Filing> reapplyPendingFilings();
    // Takes the temporary filings out of the index for a write, and puts
    // them back after it.
    std::vector<std::pair<QString, Filing>> setTemporaryFilingsAside();
    static void restoreTemporaryFilings(const std::vector<std::pair<QString, Filing>>& aside);

    std::atomic<std::int32_t> _loadErr {0};
    std::atomic<bool> _isPushScanMode {false};
    std::atomic<bool> _isSetUpedNotification {false};
    std::atomic<bool> _isTmpReg {false};
    // The index library is ours and a store folder was given to it.
    bool ownsLibrary = false;
    bool hasFolder = false;
    // A store that failed to load could not be put aside: never write it.
    std::atomic<bool> storeBlocked {false};
    std::unique_ptr<IndexBusObserver> observer;

    // Filings not yet in the store, by the picture's index path, and the
    // pictures whose last filing was temporary, in the order they came.
    std::mutex pendingMutex;
    std::map<QString, Filing> pendingFilings;
    std::vector<QString> temporaryPaths;
    // Main thread only.
    std::unique_ptr<TimerHandle> storeWriteTimer;
    // Lets a write asked for on another thread find out that the wrapper is gone.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
};
