/*
 * Turns a parsed property list into a ModelData, or into one error text when a rule is broken.
 * Control runs from read() through fromValue() to parseModel(), which checks the top-level keys
 * and then hands the same root map to one section parser after another. The section parsers share
 * a PlistChecker, which holds the error text, and a ModelData that they fill in place. A false
 * from any step travels straight up, and the half-filled model is dropped in fromValue(). For that
 * reason the helpers may leave partial results behind when they fail.
 */
#include "ModelFileReader_p.h"

#include "PlistChecker_p.h"
#include "PropertyList.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Serves as both the lower and the upper bound of the FormatVersion check, so exactly this version
// is accepted.
constexpr qint64 kFormatVersion = 1;
// Upper limit on the number of MailApplications entries; a longer array is refused, not cut.
constexpr int kMaxMailApplications = 16;
// Bounds each of the four edges of the custom area, not its width or height.
constexpr double kMaxAreaMm = 10000;
// The refusal text in parseIdentity() spells these numbers out, so a change here has to be made
// there too.
const QSet<qint64> kSFSLayouts = {2, 4, 5, 7};

// Builds the place shown in error texts, for example "CustomArea" and "Left" give
// "CustomArea/Left". Array positions are written as "[2]" by the callers instead.
QString at(const QString& where, const QString& key)
{
    return where.isEmpty() ? key : where + QLatin1Char('/') + key;
}

// Reads the rules of one option list and appends them in file order. The index picks the limits
// for the codes and also decides which conditions a rule may carry, because the sheet type list is
// treated differently from the rest.
bool parseListRules(PlistChecker& check, const QVariant& value, const QString& where, int listIndex, QList<ListRule>* rules)
{
    const ModelListCaps& caps = kModelListCaps[listIndex];
    const bool typeList = listIndex == static_cast<int>(ModelList::SheetTypes);
    QVariantList list;
    if (!check.array(value, where, &list))
        return false;
    // Conditions and results sit side by side in one rule dictionary, so both kinds of key are
    // listed here.
    QStringList allowed = {QStringLiteral("Source"), QStringLiteral("Signature"), QStringLiteral("OneClickKind"),
                           QStringLiteral("HighSpeed"), QStringLiteral("Codes"), QStringLiteral("Default"),
                           QStringLiteral("Absent")};
    // A rule for the sheet type list may depend on the operation, while the other lists may depend
    // on the sheet type. The flags given to match() below must agree with this choice, or a key
    // would be accepted here and then ignored.
    allowed.append(typeList ? QStringLiteral("Operation") : QStringLiteral("SheetType"));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString ruleAt = where + QStringLiteral("[%1]").arg(i);
        QVariantMap map;
        ListRule rule;
        // The order matters: dict() fills the map that the next two read, and unknown keys are
        // refused before match() runs, since match() does not notice keys it was not asked for.
        if (!check.dict(list[i], ruleAt, &map) || !check.onlyKeys(map, ruleAt, allowed)
            || !check.match(map, ruleAt, !typeList, typeList, true, &rule.match))
            return false;
        if (map.contains(QStringLiteral("Absent"))) {
            if (!check.boolean(map.value(QStringLiteral("Absent")), ruleAt + QStringLiteral("/Absent"), &rule.absent))
                return false;
            // Leaving the key out already says that the option exists, so an explicit false is
            // refused and the key has a single meaning.
            if (!rule.absent)
                return check.fail(ruleAt, QStringLiteral("\"Absent\" may only be true"));
            // An absent rule skips codes(), so without this test any codes or default beside it
            // would be dropped silently.
            if (map.contains(QStringLiteral("Codes")) || map.contains(QStringLiteral("Default")))
                return check.fail(ruleAt, QStringLiteral("an absent option has no codes or default"));
        } else if (!check.codes(map, ruleAt, caps, &rule.codes, &rule.defaultCode)) {
            return false;
        }
        // A rule marked absent is stored with an empty code list; the absent flag is what tells it
        // from a rule whose Codes array is empty.
        rules->append(rule);
    }
    return true;
}

