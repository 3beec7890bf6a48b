#pragma once

// The one process-wide context record of the application, `gMFPGlobal`: the
// process identity, the launch mode and options, the current printer, the
// service objects, the folder records and a few state flags.
//
// Main thread only. The record owns nothing: every object slot is a
// non-owning pointer to an object of a lower layer (platform, libraries),
// set by its owner and cleared by it at quit. Controllers, managers and
// dialogs of the areas above keep their own registered() slot in their
// class, so nothing here points upward.
// Nothing depends on the record's bytes; the configuration framework keeps
// the persistent fields through persistentFields() / applyPersistentFields().

#include "DirInfo.h"

#include "Handle.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <optional>

class CIntakery;
class CPlatenry;
class ModelDescription;
class Startwick;
class mfpCloseviewDelegate;
struct PrinterPref;

// How this process was started.
enum class LaunchMode : std::int32_t {
    Normal = 0, // an ordinary launch
    PushScan = 1, // started for a device event; runs without a visible window
    HandOver = 2, // opened on a folder by a push-scan instance
};

// The source panel shown.
enum class MediaMode : std::int32_t {
    None = 0, // the main menu
    Document = 1, // platen, feeder or auto scan
    Film = 2,
    MemoryCard = 3,
    Computer = 4, // pictures on the computer
};

// A memory-card slot: the card's URL, its importer and its storage-cache entry.
struct CardSlot {
    QUrl url;
    CIntakery* importer = nullptr;
    qint64 entry = -1;
};

struct MFPGlobalRecord {
    // Process identity.
    QString processName;
    qint64 processSerialNumber = 0; // the pid
    std::int32_t parentPid = 0; // pid of the push-scan instance that started us; -1 none

    MediaMode mediaMode = MediaMode::None;
    std::int32_t adfMode = 0; // the feeder sub-mode of the document panel

    DirInfo workDir; // the importer's temporary folder
    DirInfo lineCacheDir; // "LINECACHE": row images of the picture grids
    DirInfo scanTempDir; // the scanner writes into its "SCN_MFP"
    DirInfo sendTempDir; // working copies handed to other applications

    // The current printer.
    QString databaseName;
    QString modelName;
    QString printerName;

    // Services.
    ModelDescription* modelDescription = nullptr;
    std::array<std::int32_t, 2> memCardProductIDs {};
    std::int32_t numMemCards = 0;
    Startwick* coApplLauncher = nullptr;
    Handle<PrinterPref>* printerPrefs = nullptr;
    qint64 numPrinterPrefs = 0;
    CPlatenry* scanner = nullptr;
    CardSlot cardSlot1;
    CardSlot cardSlot2;

    // Folders of the disk panel's views and of saving.
    DirInfo autoSaveDir;
    CIntakery* autoSaveImporter = nullptr;
    qint64 autoSaveEntry = 0;
    DirInfo picturesDir;
    CIntakery* picturesImporter = nullptr;
    qint64 picturesEntry = 0;
    DirInfo recentDir;
    CIntakery* recentImporter = nullptr;
    qint64 recentEntry = 0;
    DirInfo searchDir;
    CIntakery* searchImporter = nullptr;
    qint64 searchEntry = 0;
    std::int32_t diskSubView = 0; // the computer panel's last shown sub-view
    DirInfo todaySaveDir;
    std::array<QString, 9> lastSaveDirs; // the last folder of each save and mail dialog

    // The detail window (a platform object), set by the picture-view manager.
    mfpCloseviewDelegate* closeviewDelegate = nullptr;

    // Launch fields.
    QString scannerName; // "driver:" or "-d="; empty when none
    LaunchMode launchMode = LaunchMode::Normal;
    std::int32_t pushScanColor = 0; // 1 when launched with scantype 2
    std::int32_t pushScanEvent = 0; // push-scan event index 0-3
    std::int32_t pushScanSheetType = 0; // document kind, from "documenttype:"
    QString handOverFolder; // the folder of a hand-over launch
    QUrl pushScanSettingsURL; // the event file ("tsps:")
    std::int32_t buttonTaskEvent = 0; // scanner-button task event; 0 none
    std::optional<std::int32_t> notShowOption; // "-n=" bits: Main 1, Sub 2, SubButton 4, OneClickCheckBoxToScan 8
    QString viewModeOption; // "-o="; null when none
    QString callingApplication; // "-f="; null when none

    // State.
    bool simpleMode = false; // the simplified main-menu window is the main window
    qint64 thumbnailSizeLevel = 0;
    std::int32_t diskListKind = 0;
    bool mergeScanning = false;
    bool openMainWindow = false;
    bool firstTime = false;
    bool immediateScan = false;
    std::int32_t pdfEditViewMode = 0;
    bool closedByUser = false; // the one-click settings of a launcher start were closed
    // The session ended while a question protected scanned pages: they wait
    // in the work folder for the next start, which offers them again.
    bool pagesWaitForNextStart = false;

    // The fields kept between runs, by field name: the paths of the scan
    // temporary, send temporary, automatic-save, picture and today's save
    // folders, and the nine last save folders. Launch fields, the process
    // identity and object slots never appear.
    QVariantMap persistentFields() const;
    // Takes back what persistentFields() gave. A field absent from `fields`
    // stays as it is; a folder whose stored value is not an absolute path
    // becomes "no folder"; a stored folder that no longer exists is kept with
    // `ok` false.
    void applyPersistentFields(const QVariantMap& fields);
    // Every kept folder that no longer exists (preferences of another home,
    // a folder removed meanwhile) becomes "no folder", so its user falls back
    // to the default; the paths dropped, for the log.
    QStringList dropMissingFolders();
};

extern MFPGlobalRecord gMFPGlobal;
