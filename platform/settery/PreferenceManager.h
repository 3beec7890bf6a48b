#pragma once

// The application's preferences, kept in $XDG_CONFIG_HOME/Tessaro/Preferences.plist:
//   "FormatVersion"        1
//   "General"              the general preference record, field by field
//   "winPos", "subWinSize", "lastSelectedPrinter", "lastSelectedDatabase",
//   "sortKind_..." and "separateMode_..."   the values of those accessors
//   "Objects"              the values of setPrefObject, under their keys verbatim
//   "Global"               the persistent fields the core hands to writePref
// and the per-printer records in PrinterPrefs.plist (PrinterPrefsFile).
//
// Every change re-reads the file and writes it back at once, under a lock
// shared with our other instances; getters answer from the last read. A
// stored value of the wrong type or range reads as its default. A file that
// cannot be read is kept as "<file>.bad" and the defaults apply (StoredPlist).
// One object per process, made on first use; main thread only.

#include "GeneralPref.h"
#include "MacTypes.h"
#include "PrinterPrefsFile.h"

#include <QSizeF>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class StoredPlist;

// The main window's position: four 16-bit values from the top-left corner of
// the main screen.
struct WinPos {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
    friend bool operator==(const WinPos&, const WinPos&) = default;
};

class PreferenceManager {
public:
    static PreferenceManager& sharedManager();
    // nullptr until sharedManager has made the object.
    static PreferenceManager* sharedManagerWithoutInit();
    static void setSharedForTest(std::unique_ptr<PreferenceManager> manager);

    PreferenceManager();
    ~PreferenceManager();
    PreferenceManager(const PreferenceManager&) = delete;
    PreferenceManager& operator=(const PreferenceManager&) = delete;

    // Writes a preference file holding only the defaults when there is none.
    bool createNewPrefFile();

    // Re-reads the file and puts every stored persistent field of the
    // application into `globalFields` (other entries stay). False when the
    // stored file was found damaged and set aside since the last readPref (or
    // since the object was made); the map is then unchanged.
    bool readPref(QVariantMap* globalFields);
    // Stores the persistent fields, replacing those stored before. Their
    // "printerName" and "databaseName" strings also become lastSelectedPrinter
    // and lastSelectedDatabase. False when a value is not a property-list
    // value or the file cannot be written.
    bool writePref(const QVariantMap& globalFields);

    WinPos winPos() const;
    bool setWinPos(const WinPos& position);
    QSizeF subWinSize() const;
    bool setSubWinSize(const QSizeF& size);

    Str255 lastSelectedPrinter() const;
    Str255 lastSelectedDatabase() const;

    void getPref(GeneralPref* pref) const;
    bool setPref(const GeneralPref& pref);

    Str255 saveSigName_VEXLOR() const;
    bool setSaveSigName_VEXLOR(const Str255& name);
    bool saveTodayDir_ForPC() const;
    bool openDirAfterSave_ForPC() const;
    bool searchablePDF_ForPC() const;
    std::int16_t pdfRegCode_ForPC() const;

    // Picture orders and groupings of the panels (16-bit codes of the callers).
    std::int16_t sortKind_Scan() const { return shortValue(kSortKind_Scan); }
    bool setSortKind_Scan(std::int16_t kind) { return setShortValue(kSortKind_Scan, kind); }
    std::int16_t sortKind_MemCard() const { return shortValue(kSortKind_MemCard); }
    bool setSortKind_MemCard(std::int16_t kind) { return setShortValue(kSortKind_MemCard, kind); }
    std::int16_t separateMode_MemCard() const { return shortValue(kSeparateMode_MemCard); }
    bool setSeparateMode_MemCard(std::int16_t mode) { return setShortValue(kSeparateMode_MemCard, mode); }
    std::int16_t sortKind_MyBox() const { return shortValue(kSortKind_MyBox); }
    bool setSortKind_MyBox(std::int16_t kind) { return setShortValue(kSortKind_MyBox, kind); }
    std::int16_t sortKind_Folder() const { return shortValue(kSortKind_Folder); }
    bool setSortKind_Folder(std::int16_t kind) { return setShortValue(kSortKind_Folder, kind); }
    std::int16_t sortKind_History() const { return shortValue(kSortKind_History); }
    bool setSortKind_History(std::int16_t kind) { return setShortValue(kSortKind_History, kind); }
    std::int16_t separateMode_MyBox() const { return shortValue(kSeparateMode_MyBox); }
    bool setSeparateMode_MyBox(std::int16_t mode) { return setShortValue(kSeparateMode_MyBox, mode); }
    std::int16_t separateMode_History() const { return shortValue(kSeparateMode_History); }
    bool setSeparateMode_History(std::int16_t mode) { return setShortValue(kSeparateMode_History, mode); }

    // Property-list values by key ("BrowserViewMode", "LaunchMailerList", ...).
    // An invalid QVariant back means nothing is stored; storing an invalid
    // QVariant removes the key. A value a property list cannot hold is refused.
    QVariant prefObjectForKey(const QString& key) const;
    bool setPrefObject(const QVariant& value, const QString& key);

    // The per-printer records (PrinterPrefs.plist). A record that fails the
    // layer's own checks or `validate` is dropped whole and logged. False when
    // the stored file was damaged and set aside (no records then).
    bool readPrinterPrefs(QList<StoredPrinterRecord>* records, const PrinterRecordValidator& validate);
    bool writePrinterPrefs(const QList<StoredPrinterRecord>& records);

private:
    enum ShortKey {
        kSortKind_Scan,
        kSortKind_MemCard,
        kSeparateMode_MemCard,
        kSortKind_MyBox,
        kSortKind_Folder,
        kSortKind_History,
        kSeparateMode_MyBox,
        kSeparateMode_History,
        kShortKeyCount
    };
    std::int16_t shortValue(ShortKey key) const;
    bool setShortValue(ShortKey key, std::int16_t value);

    bool change(const std::function<void(QVariantMap& root)>& edit);
    Str255 stringValue(const QString& key) const;

    std::unique_ptr<StoredPlist> file;
    PrinterPrefsFile printerFile;
    QVariantMap root;   // the file as last read or written
};