// Reads the rules of one yes/no flag. They may depend on source, signature and one-click kind, but
// not on sheet type, operation or high speed.
bool parseFlagRules(PlistChecker& check, const QVariant& value, const QString& where, QList<FlagRule>* rules)
{
    QVariantList list;
    if (!check.array(value, where, &list))
        return false;
    const QStringList allowed = {QStringLiteral("Source"), QStringLiteral("Signature"), QStringLiteral("OneClickKind"),
                                 QStringLiteral("Available")};
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString ruleAt = where + QStringLiteral("[%1]").arg(i);
        QVariantMap map;
        FlagRule rule;
        // The three false arguments switch off the conditions that are missing from the allowed
        // keys. Available has no default, so a rule without it is refused before its value is
        // read.
        if (!check.dict(list[i], ruleAt, &map) || !check.onlyKeys(map, ruleAt, allowed)
            || !check.match(map, ruleAt, false, false, false, &rule.match)
            || !check.required(map, ruleAt, QStringLiteral("Available"))
            || !check.boolean(map.value(QStringLiteral("Available")), ruleAt + QStringLiteral("/Available"), &rule.available))
            return false;
        rules->append(rule);
    }
    return true;
}

// Reads a pair of Codes and Default that carries no conditions, used for the scanner buttons and
// for high-speed scanning.
bool parseCodeChoice(PlistChecker& check, const QVariant& value, const QString& where, CodeChoice* out)
{
    // Local limits, because this choice is not one of the lists in kModelListCaps. The key field
    // is not read by codes(), which takes its place text from the caller.
    static constexpr ModelListCaps kOnOff{"", 2, 0, 1, false};
    QVariantMap map;
    if (!check.dict(value, where, &map) || !check.onlyKeys(map, where, {QStringLiteral("Codes"), QStringLiteral("Default")}))
        return false;
    // Tells a choice that was given with an empty Codes array from one that the model file leaves
    // out.
    out->present = true;
    return check.codes(map, where, kOnOff, &out->codes, &out->defaultCode);
}

// Reads what one job may save and start. One-click and push-scan jobs share the format, but a
// one-click job may also have ScannerButtons and must name a default file once it lists supported
// files.
bool parseJob(PlistChecker& check, const QVariant& value, const QString& where, bool oneClick, JobChoices* out)
{
    QVariantMap map;
    QStringList allowed = {QStringLiteral("SupportedFiles"), QStringLiteral("DefaultFile"), QStringLiteral("Applications")};
    // For a push-scan job the key stays unknown and is refused by onlyKeys(), so the last
    // statement need not look at oneClick again.
    if (oneClick)
        allowed.append(QStringLiteral("ScannerButtons"));
    if (!check.dict(value, where, &map) || !check.onlyKeys(map, where, allowed))
        return false;
    // Has to be read before DefaultFile, which is looked up in the resulting list.
    if (map.contains(QStringLiteral("SupportedFiles"))
        && !check.fourCharList(map.value(QStringLiteral("SupportedFiles")), at(where, QStringLiteral("SupportedFiles")),
                               kMaxSupportedFiles, &out->supportedFiles))
        return false;
    // A default without any SupportedFiles fails as well, because the list it is looked up in is
    // then empty.
    if (map.contains(QStringLiteral("DefaultFile"))) {
        if (!check.fourChar(map.value(QStringLiteral("DefaultFile")), at(where, QStringLiteral("DefaultFile")), &out->defaultFile))
            return false;
        if (!out->supportedFiles.contains(out->defaultFile))
            return check.fail(where, QStringLiteral("default file \"%1\" is not among its supported files").arg(fourccText(out->defaultFile)));
    } else if (oneClick && !out->supportedFiles.isEmpty()) {
        // Reached when a one-click job lists files but names no default. A push-scan job may leave
        // the default out, and so may a one-click job with no files.
        return check.fail(where, QStringLiteral("\"DefaultFile\" is missing"));
    }
    if (map.contains(QStringLiteral("Applications"))
        && !check.fourCharList(map.value(QStringLiteral("Applications")), at(where, QStringLiteral("Applications")),
                               kMaxLaunchApps, &out->applications))
        return false;
    // A missing key ends the test with true and leaves scannerButtons as constructed; otherwise
    // the result is that of parseCodeChoice().
    return !map.contains(QStringLiteral("ScannerButtons"))
        || parseCodeChoice(check, map.value(QStringLiteral("ScannerButtons")), at(where, QStringLiteral("ScannerButtons")), &out->scannerButtons);
}

