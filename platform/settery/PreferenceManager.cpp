/*
 * Serves preferences from a map held in memory and writes each change through to a property list.
 * Getters look only at root, check what they find there and fall back to a default. Setters hand a
 * small edit to change, which applies it to the contents just read from the file and refreshes
 * root once the write has succeeded. The constructor, createNewPrefFile and readPref load root
 * directly. Printer records go through printerFile and never enter root.
 */
#include "PreferenceManager.h"

#include "PlatformPaths.h"
#include "PropertyList.h"
#include "SetteryLog_p.h"
#include "SharedSlot.h"
#include "StoredPlist_p.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kFormatVersion = 1;

const QString kFormatVersionKey = QStringLiteral("FormatVersion");
const QString kGeneralKey = QStringLiteral("General");
const QString kObjectsKey = QStringLiteral("Objects");
const QString kGlobalKey = QStringLiteral("Global");
const QString kWinPosKey = QStringLiteral("winPos");
const QString kSubWinSizeKey = QStringLiteral("subWinSize");
const QString kLastPrinterKey = QStringLiteral("lastSelectedPrinter");
const QString kLastDatabaseKey = QStringLiteral("lastSelectedDatabase");

// Stored names of the 16-bit settings and their values when nothing is stored.
struct ShortSetting {
    const char* name;
    std::int16_t defaultValue;
};
// Indexed directly by ShortKey, so the rows must stay in the order of that enum:
// kSeparateMode_MemCard is 2 and picks the third row, with default 3.
const ShortSetting kShortSettings[] = {
    {"sortKind_Scan", 0},     {"sortKind_MemCard", 0},   {"separateMode_MemCard", 3},
    {"sortKind_MyBox", 0},    {"sortKind_Folder", 0},    {"sortKind_History", 0},
    {"separateMode_MyBox", 3}, {"separateMode_History", 4},
};

// An empty text accepts the file. A missing FormatVersion is let through, but a present one must
// convert to 1, so 2 or a word that is no number (read as 0) is refused.
QString checkRoot(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return QStringLiteral("top value is not a dictionary");
    const QVariant version = value.toMap().value(kFormatVersionKey);
    if (version.isValid() && version.toLongLong() != kFormatVersion)
        return QStringLiteral("unknown FormatVersion %1").arg(version.toString());
    return {};
}

// Takes only the two integer types, so a boolean, a double or a numeric string is not quietly
// converted into a setting.
bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// The range is tested on the 64-bit value before any cast: 40000 is turned down here, where a bare
// cast to 16 bits would give -25536.
bool fitsShort(const QVariant& value)
{
    return isInteger(value) && value.toLongLong() >= std::numeric_limits<std::int16_t>::min()
        && value.toLongLong() <= std::numeric_limits<std::int16_t>::max();
}

constinit SharedSlot<PreferenceManager> sharedPreferenceManagerSlot;

} // namespace

PreferenceManager& PreferenceManager::sharedManager()
{
    return sharedPreferenceManagerSlot.get();
}

PreferenceManager* PreferenceManager::sharedManagerWithoutInit()
{
    return sharedPreferenceManagerSlot.peek();
}

void PreferenceManager::setSharedForTest(std::unique_ptr<PreferenceManager> manager)
{
    sharedPreferenceManagerSlot.set(std::move(manager));
}

PreferenceManager::PreferenceManager()
    : file(std::make_unique<StoredPlist>(PlatformPaths::configDir() + QStringLiteral("/Preferences.plist"), checkRoot)),
      printerFile(PlatformPaths::configDir() + QStringLiteral("/PrinterPrefs.plist"))
{
    QVariant value;
    if (file->read(&value) == StoredPlist::ReadResult::Loaded)
        root = value.toMap();
}

PreferenceManager::~PreferenceManager() = default;

// The edit starts from what update has just read, not from root, so keys another instance wrote
// meanwhile survive. An edit must therefore take existing values from its argument.
bool PreferenceManager::change(const std::function<void(QVariantMap& root)>& edit)
{
    QVariantMap edited;
    const bool written = file->update([&](QVariant& value) {
        edited = value.toMap();
        edited.insert(kFormatVersionKey, kFormatVersion);
        edit(edited);
        value = edited;
        return true;
    });
    // After a failed write root keeps its old contents, so getters do not report a value that was
    // not stored.
    if (written)
        root = edited;
    return written;
}

