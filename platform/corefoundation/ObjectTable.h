#pragma once

// Fixed-layout records hold objects (URLs, strings, paths) as 8-byte ids into
// this process-wide table instead of pointers. Equal values get equal ids, so
// comparing records byte by byte still compares values. Id 0 means "none".
// Thread-safe.

#include <QVariant>

#include <cstdint>

struct ObjectSlot {
    std::uint64_t id = 0;
    bool isEmpty() const { return id == 0; }
};
static_assert(sizeof(ObjectSlot) == 8);

class ObjectTable {
public:
    static ObjectTable& shared();

    // A null or invalid value gives the empty slot.
    ObjectSlot intern(const QVariant& value);
    QVariant value(ObjectSlot slot) const;

    // Convenience for the common slot kinds.
    ObjectSlot internString(const QString& text) { return text.isNull() ? ObjectSlot{} : intern(text); }
    QString string(ObjectSlot slot) const { return value(slot).toString(); }

private:
    ObjectTable() = default;
    struct State;
    State& state() const;
};
