/*
 * Turns the folder settings into a map of names and values for storing and back, and clears those
 * whose folder is gone. One table pairs each stored name with its DirInfo member, and the three
 * methods walk it, so a new row is saved, checked and restored alike. lastSaveDirs is handled
 * apart, as strings whose places count.
 */
#include "MFPGlobalRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>

MFPGlobalRecord gMFPGlobal {};

namespace {
// The folder records kept between runs, by field name.
struct PersistentFolder {
    const char* name;
    DirInfo MFPGlobalRecord::*field;
};

constexpr PersistentFolder kPersistentFolders[] = {
    { "scanTempDir", &MFPGlobalRecord::scanTempDir },
    { "sendTempDir", &MFPGlobalRecord::sendTempDir },
    { "autoSaveDir", &MFPGlobalRecord::autoSaveDir },
    { "picturesDir", &MFPGlobalRecord::picturesDir },
    { "todaySaveDir", &MFPGlobalRecord::todaySaveDir },
};

const QString kLastSaveDirs = QStringLiteral("lastSaveDirs");
} // namespace

QVariantMap MFPGlobalRecord::persistentFields() const
{
    QVariantMap fields;
    for (const auto& folder : kPersistentFolders) {
        const QString& path = (this->*folder.field).pathNSStr;
        if (!path.isEmpty())
            fields.insert(QLatin1String(folder.name), path);
    }
    QVariantList saveDirs;
    // Empty entries are stored too, so that the others keep their places.
    for (const QString& dir : lastSaveDirs)
        saveDirs.append(dir);
    fields.insert(kLastSaveDirs, saveDirs);
    return fields;
}

QStringList MFPGlobalRecord::dropMissingFolders()
{
    QStringList dropped;
    for (const auto& folder : kPersistentFolders) {
        DirInfo& info = this->*folder.field;
        if (!info.pathNSStr.isEmpty() && !QFileInfo(info.pathNSStr).isDir()) {
            dropped << info.pathNSStr;
            info.clear();
        }
    }
    for (QString& dir : lastSaveDirs) {
        if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
            dropped << dir;
            dir = QString();
        }
    }
    dropped.removeDuplicates();
    return dropped;
}

void MFPGlobalRecord::applyPersistentFields(const QVariantMap& fields)
{
    for (const auto& folder : kPersistentFolders) {
        // A name absent from the map leaves its field as it was; one with a relative path or a
        // value that is no string clears it.
        const auto it = fields.constFind(QLatin1String(folder.name));
        if (it == fields.cend())
            continue;
        const QString path = it->typeId() == QMetaType::QString ? it->toString() : QString();
        // forFolder keeps the path of a folder that does not exist, so dropMissingFolders can
        // still report it.
        this->*folder.field = QDir::isAbsolutePath(path) ? DirInfo::forFolder(QDir::cleanPath(path)) : DirInfo {};
    }
    const auto saveDirs = fields.constFind(kLastSaveDirs);
    if (saveDirs != fields.cend() && saveDirs->typeId() == QMetaType::QVariantList) {
        const QVariantList stored = saveDirs->toList();
        // The length here decides: missing or non-string entries become empty and surplus ones are
        // ignored. With one stored string, entry 0 gets it and the rest are emptied.
        for (std::size_t i = 0; i < lastSaveDirs.size(); ++i) {
            const QVariant value = i < std::size_t(stored.size()) ? stored.at(qsizetype(i)) : QVariant();
            lastSaveDirs[i] = value.typeId() == QMetaType::QString ? value.toString() : QString();
        }
    }
}
