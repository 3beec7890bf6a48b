// The per-printer records: look-ups, the copying accessors, new records for
// new printers, and their way to and from the preference files.

#include "mfpAppDelegate.h"

#include "AppDelegate.h"
#include "CoreLog_p.h"
#include "CurrentPrinterKeeper_p.h"
#include "MFPGlobalRecord.h"
#include "PrinterPrefCodec.h"

#include "ModelDescription.h"
#include "PreferenceManager.h"
#include "RegionCode.h"

#include <QVariantMap>

namespace {

// The accessors below both fill and read their maps with these keys, so a changed spelling also
// reaches every caller that looks values up by text.
const QString kCurRegion = QStringLiteral("curRegion");
const QString kIsCombine = QStringLiteral("isCombine");
const QString kPrinterName = QStringLiteral("printerName");
const QString kCurItem = QStringLiteral("curItem");
const QString kNumItems = QStringLiteral("numItems");

// Ties a map key to the record field it stands for, so the link getter and setter walk one table
// and a new row extends both.
struct LinkField {
    const char* key;
    std::int32_t PrinterPref::*field;
};

constexpr LinkField kLinkFields[] = {
    {"linkButtonCopy", &PrinterPref::linkButtonCopy},
    {"linkButtonMail", &PrinterPref::linkButtonMail},
    {"linkButtonPhoto", &PrinterPref::linkButtonPhoto},
    {"linkButtonPdf", &PrinterPref::linkButtonPdf},
};


// Gives no value when the text cannot be held in a Str255. Callers treat that like a printer
// without a record, instead of searching for a shortened name.
std::optional<Str255> str255(const QString& text)
{
    Str255 value;
    if (!value.assign(text))
        return std::nullopt;
    return value;
}

// Guards the scanPref array: a source must pass here before it is used as an index.
bool validSource(std::int32_t source)
{
    return source >= 0 && source < kNumScanSources;
}

// A stored record back into its fixed layout; nullptr, with the reason, when
// it must be dropped.
std::unique_ptr<PrinterPref> decodeStored(const StoredPrinterRecord& stored, QString* reason)
{
    // The store keys its objects by integer and the codec by text, so 42 becomes "42" here;
    // encodeStored turns it back.
    QVariantMap objects;
    for (auto it = stored.objects.cbegin(); it != stored.objects.cend(); ++it)
        objects.insert(QString::number(it.key()), it.value());
    auto pref = PrinterPrefCodec::decode(stored.record, objects, reason);
    if (pref
        && (pref->printerName.toString() != stored.printerName || pref->macAddress.toString() != stored.macAddress)) {
        // The names beside the record are look-up keys and must say what it says.
        *reason = QStringLiteral("PrinterName or MACAddress differs from the record");
        return nullptr;
    }
    return pref;
}

StoredPrinterRecord encodeStored(const PrinterPref& pref)
{
    const PrinterPrefCodec::Stored encoded = PrinterPrefCodec::encode(pref);
    // The look-up names are taken from the record itself, which is what lets the comparison in
    // decodeStored succeed when the record is read again.
    StoredPrinterRecord stored {pref.printerName.toString(), pref.macAddress.toString(), encoded.record, {}};
    for (auto it = encoded.objects.cbegin(); it != encoded.objects.cend(); ++it)
        stored.objects.insert(it.key().toLongLong(), it.value());
    return stored;
}

} // namespace

// Returns an empty address when there is no model database or it fills nothing in; the look-up's
// status is not passed on.
Str255 mfpAppDelegate::macForPrinter(const Str255& printerName) const
{
    Str255 mac;
    if (mModelDescription)
        mModelDescription->getMACAddressByPrinterName(&mac, printerName);
    return mac;
}

Str255 mfpAppDelegate::macForDataSource(const Str255& dsName) const
{
    Str255 mac;
    if (mModelDescription)
        mModelDescription->getMACAddressByDSName(&mac, dsName);
    return mac;
}

// Finds the first record whose name and present address both match; use state and database file
// count only when asked for. The index holds only while the block keeps its order, so use it at
// once and do not store it.
std::optional<std::size_t> mfpAppDelegate::findRecord(const Str255& printerName, InUse inUse, const Str255* dbFileName)
{
    // Asked before the lock is taken, because the model database must not run while the block is
    // locked. If the address comes back empty, only a record with an empty address can match.
    const Str255 mac = macForPrinter(printerName);
    const HandleLock<PrinterPref> records(mPrinterPrefs);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PrinterPref& record = records[i];
        if (record.printerName == printerName && record.macAddress == mac
            && (inUse == InUse::Ignored || record.inUse) && (!dbFileName || record.dbFileName == *dbFileName))
            return i;
    }
    return std::nullopt;
}