// A dictionary keyed by the decimal numbers 0..count-1.
bool numberedEntries(PlistChecker& check, const QVariant& value, const QString& where, int count,
                     const std::function<bool(int index, const QVariant& entry, const QString& entryAt)>& take)
{
    QVariantMap map;
    if (!check.dict(value, where, &map))
        return false;
    // The map is ordered by text, so "10" would come before "2"; take() must not count on rising
    // numbers. Numbers may also be missing, which leaves their slots as they were.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok);
        // Comparing the key with the number written back refuses other spellings. "01" converts to
        // 1 but is not equal to "1", so two keys can't both fill slot 1. With a count of 3, "3" is
        // refused as well.
        if (!ok || index < 0 || index >= count || it.key() != QString::number(index))
            return check.fail(where, QStringLiteral("key \"%1\" is not a number within 0..%2").arg(it.key()).arg(count - 1));
        // A false from take() ends the walk. The callback is expected to have recorded the reason
        // in the checker, since nothing is added here.
        if (!take(index, it.value(), at(where, it.key())))
            return false;
    }
    return true;
}

// Reads one application entry. All four keys are optional, so an empty dictionary is a valid
// entry, and it keeps its slot in the fixed list.
bool parseApplication(PlistChecker& check, const QVariant& value, const QString& where, ModelApplication* out)
{
    QVariantMap map;
    if (!check.dict(value, where, &map)
        || !check.onlyKeys(map, where, {QStringLiteral("FileName"), QStringLiteral("DisplayName"), QStringLiteral("Creator"), QStringLiteral("URL")}))
        return false;
    // Stands in for a missing key. It has to be a string, because an invalid QVariant would fail
    // the type tests below.
    const QVariant empty = QString();
    // The final true lets Creator be empty, and fourChar() then stores 0 as the code.
    if (!check.text(map.value(QStringLiteral("FileName"), empty), at(where, QStringLiteral("FileName")), &out->fileName)
        || !check.text(map.value(QStringLiteral("DisplayName"), empty), at(where, QStringLiteral("DisplayName")), &out->displayName)
        || !check.fourChar(map.value(QStringLiteral("Creator"), empty), at(where, QStringLiteral("Creator")), &out->creator, true))
        return false;
    // Checked by hand and not through text(), so the byte limit for names does not apply to the
    // URL.
    const QVariant url = map.value(QStringLiteral("URL"), empty);
    if (url.typeId() != QMetaType::QString)
        return check.fail(at(where, QStringLiteral("URL")), QStringLiteral("is not a string"));
    out->url = url.toString();
    return true;
}

