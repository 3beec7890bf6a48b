/*
 * Hands out integer ids for values and turns them back, using one mutex-guarded state for the
 * whole process. intern() finds known values through a hash of type and text, and value() uses the
 * id as a list position. Entries are not removed, so an id stays good until the process ends.
 */
#include "ObjectTable.h"

#include <QHash>
#include <QList>

#include <mutex>

struct ObjectTable::State {
    mutable std::mutex mutex;
    QList<QVariant> values;           // id n lives at n - 1
    QHash<QByteArray, std::uint64_t> ids;
};

namespace {
// A key that tells values of different types apart ("1" the string and 1 the number).
QByteArray keyFor(const QVariant& value)
{
    // The string "1" gives "10:1" and the int 1 gives "2:1".
    QByteArray key = QByteArray::number(value.typeId()) + ':';
    // Raw bytes are used because decoding invalid UTF-8 to text could give different arrays the
    // same key.
    if (value.typeId() == QMetaType::QByteArray)
        return key + value.toByteArray();
    if (value.canConvert<QString>())
        return key + value.toString().toUtf8();
    return {};
}
} // namespace

ObjectTable& ObjectTable::shared()
{
    static ObjectTable table;
    return table;
}

ObjectTable::State& ObjectTable::state() const
{
    static State instance;
    return instance;
}

ObjectSlot ObjectTable::intern(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    State& s = state();
    std::scoped_lock lock(s.mutex);
    const QByteArray key = keyFor(value);
    if (!key.isEmpty()) {
        const auto it = s.ids.constFind(key);
        if (it != s.ids.cend())
            return ObjectSlot{it.value()};
    }
    s.values.append(value);
    // The size after appending is the id: the first value gets 1, which leaves 0 free for the
    // empty slot.
    const auto id = static_cast<std::uint64_t>(s.values.size());
    if (!key.isEmpty())
        s.ids.insert(key, id);
    return ObjectSlot{id};
}

QVariant ObjectTable::value(ObjectSlot slot) const
{
    const State& s = state();
    std::scoped_lock lock(s.mutex);
    if (slot.id == 0 || slot.id > static_cast<std::uint64_t>(s.values.size()))
        return {};
    return s.values.at(static_cast<qsizetype>(slot.id - 1));
}