// The same search by data source name, except that here the record must be in use.
std::optional<std::size_t> mfpAppDelegate::findRecordByDSName(const Str255& dsName)
{
    const Str255 mac = macForDataSource(dsName);
    const HandleLock<PrinterPref> records(mPrinterPrefs);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PrinterPref& record = records[i];
        if (record.dsName == dsName && record.macAddress == mac && record.inUse)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> mfpAppDelegate::findCurrentRecord()
{
    // A current printer name that does not fit a Str255 counts as no current record.
    const auto printerName = str255(gMFPGlobal.printerName);
    return printerName ? findRecord(*printerName, InUse::Required) : std::nullopt;
}

// Runs the callback on the record itself while the block is locked. The index is not checked, so
// it must come from a search just made. The callback must not call the model database, nor keep
// the reference after it returns.
void mfpAppDelegate::changeRecord(std::size_t index, const std::function<void(PrinterPref&)>& change)
{
    const HandleLock<PrinterPref> records(mPrinterPrefs);
    change(records[index]);
}

// The global record carries a pointer to the block and a separate count, so this must follow any
// change in the number of records.
void mfpAppDelegate::syncPrinterPrefSlots()
{
    gMFPGlobal.printerPrefs = &mPrinterPrefs;
    gMFPGlobal.numPrinterPrefs = static_cast<qint64>(mPrinterPrefs.size());
}

bool mfpAppDelegate::mGetCurrentScanPref(std::int32_t source, ScanPref* scanPref)
{
    const auto printerName = str255(gMFPGlobal.printerName);
    const auto dbFileName = str255(gMFPGlobal.databaseName);
    if (!validSource(source) || !scanPref || !printerName || !dbFileName)
        return false;
    // Reading also demands the current database file; mSetCurrentScanPref goes by printer name and
    // address alone.
    const auto index = findRecord(*printerName, InUse::Required, &*dbFileName);
    bool copied = false;
    if (index) {
        changeRecord(*index, [&](PrinterPref& record) {
            // The assignment inside the condition is intended: a source whose enable is 0 yields
            // false and leaves the caller's structure untouched.
            if ((copied = record.scanPref[source].enable != 0))
                *scanPref = record.scanPref[source];
        });
    }
    return copied;
}

bool mfpAppDelegate::mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref)
{
    // The source is checked before the search, so the callback below can index without a test of
    // its own.
    const auto index = validSource(source) ? findCurrentRecord() : std::nullopt;
    bool stored = false;
    if (index) {
        changeRecord(*index, [&](PrinterPref& record) {
            // The stored setting's enable decides, not the new one's. A new setting with enable 0
            // is therefore accepted once, and later calls for that source are refused.
            if ((stored = record.scanPref[source].enable != 0))
                record.scanPref[source] = scanPref;
        });
    }
    return stored;
}

bool mfpAppDelegate::mGetCurrentPushScanPref(PushScanPref* pushScanPref, const Str255& printerName)
{
    // A null destination skips the search and is reported as false, just like a missing record.
    const auto index = pushScanPref ? findRecord(printerName, InUse::Required) : std::nullopt;
    if (index)
        changeRecord(*index, [&](PrinterPref& record) { *pushScanPref = record.pushScanPref; });
    return index.has_value();
}

bool mfpAppDelegate::mSetCurrentPushScanPref(const PushScanPref& pushScanPref, const Str255& printerName)
{
    const auto index = findRecord(printerName, InUse::Required);
    if (index)
        changeRecord(*index, [&](PrinterPref& record) { record.pushScanPref = pushScanPref; });
    return index.has_value();
}

bool mfpAppDelegate::mGetPushScanPrefByDSName(PushScanPref* pushScanPref, const Str255& dsName)
{
    const auto index = pushScanPref ? findRecordByDSName(dsName) : std::nullopt;
    if (index)
        changeRecord(*index, [&](PrinterPref& record) { *pushScanPref = record.pushScanPref; });
    return index.has_value();
}

bool mfpAppDelegate::mGetPrinterScanPref(const Str255& printerName, const Str255& dbFileName, PrinterPref* pref)
{
    // Records not in use are found too, which the other copying accessors refuse; in return the
    // database file must match.
    const auto index = pref ? findRecord(printerName, InUse::Ignored, &dbFileName) : std::nullopt;
    if (index)
        changeRecord(*index, [&](PrinterPref& record) { *pref = record; });
    return index.has_value();
}