// Collects the drive URLs in file order. An empty array passes here; parseScannerOptions() decides
// whether that is allowed.
bool parseNetworkDrive(PlistChecker& check, const QVariant& value, const QString& where, QStringList* out)
{
    QVariantList list;
    if (!check.array(value, where, &list))
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString entryAt = where + QStringLiteral("[%1]").arg(i);
        QString text;
        if (!check.text(list[i], entryAt, &text, false))
            return false;
        // Strict mode makes QUrl report malformed text as invalid where its default mode would try
        // to repair it.
        const QUrl url(text, QUrl::StrictMode);
        // A valid QUrl may still be relative or lack a host. "share/scans" has no scheme and
        // "smb:/scans" has no host, so both are refused.
        if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
            return check.fail(entryAt, QStringLiteral("is not a URL with a scheme and a host"));
        // Credentials come from the user or the keyring, never from a file.
        if (!url.userInfo().isEmpty())
            return check.fail(entryAt, QStringLiteral("the drive URL carries a user name or password"));
        // Keeps the text as written in the file, not a form rebuilt by QUrl.
        out->append(text);
    }
    return true;
}

// Reads the area rectangle and its unit. All five keys are needed, so there is no partly given
// area.
bool parseCustomArea(PlistChecker& check, const QVariant& value, const QString& where, ModelData* model)
{
    QVariantMap map;
    // The order is used below, where the edges are read as keys[0] to keys[3] and the unit as
    // keys[4].
    const QStringList keys = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"), QStringLiteral("Bottom"), QStringLiteral("Unit")};
    if (!check.dict(value, where, &map) || !check.onlyKeys(map, where, keys))
        return false;
    for (const QString& key : keys) {
        if (!check.required(map, where, key))
            return false;
    }
    std::int32_t unit = 0;
    if (!check.number(map.value(keys[0]), at(where, keys[0]), 0, kMaxAreaMm, &model->customLeft)
        || !check.number(map.value(keys[1]), at(where, keys[1]), 0, kMaxAreaMm, &model->customTop)
        || !check.number(map.value(keys[2]), at(where, keys[2]), 0, kMaxAreaMm, &model->customRight)
        || !check.number(map.value(keys[3]), at(where, keys[3]), 0, kMaxAreaMm, &model->customBottom)
        || !check.int32(map.value(keys[4]), at(where, keys[4]), 0, 1, &unit))
        return false;
    // Compares the stored float values, so two edges that differ in the file but round to the same
    // float also count as an empty area. Left 10 with Right 10 is refused too.
    if (model->customRight <= model->customLeft || model->customBottom <= model->customTop)
        return check.fail(where, QStringLiteral("the area is empty"));
    // The range check above limits the unit to 0 or 1, so the narrowing loses nothing.
    model->customUnit = static_cast<std::uint8_t>(unit);
    return true;
}