bool PreferenceManager::createNewPrefFile()
{
    QVariant value;
    const auto result = file->read(&value);
    if (result == StoredPlist::ReadResult::Loaded) {
        root = value.toMap();
        return true;
    }
    root.clear();
    // The empty edit still has something to write, since change itself adds FormatVersion.
    return change([](QVariantMap&) {});
}

bool PreferenceManager::readPref(QVariantMap* globalFields)
{
    QVariant value;
    // The result is not looked at: an invalid value turns into an empty map, so the getters are
    // already back to their defaults when the refusal is reported.
    file->read(&value);
    root = value.toMap();
    // Damage found now or since the object was made (the first read).
    if (file->takeRefusal())
        return false;
    const QVariantMap stored = root.value(kGlobalKey).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        globalFields->insert(it.key(), it.value());
    return true;
}

bool PreferenceManager::writePref(const QVariantMap& globalFields)
{
    QString error;
    // A trial conversion whose text is thrown away; it turns down an unstorable value, with the
    // reason, before the file is touched.
    if (!PropertyList::toXml(globalFields, &error)) {
        qCWarning(lcSettery).noquote() << "persistent fields not stored:" << error;
        return false;
    }
    return change([&](QVariantMap& edited) {
        // Replaces the whole dictionary, so a field absent from globalFields is dropped from the
        // file.
        edited.insert(kGlobalKey, globalFields);
        for (const auto& [field, key] : {std::pair{QStringLiteral("printerName"), kLastPrinterKey},
                                         std::pair{QStringLiteral("databaseName"), kLastDatabaseKey}}) {
            // A missing or non-string name leaves the earlier last selection in place, while an
            // empty string overwrites it.
            const QVariant name = globalFields.value(field);
            if (name.typeId() == QMetaType::QString)
                edited.insert(key, name);
        }
    });
}

WinPos PreferenceManager::winPos() const
{
    const QVariantList list = root.value(kWinPosKey).toList();
    // One bad element discards all four: 10, 20, 40000, 600 gives the zero position, not a mix of
    // stored and default edges.
    if (list.size() != 4 || !std::all_of(list.cbegin(), list.cend(), fitsShort))
        return {};
    return {static_cast<std::int16_t>(list[0].toLongLong()), static_cast<std::int16_t>(list[1].toLongLong()),
            static_cast<std::int16_t>(list[2].toLongLong()), static_cast<std::int16_t>(list[3].toLongLong())};
}

bool PreferenceManager::setWinPos(const WinPos& position)
{
    return change([&](QVariantMap& edited) {
        edited.insert(kWinPosKey, QVariantList{qint64(position.top), qint64(position.left), qint64(position.bottom),
                                               qint64(position.right)});
    });
}

QSizeF PreferenceManager::subWinSize() const
{
    const QVariantList list = root.value(kSubWinSizeKey).toList();
    const auto isNumber = [](const QVariant& v) { return isInteger(v) || v.typeId() == QMetaType::Double; };
    // Whole numbers are accepted as well as doubles. The fallback is the default QSizeF, -1 by -1,
    // which isValid tells apart from a real size.
    if (list.size() != 2 || !isNumber(list[0]) || !isNumber(list[1]))
        return {};
    return {list[0].toDouble(), list[1].toDouble()};
}

bool PreferenceManager::setSubWinSize(const QSizeF& size)
{
    return change([&](QVariantMap& edited) { edited.insert(kSubWinSizeKey, QVariantList{size.width(), size.height()}); });
}

Str255 PreferenceManager::stringValue(const QString& key) const
{
    Str255 text;
    const QVariant value = root.value(key);
    if (value.typeId() == QMetaType::QString && !text.assign(value.toString()))
        qCWarning(lcSettery) << "preference" << key << "is longer than 255 bytes; ignored";
    return text;
}