bool mfpAppDelegate::mGetOneClickPref(OneClickRecords* records, QUrl* launchAppURL, const Str255& printerName)
{
    const auto index = records ? findRecord(printerName, InUse::Required) : std::nullopt;
    if (index) {
        changeRecord(*index, [&](PrinterPref& record) {
            // The length comes from the record's array, so OneClickRecords must have room for as
            // many entries.
            std::copy(std::begin(record.oneClickPref), std::end(record.oneClickPref), records->begin());
            // The record holds only a slot for the address; the object itself is fetched from the
            // shared table.
            if (launchAppURL)
                *launchAppURL = ObjectTable::shared().value(record.launchAppURL).toUrl();
        });
    }
    return index.has_value();
}

bool mfpAppDelegate::mSetCurrentOneClickPref(const OneClickRecords& records, const QUrl& launchAppURL,
                                             const Str255& printerName)
{
    const auto index = findRecord(printerName, InUse::Required);
    if (index) {
        changeRecord(*index, [&](PrinterPref& record) {
            std::copy(records.begin(), records.end(), std::begin(record.oneClickPref));
            // An empty address is stored as an empty slot, so nothing is entered in the table for
            // it.
            record.launchAppURL = launchAppURL.isEmpty() ? ObjectSlot {} : ObjectTable::shared().intern(launchAppURL);
        });
        // The user stored them: they outlast a run that does not end cleanly.
        writePrinterPrefs();
    }
    return index.has_value();
}

// Lends the record in use of that name to the callback, under the rules of changeRecord. On false
// the callback has not run.
bool mfpAppDelegate::withRecordNamed(const QString& printerName, const std::function<void(PrinterPref&)>& use)
{
    const auto name = str255(printerName);
    const auto index = name ? findRecord(*name, InUse::Required) : std::nullopt;
    if (index)
        changeRecord(*index, use);
    return index.has_value();
}

std::optional<QVariantMap> mfpAppDelegate::mGetSimpleOCRRegInfoByPrinterName(const QString& printerName)
{
    QVariantMap info;
    if (!withRecordNamed(printerName, [&](PrinterPref& record) {
            info = {{kCurRegion, int(record.curRegion)}, {kIsCombine, record.isCombine != 0}, {kPrinterName, printerName}};
        }))
        return std::nullopt;
    return info;
}

void mfpAppDelegate::mSetSimpleOCRParam(std::int32_t region, bool isCombine, const QString& printerName)
{
    withRecordNamed(printerName, [&](PrinterPref& record) {
        // Comparison and storage both use the value cut to 16 bits, so 65537 counts as 1. The
        // change stays in memory; nothing here writes the file.
        if (record.curRegion != static_cast<std::int16_t>(region))
            record.curRegion = static_cast<std::int16_t>(region);
        if ((record.isCombine != 0) != isCombine)
            record.isCombine = isCombine ? 1 : 0;
    });
}

std::int32_t mfpAppDelegate::mGetCurrentSimpleOCRRegion()
{
    const auto info = mGetSimpleOCRRegInfoByPrinterName(gMFPGlobal.printerName);
    // A printer without a record also gives 0, so callers cannot tell that from a stored region 0.
    return info ? info->value(kCurRegion).toInt() : 0;
}

bool mfpAppDelegate::mGetCurrentSimpleOCRCombine()
{
    const auto info = mGetSimpleOCRRegInfoByPrinterName(gMFPGlobal.printerName);
    return info && info->value(kIsCombine).toBool();
}

namespace {
QVariantMap highSpeedInfo(const PrinterPref& record)
{
    // The item count is read as its low 32 bits.
    return {{kCurItem, record.curItem != 0},
            {kNumItems, static_cast<std::int32_t>(record.numItems & 0xFFFFFFFF)},
            {kPrinterName, record.printerName.toString()}};
}
} // namespace

std::optional<QVariantMap> mfpAppDelegate::mGetJHSTInfoByPrinterName(const QString& printerName)
{
    QVariantMap info;
    if (!withRecordNamed(printerName, [&](PrinterPref& record) { info = highSpeedInfo(record); }))
        return std::nullopt;
    return info;
}

std::optional<QVariantMap> mfpAppDelegate::mGetJHSTInfoByDSName(const Str255& dsName)
{
    const auto index = findRecordByDSName(dsName);
    if (!index)
        return std::nullopt;
    QVariantMap info;
    changeRecord(*index, [&](PrinterPref& record) { info = highSpeedInfo(record); });
    return info;
}

