/*
 * Reads and writes one property-list file under a lock, keeping damaged content out of the way of
 * later writes. update() and replace() both go through underLock() and read the old file first,
 * because that read moves a damaged file aside or, failing that, sets `blocked`. The write
 * functions test `blocked` before touching the file. `refused` is separate: it only remembers a
 * bad read until takeRefusal() collects it.
 */
#include "StoredPlist_p.h"

#include "FileOps.h"
#include "PlatformPaths.h"
#include "PropertyList.h"
#include "SetteryLog_p.h"

#include <QFileInfo>

namespace {

// Limits the search for a free name: ".bad", then ".bad.1" up to ".bad.99".
constexpr int kMaxBadNames = 100;

} // namespace

StoredPlist::StoredPlist(QString path, ContentCheck check) : filePath(std::move(path)), check(std::move(check)) {}

StoredPlist::ReadResult StoredPlist::read(QVariant* value)
{
    FileOps::FileLock lock(filePath + QStringLiteral(".lock"));
    return readUnlocked(value);
}

bool StoredPlist::update(const std::function<bool(QVariant& value)>& change)
{
    return underLock([&] {
        QVariant value;
        // The result can be ignored: after a missing or refused file `value` is invalid, and
        // `change` starts from that.
        readUnlocked(&value);
        if (!change(value))
            return false;
        return writeUnlocked(value);
    });
}

bool StoredPlist::replace(const QByteArray& xml)
{
    return underLock([&] {
        QVariant old;
        // Read only for its side effect of setting damaged data aside; `old` is dropped.
        readUnlocked(&old);
        return writeXmlUnlocked(xml);
    });
}

bool StoredPlist::underLock(const std::function<bool()>& work)
{
    // The lock file lies in the same folder, so the folder must exist before the lock is taken.
    if (!PlatformPaths::ensurePrivateDir(QFileInfo(filePath).absolutePath()))
        return false;
    FileOps::FileLock lock(filePath + QStringLiteral(".lock"));
    if (!lock.isLocked()) {
        qCWarning(lcSettery) << "cannot lock" << filePath << "; change not stored";
        return false;
    }
    return work();
}

StoredPlist::ReadResult StoredPlist::readUnlocked(QVariant* value)
{
    *value = QVariant();
    // exists() follows links and is false for a dangling one; the link test sends that case on to
    // readFile() instead of reporting it missing here.
    if (!QFileInfo::exists(filePath) && !QFileInfo(filePath).isSymLink())
        return ReadResult::Missing;
    QByteArray data;
    const StatusCode status = FileOps::readFile(filePath, &data, PropertyList::kMaxFileBytes);
    // The file can vanish between the test above and this read; that counts as missing, not
    // damaged.
    if (status == kFnfErr)
        return ReadResult::Missing;
    QString reason;
    std::optional<QVariant> parsed;
    // The order matters: only bytes that were read get parsed, and only a parsed value reaches the
    // content check. An empty reason at the end means accepted.
    if (status != kNoErr)
        reason = QStringLiteral("cannot be read (status %1)").arg(status);
    else if (!(parsed = PropertyList::fromXml(data, &reason)))
        reason = QStringLiteral("not a property list: ") + reason;
    else
        reason = check ? check(*parsed) : QString();
    if (!reason.isEmpty()) {
        refused = true;
        moveAside(reason);
        return ReadResult::Refused;
    }
    *value = std::move(*parsed);
    return ReadResult::Loaded;
}

void StoredPlist::moveAside(const QString& reason)
{
    for (int i = 0; i < kMaxBadNames; ++i) {
        const QString bad = filePath + QStringLiteral(".bad") + (i == 0 ? QString() : QStringLiteral(".%1").arg(i));
        const StatusCode status = FileOps::renameNoReplace(filePath, bad);
        if (status == kNoErr) {
            qCWarning(lcSettery).noquote() << filePath << reason << "- kept as" << bad;
            return;
        }
        // Only a taken name is worth another try; after a different error the next name is not
        // attempted.
        if (status != kDupFNErr)
            break;
    }
    // Nothing resets this, so the object refuses writes for the rest of its life.
    blocked = true;
    qCWarning(lcSettery).noquote() << filePath << reason << "- cannot be moved aside; it will not be written";
}

bool StoredPlist::writeUnlocked(const QVariant& value)
{
    // Tested before the conversion to spare useless work; writeXmlUnlocked() tests again because
    // replace() reaches it directly.
    if (refuseWhenBlocked())
        return false;
    QString error;
    const std::optional<QByteArray> xml = PropertyList::toXml(value, &error);
    if (!xml) {
        qCWarning(lcSettery).noquote() << error;
        return false;
    }
    return writeXmlUnlocked(*xml);
}

bool StoredPlist::refuseWhenBlocked() const
{
    if (blocked)
        qCWarning(lcSettery).noquote() << filePath << "holds damaged data that could not be moved aside; not written";
    return blocked;
}

bool StoredPlist::writeXmlUnlocked(const QByteArray& xml)
{
    if (refuseWhenBlocked())
        return false;
    const StatusCode status = FileOps::writeAtomically(filePath, xml, 0600);
    if (status != kNoErr) {
        qCWarning(lcSettery).noquote() << QStringLiteral("%1: cannot be written (%2)").arg(filePath).arg(status);
        return false;
    }
    return true;
}
