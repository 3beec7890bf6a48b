#pragma once

// One property-list file of the configuration layer. Every change runs under
// an advisory lock on "<file>.lock", so two instances of the application (a
// push-scan instance beside the normal one) never lose each other's changes,
// and is written atomically (temporary file, then rename, mode 0600).
//
// Damaged input: a file that exists but cannot be read, is not a property
// list, or fails the owner's content check is moved aside to "<file>.bad"
// ("<file>.bad.1" ... when that name is taken) and reported as refused; it is
// never overwritten. When it cannot be moved aside either, every later write
// is refused, so the damaged data stays for inspection. Main thread only.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class StoredPlist {
public:
    // Answers an empty text when the value is acceptable, else why not.
    using ContentCheck = std::function<QString(const QVariant& value)>;
    enum class ReadResult { Loaded, Missing, Refused };

    StoredPlist(QString path, ContentCheck check);

    QString path() const { return filePath; }

    // Reads the file; a refused file has been moved aside when this returns.
    ReadResult read(QVariant* value);

    // Under the lock: reads the file (invalid value when missing or refused),
    // lets `change` edit it and writes the result. `change` answers false to
    // write nothing. False when nothing was written.
    bool update(const std::function<bool(QVariant& value)>& change);

    // Like update() with a change that replaces the whole value, given as the
    // property-list text PropertyList::toXml made of it, so a caller that made
    // it already (to refuse a value before touching the file) does not make
    // it twice. The old file is still read, so damaged data is moved aside.
    bool replace(const QByteArray& xml);

    // True when a read since the last call found the file damaged.
    bool takeRefusal() { return std::exchange(refused, false); }

private:
    // Runs `work` holding the lock, in the file's existing private folder.
    bool underLock(const std::function<bool()>& work);
    ReadResult readUnlocked(QVariant* value);
    void moveAside(const QString& reason);
    bool writeUnlocked(const QVariant& value);
    bool writeXmlUnlocked(const QByteArray& xml);
    bool refuseWhenBlocked() const;

    QString filePath;
    ContentCheck check;
    bool blocked = false;
    bool refused = false;
};