bool mfpAppDelegate::mGetCurrentJHST()
{
    const auto info = mGetJHSTInfoByPrinterName(gMFPGlobal.printerName);
    return info && info->value(kCurItem).toBool();
}

void mfpAppDelegate::mSetJHSTInfo(std::int32_t value, const QString& printerName)
{
    // Works in two locked steps with the validation between them: set the flag and copy the
    // record, then put the adjusted copy back.
    const auto name = str255(printerName);
    const auto index = name ? findRecord(*name, InUse::Required) : std::nullopt;
    if (!index)
        return;
    // Any non-zero value becomes 1, so 5 and 1 ask for the same state.
    const std::uint8_t wanted = value != 0 ? 1 : 0;
    // The adjustment works on a copy: it asks the model database, which must
    // not run while the block is locked.
    auto record = std::make_unique<PrinterPref>();
    bool changed = false;
    changeRecord(*index, [&](PrinterPref& stored) {
        // The flag is set before the copy is taken, so the validation already sees the new state.
        if ((changed = stored.curItem != wanted)) {
            stored.curItem = wanted;
            *record = stored;
        }
    });
    // An unchanged flag needs no validation, and the scan settings stay exactly as they were.
    if (!changed)
        return;
    mValidateScanSettingsForJHST(record.get());
    // The whole record is replaced through the index found above, so the validation must not add,
    // remove or reorder records, nor change this one in the block directly.
    changeRecord(*index, [&](PrinterPref& stored) { stored = *record; });
}

std::optional<QVariantMap> mfpAppDelegate::mGetLinkButtonInfoByPrinterName(const QString& printerName)
{
    QVariantMap info {{kPrinterName, printerName}};
    if (!withRecordNamed(printerName, [&](PrinterPref& record) {
            for (const LinkField& link : kLinkFields)
                info.insert(QLatin1String(link.key), record.*link.field);
        }))
        return std::nullopt;
    return info;
}

void mfpAppDelegate::mSetLinkButtonInfoInfo(const QVariantMap& links, const QString& printerName)
{
    withRecordNamed(printerName, [&](PrinterPref& record) {
        for (const LinkField& link : kLinkFields) {
            const auto value = links.constFind(QLatin1String(link.key));
            // A key absent from the map leaves its field alone, so callers may pass only the links
            // they want changed. A value that is no number is stored as 0.
            if (value != links.cend())
                record.*link.field = value->toInt();
        }
    });
}

void mfpAppDelegate::mSetLinkButtonSlots(const std::array<std::int32_t, 4>& links)
{
    AppDelegate* appDelegate = AppDelegate::sharedAppDelegate();
    if (!appDelegate)
        return;
    appDelegate->resetLinkButtonSetting();
    // Both numbers are shifted from counting at 0 to counting at 1: links[0] == 2 becomes
    // setLinkButtonSetting(3, 1).
    for (std::size_t task = 0; task < links.size(); ++task)
        appDelegate->setLinkButtonSetting(links[task] + 1, std::int32_t(task + 1));
}

bool mfpAppDelegate::mCheckMACAddress()
{
    if (!mModelDescription)
        return false;
    mModelDescription->updateDBDescMACAddress();
    // Comes after the address refresh, so that new records get current addresses, and before the
    // search below, which may need a record just made.
    mInitializePreferences();
    // Without a network drive there is no chosen address to compare, and the check passes.
    if (!mModelDescription->isNetworkDriveAvailable())
        return true;
    Str255 chosen;
    // A failed look-up, an empty address and one of twelve zeros all count as no address chosen.
    if (mModelDescription->getMACAddressByScanSelectPlist(&chosen) != kNoErr || chosen.isEmpty()
        || chosen.toString() == QLatin1String("000000000000"))
        return false;
    const auto printerName = str255(gMFPGlobal.printerName);
    if (!printerName)
        return false;
    const HandleLock<PrinterPref> records(mPrinterPrefs);
    for (const PrinterPref& record : records.records()) {
        // Compares with the chosen address, not the one the database gives for the printer name,
        // and does not ask whether the record is in use. That is why findRecord does not serve
        // here.
        if (record.printerName == *printerName && record.macAddress == chosen)
            return true;
    }
    return false;
}

