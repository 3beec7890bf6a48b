#pragma once

// One IDXITEM built from an index-item dictionary, holding the strings it
// hands the library and taking the strings the library hands back (each is
// released once read).

#include "Shelfwright.h"

#include <QString>

#include <cstdint>

class IndexRecord {
public:
    explicit IndexRecord(std::uint8_t operation);
    ~IndexRecord();
    IndexRecord(const IndexRecord&) = delete;
    IndexRecord& operator=(const IndexRecord&) = delete;

    void setName(const QString& text);
    void setPath(const QString& text);
    void setIndex(std::int32_t code);
    void setAttribute(std::uint8_t attribute);
    // The state byte without its valid bit: the wrapper never overrides a
    // protection.
    void setState(std::uint8_t state) { record.state = state; }
    // Valid bits of outputs wanted (their slots start empty).
    void want(std::uint32_t bits);

    IDXITEM* get() { return &record; }
    const IDXITEM& operator*() const { return record; }
    const IDXITEM* operator->() const { return &record; }

    // The string the library stored in the name or path slot since the last
    // take; a null QString when it stored none.
    QString takeName();
    QString takePath();

private:
    static IDXStringRef make(const QString& text);
    static QString take(IDXStringRef& slot, IDXStringRef input);

    IDXITEM record {};
    IDXStringRef nameSlot = nullptr;
    IDXStringRef pathSlot = nullptr;
    IDXStringRef nameInput = nullptr;
    IDXStringRef pathInput = nullptr;
};
