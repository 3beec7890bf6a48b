/*
 * Converts untyped preference values into checked name and mail-program lists, and back into
 * values that can be stored. Recent names are repaired: nameLists checks the outer shape, namesOf
 * filters one kind's names, and a flag reports that something was left out. Mail programs are
 * stricter, since one bad entry empties the result. Nothing here reads or writes the preferences
 * itself; callers pass the stored value in and store what comes back.
 */
#include "OneClickStoredSettings.h"

#include "PrinterPrefCodec.h"
#include "PrinterPref.h"
#include "OneClickSettingRules.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace OneClickStoredSettings {

namespace {

// Bool counts as a number, so a flag stored as true or as 1 passes alike. A string such as "1"
// does not, although QVariant could convert it.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QStringList namesOf(const QVariant& stored, bool* dropped)
{
    QStringList names;
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList) {
        *dropped = true;
    } else {
        for (const QVariant& entry : stored.toList()) {
            const QString name = entry.toString();
            // The type is tested besides the text because toString() would also turn a stored
            // number into a name. A repeated name keeps its first place, and once ten names are
            // kept the later ones fall away.
            if (entry.typeId() != QMetaType::QString || !PrinterPrefCodec::isSaveName(name) || names.contains(name)
                || names.size() == kMaxRecentNames) {
                *dropped = true;
                continue;
            }
            names.append(name);
        }
    }
    // Callers rely on at least one name per kind, so an empty list also counts as dropped and gets
    // the default.
    if (names.isEmpty()) {
        *dropped = true;
        names.append(QLatin1String(kDefaultFileName));
    }
    return names;
}

QList<QStringList> nameLists(const QVariant& stored, int count, bool* dropped)
{
    bool anyDropped = false;
    QList<QStringList> result;
    const bool shaped = stored.typeId() == QMetaType::QVariantList && stored.toList().size() == count;
    // A missing value is normal and is not reported; a value that is present but has the wrong
    // type or length is.
    if (stored.isValid() && !shaped)
        anyDropped = true;
    const QVariantList lists = shaped ? stored.toList() : QVariantList();
    for (int kind = 0; kind < count; ++kind) {
        if (shaped)
            result.append(namesOf(lists[kind], &anyDropped));
        else
            result.append(QStringList {QLatin1String(kDefaultFileName)});
    }
    if (dropped)
        *dropped = anyDropped;
    return result;
}

} // namespace

QList<QStringList> fileNames(const QVariant& stored, bool* dropped)
{
    return nameLists(stored, kNumOneClickKinds, dropped);
}

QList<QStringList> pushScanFileNames(const QVariant& stored, bool* dropped)
{
    return nameLists(stored, kNumPushScanNameLists, dropped);
}

QVariant fileNamesValue(const QList<QStringList>& names)
{
    QVariantList lists;
    for (const QStringList& kindNames : names)
        lists.push_back(QVariant(QVariant(kindNames).toList()));   // one element per kind
    return lists;
}

// One unusable entry rejects the whole list, so a caller gets either the complete list or an empty
// one.
QList<Mailer> mailers(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QList<Mailer> list;
    for (const QVariant& entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap map = entry.toMap();
        const QVariant path = map.value(QStringLiteral("path"));
        const QVariant deletable = map.value(QStringLiteral("deletable"), true);
        if (path.typeId() != QMetaType::QString || !QDir::isAbsolutePath(path.toString())
            || path.toString().contains(QChar(0)) || !isNumber(deletable))
            return {};
        list.append({QDir::cleanPath(path.toString()), deletable.toBool()});
    }
    return list;
}

QVariant mailersValue(const QList<Mailer>& list)
{
    QVariantList entries;
    for (const Mailer& mailer : list)
        entries.append(QVariantMap {{QStringLiteral("path"), mailer.path}, {QStringLiteral("deletable"), mailer.deletable}});
    return entries;
}

// Only the entry at the same position is compared. With /old/Mail and /own/Post stored and the
// paths /new/Mail and /new/Web, the first is replaced by /new/Mail, /new/Web is inserted second
// and /own/Post moves to third.
QList<Mailer> mergeMailers(QList<Mailer> stored, const QStringList& applicationPaths)
{
    qsizetype position = 0;
    for (const QString& path : applicationPaths) {
        const Mailer taken {path, false};
        if (position < stored.size()) {
            if (QFileInfo(stored[position].path).fileName() == QFileInfo(path).fileName())
                stored[position] = taken;
            else
                stored.insert(position, taken);
        } else {
            stored.append(taken);
        }
        ++position;
    }
    return stored;
}

bool dontShow(const QVariant& stored)
{
    return isNumber(stored) && stored.toDouble() != 0;
}

} // namespace OneClickStoredSettings