// Reads a path that must be non-empty, relative and free of parent steps.
bool parseRelativePath(PlistChecker& check, const QVariant& value, const QString& where, QString* out)
{
    if (!check.text(value, where, out, false))
        return false;
    // Splitting first compares whole path parts: "help/../x" is refused, while "help/a..b" passes
    // because ".." is there just part of a name.
    if (QDir::isAbsolutePath(*out) || out->split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return check.fail(where, QStringLiteral("must be a path inside the application folder"));
    return true;
}

// {"Copy", "Mail", "Photo", "PDF"}: each a link value 0..8; a slot left out
// keeps its default.
bool parseScannerButtonLinks(PlistChecker& check, const QVariant& value, std::array<std::int32_t, 4>* links)
{
    // The position in this list is the index into the links array, so "Mail" sets links[1].
    // Reordering it would assign the values to other buttons.
    static const QStringList kSlots = {QStringLiteral("Copy"), QStringLiteral("Mail"), QStringLiteral("Photo"),
                                       QStringLiteral("PDF")};
    const QString where = QStringLiteral("ScannerButtonLinks");
    if (value.typeId() != QMetaType::QVariantMap)
        return check.fail(where, QStringLiteral("must be a dictionary"));
    const QVariantMap map = value.toMap();
    if (!check.onlyKeys(map, where, kSlots))
        return false;
    for (int slot = 0; slot < kSlots.size(); ++slot) {
        const QString& key = kSlots[slot];
        // An error names the slot with a dot, as in "ScannerButtonLinks.Mail". Slots are written
        // one by one, so those left out are not touched.
        if (map.contains(key) && !check.int32(map.value(key), where + QLatin1Char('.') + key, 0, 8, &(*links)[std::size_t(slot)]))
            return false;
    }
    return true;
}

// Format version, names, scan sources and the SFS layout.
bool parseIdentity(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    // Used twice: the version lands here and is not kept, then the layout number overwrites it.
    qint64 number = 0;
    // With equal bounds a file of version 2 is refused as "2 is outside 1..1". This comes first,
    // so a file of another version is reported as such and not by some later rule.
    if (!check.integer(root.value(QStringLiteral("FormatVersion")), QStringLiteral("FormatVersion"), kFormatVersion, kFormatVersion, &number)
        || !check.text(root.value(QStringLiteral("ModelName")), QStringLiteral("ModelName"), &model->modelName, false))
        return false;
    // The device name falls back to the model name, so this copy must come after ModelName is read
    // and before DeviceName may replace it.
    model->deviceName = model->modelName;
    if (root.contains(QStringLiteral("DeviceName"))
        && !check.text(root.value(QStringLiteral("DeviceName")), QStringLiteral("DeviceName"), &model->deviceName, false))
        return false;

    // Empty names are refused, so an empty slot afterwards means that the file does not name that
    // source.
    if (!numberedEntries(check, root.value(QStringLiteral("DataSourceNames")), QStringLiteral("DataSourceNames"), kScanTypes,
                         [&](int index, const QVariant& entry, const QString& entryAt) {
                             return check.text(entry, entryAt, &model->dataSources[index], false);
                         }))
        return false;
    // An empty dictionary passes numberedEntries(), since it has no key to reject. This test
    // catches it.
    if (std::all_of(model->dataSources.cbegin(), model->dataSources.cend(), [](const QString& s) { return s.isEmpty(); }))
        return check.fail(QStringLiteral("DataSourceNames"), QStringLiteral("names no scan source"));

    // The range check handles the type and gross errors, and the set then refuses the gaps: 3 is
    // within 0..255 but is not a known layout.
    if (!check.integer(root.value(QStringLiteral("SFSLayout")), QStringLiteral("SFSLayout"), 0, 255, &number))
        return false;
    if (!kSFSLayouts.contains(number))
        return check.fail(QStringLiteral("SFSLayout"), QStringLiteral("%1 is not one of the layouts 2, 4, 5, 7").arg(number));
    model->sfsLayout = static_cast<std::int32_t>(number);
    if (root.contains(QStringLiteral("ScannerButtonLinks"))
        && !parseScannerButtonLinks(check, root.value(QStringLiteral("ScannerButtonLinks")), &model->scannerButtonLinks))
        return false;
    return true;
}

// The scanner's switches: film unit, network drive, push scan kinds, origin.
bool parseScannerOptions(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    // A missing key counts as success and leaves the model's default alone; a key that is present
    // must hold a real boolean.
    const auto optionalBool = [&](const char* key, bool* out) {
        return !root.contains(QLatin1String(key)) || check.boolean(root.value(QLatin1String(key)), QLatin1String(key), out);
    };
    if (!optionalBool("FilmAdapterUnit", &model->filmAdapterUnit) || !optionalBool("NetworkDrive", &model->networkDrive)
        || !optionalBool("PushScanSimply", &model->pushScanSimply))
        return false;
    if (root.contains(QStringLiteral("NetworkDriveURLs"))
        && !parseNetworkDrive(check, root.value(QStringLiteral("NetworkDriveURLs")), QStringLiteral("NetworkDriveURLs"), &model->networkDriveURLs))
        return false;
    // Must follow the reading of both keys. The rule works one way: URLs given while NetworkDrive
    // is off are accepted and kept.
    if (model->networkDrive && model->networkDriveURLs.isEmpty())
        return check.fail(QStringLiteral("NetworkDriveURLs"), QStringLiteral("a network drive needs at least one URL"));
    if (root.contains(QStringLiteral("MultipagePushScan"))
        && !check.int32(root.value(QStringLiteral("MultipagePushScan")), QStringLiteral("MultipagePushScan"), 0, 255, &model->multipagePushScan))
        return false;
    if (root.contains(QStringLiteral("OriginType"))
        && !check.int32(root.value(QStringLiteral("OriginType")), QStringLiteral("OriginType"), 0, 3, &model->originType))
        return false;
    return true;
}

// What one-click and push-scan jobs may save and start, and high-speed scanning.
bool parseJobs(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    if (root.contains(QStringLiteral("OneClick"))
        && !numberedEntries(check, root.value(QStringLiteral("OneClick")), QStringLiteral("OneClick"), kOneClickKinds,
                            [&](int kind, const QVariant& entry, const QString& entryAt) {
                                // Filled as a local and copied into the model once it has parsed,
                                // so a slot is set for the kinds the file lists and stays unset
                                // for others.
                                JobChoices job;
                                if (!parseJob(check, entry, entryAt, true, &job))
                                    return false;
                                model->oneClick[kind] = job;
                                return true;
                            }))
        return false;
    if (root.contains(QStringLiteral("PushScan"))
        && !numberedEntries(check, root.value(QStringLiteral("PushScan")), QStringLiteral("PushScan"), kPushScanTypes,
                            [&](int type, const QVariant& entry, const QString& typeAt) {
                                // Creates the type's set of operations before the inner walk,
                                // whose callback dereferences it. A type given with an empty
                                // dictionary thus still differs from one that is not listed.
                                model->pushScan[type].emplace();
                                return numberedEntries(check, entry, typeAt, kPushScanOperations,
                                                       [&](int operation, const QVariant& job, const QString& jobAt) {
                                                           JobChoices choices;
                                                           if (!parseJob(check, job, jobAt, false, &choices))
                                                               return false;
                                                           (*model->pushScan[type])[operation] = choices;
                                                           return true;
                                                       });
                            }))
        return false;

    if (root.contains(QStringLiteral("HighSpeedScan"))
        && !parseCodeChoice(check, root.value(QStringLiteral("HighSpeedScan")), QStringLiteral("HighSpeedScan"), &model->highSpeedScan))
        return false;
    // Uses the limits of the Resolutions list, so the same range, count and duplicate rules hold
    // for both. It has no default to check.
    if (root.contains(QStringLiteral("HighSpeedResolutions"))) {
        QList<std::int32_t> resolutions;
        if (!check.codeList(root.value(QStringLiteral("HighSpeedResolutions")), QStringLiteral("HighSpeedResolutions"),
                            kModelListCaps[static_cast<int>(ModelList::Resolutions)], &resolutions))
            return false;
        model->highSpeedResolutions = resolutions;
    }
    return true;
}

// The fixed application list, the mail applications and the page-layout one.
bool parseApplications(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    QVariantList applications;
    if (!check.array(root.value(QStringLiteral("ApplicationList")), QStringLiteral("ApplicationList"), &applications))
        return false;
    // The entries fill fixed slots by position, so a shorter or longer array is refused before the
    // loop indexes it.
    if (applications.size() != kApplicationListSize)
        return check.fail(QStringLiteral("ApplicationList"),
                          QStringLiteral("%1 entries; the application list has exactly %2").arg(applications.size()).arg(kApplicationListSize));
    for (int i = 0; i < kApplicationListSize; ++i) {
        if (!parseApplication(check, applications[i], QStringLiteral("ApplicationList[%1]").arg(i), &model->applications[i]))
            return false;
    }
    if (root.contains(QStringLiteral("MailApplications"))) {
        QVariantList mail;
        if (!check.arrayOfAtMost(root.value(QStringLiteral("MailApplications")), QStringLiteral("MailApplications"),
                                 kMaxMailApplications, QStringLiteral("entries"), &mail))
            return false;
        // Unlike the fixed list, this one grows with the entries, so its length is that of the
        // array in the file.
        for (qsizetype i = 0; i < mail.size(); ++i) {
            ModelApplication application;
            if (!parseApplication(check, mail[i], QStringLiteral("MailApplications[%1]").arg(i), &application))
                return false;
            model->mailApplications.append(application);
        }
    }
    if (root.contains(QStringLiteral("PageLayoutApplication"))) {
        // The model member is assigned after a successful parse, which keeps a missing page-layout
        // application apart from one with empty fields.
        ModelApplication application;
        if (!parseApplication(check, root.value(QStringLiteral("PageLayoutApplication")), QStringLiteral("PageLayoutApplication"), &application))
            return false;
        model->pageLayoutApplication = application;
    }
    return true;
}

// The custom area, help, card readers and the scanner selector.
bool parsePlaces(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    // No presence test here, because parseModel() has already required the key.
    if (!parseCustomArea(check, root.value(QStringLiteral("CustomArea")), QStringLiteral("CustomArea"), model))
        return false;
    if (root.contains(QStringLiteral("HelpFile")) && !parseRelativePath(check, root.value(QStringLiteral("HelpFile")), QStringLiteral("HelpFile"), &model->helpFile))
        return false;
    if (root.contains(QStringLiteral("HelpBook")) && !check.text(root.value(QStringLiteral("HelpBook")), QStringLiteral("HelpBook"), &model->helpBook))
        return false;
    if (root.contains(QStringLiteral("CardReaderIDs"))) {
        QVariantList ids;
        if (!check.arrayOfAtMost(root.value(QStringLiteral("CardReaderIDs")), QStringLiteral("CardReaderIDs"),
                                 kMaxCardReaders, QStringLiteral("readers"), &ids))
            return false;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            std::int32_t id = 0;
            // The bounds are the full 32-bit range, so negative numbers are allowed, while
            // 2147483648 is refused and not wrapped. Repeated numbers are kept.
            if (!check.int32(ids[i], QStringLiteral("CardReaderIDs[%1]").arg(i), std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), &id))
                return false;
            model->cardReaderIDs.append(id);
        }
    }
    if (root.contains(QStringLiteral("ScannerSelectorPath"))) {
        if (!check.text(root.value(QStringLiteral("ScannerSelectorPath")), QStringLiteral("ScannerSelectorPath"), &model->scannerSelectorPath))
            return false;
        // An empty string is accepted as no selector path; any other text must be absolute, the
        // opposite of the rule for HelpFile.
        if (!model->scannerSelectorPath.isEmpty() && !QDir::isAbsolutePath(model->scannerSelectorPath))
            return check.fail(QStringLiteral("ScannerSelectorPath"), QStringLiteral("is not an absolute path"));
    }
    return true;
}