bool mfpAppDelegate::mInitializePreferences()
{
    // Cleared on each run and set again only if the last selected printer is among those available
    // now.
    mUsePrefPrinterName = false;
    if (!mModelDescription)
        return false;
    ModelDescription& database = *mModelDescription;
    // Filling a record selects its printer in the model database; the
    // printer selected before is selected again afterwards.
    const CurrentPrinterKeeper keeper(&database);
    const Str255 lastPrinter = mPrefManager ? mPrefManager->lastSelectedPrinter() : Str255 {};
    const Str255 lastDatabase = mPrefManager ? mPrefManager->lastSelectedDatabase() : Str255 {};
    const std::int32_t count = database.getNumberOfAvailablePrinters();
    for (std::int32_t i = 0; i < count; ++i) {
        Str255 printerName;
        Str255 popupName;
        Str255 dbFileName;
        Str255 mac;
        bool isNetwork = false;
        // A printer that cannot be read is passed over; the others still get their records.
        if (database.getAvailablePrinterName(i, &printerName, &popupName, &dbFileName, &isNetwork, &mac) != kNoErr)
            continue;
        // Tested before the search for a known record, so it holds for old and new printers alike.
        if (!lastPrinter.isEmpty() && lastPrinter == printerName && lastDatabase == dbFileName)
            mUsePrefPrinterName = true;
        bool known = false;
        {
            // The inner block ends the lock before a new record is filled and appended, since
            // filling it asks the model database.
            const HandleLock<PrinterPref> records(mPrinterPrefs);
            for (const PrinterPref& record : records.records()) {
                // While the address is unknown, name and database file are enough. Otherwise a
                // printer that briefly reports no address would get a second record.
                if (record.printerName == printerName && record.dbFileName == dbFileName
                    && (mac.isEmpty() || record.macAddress == mac)) {
                    known = true;
                    break;
                }
            }
        }
        if (known)
            continue;
        auto record = std::make_unique<PrinterPref>();
        record->printerName = printerName;
        record->dbFileName = dbFileName;
        record->macAddress = mac;
        record->curRegion = RegionCode::current();
        record->isCombine = 1;
        mInitializeScanInfo(record.get());
        // The scanner buttons' actions (copy, mail, photo, PDF) its model gives.
        const std::array<std::int32_t, 4> links = database.setDatabaseByPrinterName(printerName, dbFileName) == kNoErr
            ? database.defaultScannerButtonLinks()
            : ModelDescription::kScannerButtonLinks;
        record->linkButtonCopy = links[0];
        record->linkButtonMail = links[1];
        record->linkButtonPhoto = links[2];
        record->linkButtonPdf = links[3];
        if (mPrinterPrefs.append(*record) != kNoErr)
            return false;
        qCInfo(lcCore) << "new printer record for" << printerName.toString();
    }
    // Appending changed the count that the global record carries.
    syncPrinterPrefSlots();
    return true;
}

bool mfpAppDelegate::readPrinterPrefs()
{
    QList<StoredPrinterRecord> stored;
    bool allTaken = true;
    // The callback decodes each record on trial and tells the reader whether to take it, giving a
    // reason when not. Needs mPrefManager to be set.
    const bool intact = mPrefManager->readPrinterPrefs(&stored, [&allTaken](const StoredPrinterRecord& record, QString* reason) {
        const bool taken = decodeStored(record, reason) != nullptr;
        // Remembers a single refusal: once false, it stays false for the records that follow.
        allTaken = allTaken && taken;
        return taken;
    });
    std::vector<PrinterPref> block;
    block.reserve(static_cast<std::size_t>(stored.size()));
    for (const StoredPrinterRecord& record : stored) {
        QString reason;
        // Decoded a second time, since the trial kept no result; a record that fails here is left
        // out.
        if (const auto pref = decodeStored(record, &reason))
            block.push_back(*pref);
    }
    // Replaces the block as a whole, so an index found earlier no longer means anything.
    mPrinterPrefs.replaceAll(std::move(block));
    syncPrinterPrefSlots();
    // True needs both an intact file and no refused record. On false the records that could be
    // read are in place all the same.
    return intact && allTaken;
}

void mfpAppDelegate::writePrinterPrefs()
{
    QList<StoredPrinterRecord> stored;
    {
        // Encoding happens under the lock and the file is written after it is released, from
        // copies.
        const HandleLock<PrinterPref> records(mPrinterPrefs);
        for (const PrinterPref& record : records.records())
            stored.append(encodeStored(record));
    }
    // The file layer reports a refusal (the old file stays); nothing to add.
    mPrefManager->writePrinterPrefs(stored);
}