Str255 PreferenceManager::lastSelectedPrinter() const
{
    return stringValue(kLastPrinterKey);
}

Str255 PreferenceManager::lastSelectedDatabase() const
{
    return stringValue(kLastDatabaseKey);
}

void PreferenceManager::getPref(GeneralPref* pref) const
{
    *pref = GeneralPref{};
    generalPrefFromMap(root.value(kGeneralKey).toMap(), pref);
}

bool PreferenceManager::setPref(const GeneralPref& pref)
{
    return change([&](QVariantMap& edited) { edited.insert(kGeneralKey, generalPrefToMap(pref)); });
}

Str255 PreferenceManager::saveSigName_VEXLOR() const
{
    GeneralPref pref;
    getPref(&pref);
    return pref.saveSigName_VEXLOR;
}

bool PreferenceManager::setSaveSigName_VEXLOR(const Str255& name)
{
    // Works on the record inside edited; going through getPref and setPref would start from root
    // and could undo General fields another instance has changed since the last read.
    return change([&](QVariantMap& edited) {
        GeneralPref pref;
        generalPrefFromMap(edited.value(kGeneralKey).toMap(), &pref);
        pref.saveSigName_VEXLOR = name;
        edited.insert(kGeneralKey, generalPrefToMap(pref));
    });
}

bool PreferenceManager::saveTodayDir_ForPC() const
{
    GeneralPref pref;
    getPref(&pref);
    return pref.saveTodayDir_ForPC != 0;
}

bool PreferenceManager::openDirAfterSave_ForPC() const
{
    GeneralPref pref;
    getPref(&pref);
    return pref.openDirAfterSave_ForPC != 0;
}

bool PreferenceManager::searchablePDF_ForPC() const
{
    GeneralPref pref;
    getPref(&pref);
    return pref.searchablePDF_ForPC != 0;
}

std::int16_t PreferenceManager::pdfRegCode_ForPC() const
{
    GeneralPref pref;
    getPref(&pref);
    return pref.pdfRegCode_ForPC;
}

// The key is a bare array index, so kShortKeyCount must not be passed. A stored 40000 for
// kSeparateMode_History fails fitsShort and gives that row's default, 4.
std::int16_t PreferenceManager::shortValue(ShortKey key) const
{
    const ShortSetting& setting = kShortSettings[key];
    const QVariant value = root.value(QLatin1String(setting.name));
    return fitsShort(value) ? static_cast<std::int16_t>(value.toLongLong()) : setting.defaultValue;
}

bool PreferenceManager::setShortValue(ShortKey key, std::int16_t value)
{
    return change([&](QVariantMap& edited) { edited.insert(QLatin1String(kShortSettings[key].name), qint64(value)); });
}

// Looks one level down, under Objects, so a caller's key such as "winPos" cannot clash with the
// setting of that name.
QVariant PreferenceManager::prefObjectForKey(const QString& key) const
{
    return root.value(kObjectsKey).toMap().value(key);
}

bool PreferenceManager::setPrefObject(const QVariant& value, const QString& key)
{
    QString error;
    // An invalid value skips the conversion test because it is the request to remove the key.
    if (value.isValid() && !PropertyList::toXml(value, &error)) {
        qCWarning(lcSettery).noquote() << "preference" << key << "not stored:" << error;
        return false;
    }
    return change([&](QVariantMap& edited) {
        QVariantMap objects = edited.value(kObjectsKey).toMap();
        if (value.isValid())
            objects.insert(key, value);
        else
            objects.remove(key);
        // Removing the last object leaves the file as it was before the first.
        if (objects.isEmpty())
            edited.remove(kObjectsKey);
        else
            edited.insert(kObjectsKey, objects);
    });
}

// Goes to the printer file on each call; root is neither used nor changed.
bool PreferenceManager::readPrinterPrefs(QList<StoredPrinterRecord>* records, const PrinterRecordValidator& validate)
{
    return printerFile.read(records, validate);
}

bool PreferenceManager::writePrinterPrefs(const QList<StoredPrinterRecord>& records)
{
    return printerFile.write(records);
}