// The per-model option lists and flags.
bool parseListsAndFlags(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    QVariantMap lists;
    QStringList listKeys;
    // Keeps the order of kModelListCaps, so that one index stands for the same list in listKeys,
    // in the limits and in model->lists.
    for (const ModelListCaps& caps : kModelListCaps)
        listKeys.append(QLatin1String(caps.key));
    if (!check.dict(root.value(QStringLiteral("Lists")), QStringLiteral("Lists"), &lists) || !check.onlyKeys(lists, QStringLiteral("Lists"), listKeys))
        return false;
    for (int i = 0; i < kModelListCount; ++i) {
        const QString key = listKeys[i];
        // A list that the file leaves out ends with no rules and is not an error, though the Lists
        // dictionary itself is required.
        if (lists.contains(key) && !parseListRules(check, lists.value(key), at(QStringLiteral("Lists"), key), i, &model->lists[i]))
            return false;
    }
    // Flags sit at the top level and not under Lists, so their names must also appear in kTopKeys,
    // or onlyKeys() refuses the file first.
    for (int i = 0; i < kModelFlagCount; ++i) {
        const QString key = QLatin1String(kModelFlagKeys[i]);
        if (root.contains(key) && !parseFlagRules(check, root.value(key), key, &model->flags[i]))
            return false;
    }
    return true;
}

bool parseModel(PlistChecker& check, const QVariantMap& root, ModelData* model)
{
    // A new top-level key has to be added here as well as to its section parser, since keys not in
    // this list make the file fail.
    static const QStringList kTopKeys = {
        QStringLiteral("FormatVersion"), QStringLiteral("ModelName"), QStringLiteral("DeviceName"),
        QStringLiteral("DataSourceNames"), QStringLiteral("SFSLayout"), QStringLiteral("FilmAdapterUnit"),
        QStringLiteral("NetworkDrive"), QStringLiteral("NetworkDriveURLs"), QStringLiteral("PushScanSimply"),
        QStringLiteral("MultipagePushScan"), QStringLiteral("OriginType"), QStringLiteral("OneClick"),
        QStringLiteral("PushScan"), QStringLiteral("HighSpeedScan"), QStringLiteral("HighSpeedResolutions"),
        QStringLiteral("ApplicationList"), QStringLiteral("MailApplications"), QStringLiteral("PageLayoutApplication"),
        QStringLiteral("CustomArea"), QStringLiteral("HelpFile"), QStringLiteral("HelpBook"),
        QStringLiteral("CardReaderIDs"), QStringLiteral("ScannerSelectorPath"), QStringLiteral("Lists"),
        QStringLiteral("AutoDuplex"), QStringLiteral("Merge"), QStringLiteral("ScannerButtonLinks")};
    if (!check.onlyKeys(root, QStringLiteral("top"), kTopKeys))
        return false;
    // The section parsers fetch these keys without asking whether they exist. Checking here
    // reports a missing key as missing instead of as a value of the wrong type.
    for (const char* key : {"FormatVersion", "ModelName", "DataSourceNames", "SFSLayout", "ApplicationList", "CustomArea", "Lists"}) {
        if (!check.required(root, QStringLiteral("top"), QLatin1String(key)))
            return false;
    }
    // The chain stops at the first failing section, so the user sees one problem per run, in this
    // order.
    return parseIdentity(check, root, model) && parseScannerOptions(check, root, model) && parseJobs(check, root, model)
        && parseApplications(check, root, model) && parsePlaces(check, root, model)
        && parseListsAndFlags(check, root, model);
}

} // namespace

// Loads the list from disk and passes it on. The name dbFileName plays no part in finding the
// file; it goes into the model and into error texts. A load error is handed on as PropertyList
// worded it, and *error is not written on success.
std::optional<ModelData> ModelFileReader::read(const QString& path, const QString& dbFileName, QString* error)
{
    QString why;
    const auto value = PropertyList::readFile(path, &why);
    if (!value) {
        *error = why;
        return std::nullopt;
    }
    return fromValue(*value, dbFileName, error);
}

// Does the work for read() and also takes a value already in memory. A fresh checker and model per
// call mean that no error or data carries over from an earlier one.
std::optional<ModelData> ModelFileReader::fromValue(const QVariant& value, const QString& dbFileName, QString* error)
{
    PlistChecker check;
    ModelData model;
    model.dbFileName = dbFileName;
    QVariantMap root;
    // When either step returns false, the checker holds the reason, which is then prefixed with
    // the file name, as in "name.plist: CustomArea: the area is empty".
    if (!check.dict(value, QStringLiteral("top"), &root) || !parseModel(check, root, &model)) {
        *error = dbFileName + QStringLiteral(".plist: ") + check.error;
        return std::nullopt;
    }
    return model;
}
