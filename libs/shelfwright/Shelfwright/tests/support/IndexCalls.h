#pragma once

// Helpers for driving the IDX interface from tests: owned strings, records
// that keep their input strings alive and hand back their outputs, and the
// common calls as one-liners.

#include "Shelfwright.h"
#include "TempHome.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct StringRelease {
    void operator()(IDXStringRef string) const { IDXStringRelease(string); }
};
using OwnedString = std::unique_ptr<const IDXString, StringRelease>;

OwnedString makeString(const std::string& text);

// An IDXITEM with its input strings. Outputs the library stores in the name
// or path slot are taken by takeName()/takePath(), which release them.
class Item {
public:
    Item& operation(std::uint8_t mask);
    Item& name(const std::string& text);
    Item& path(const std::string& text);
    Item& index(std::int32_t code);
    Item& attribute(std::uint8_t value);
    Item& state(std::uint8_t value);
    // Sets valid bits without an input value (outputs wanted).
    Item& want(std::uint32_t bits);
    // A slot is given but holds no string.
    Item& nullName();

    IDXITEM* get() { return &record; }
    IDXITEM& operator*() { return record; }
    IDXITEM* operator->() { return &record; }

    // The string the library stored in a slot since the last take (empty
    // when none); the string is released.
    std::string takeName();
    std::string takePath();
    ~Item();

private:
    std::string take(IDXStringRef& slot, IDXStringRef input);

    IDXITEM record {};
    IDXStringRef nameSlot = nullptr;
    IDXStringRef pathSlot = nullptr;
    OwnedString nameInput;
    OwnedString pathInput;
};

struct ImageRow {
    std::string path;
    std::int32_t index;
    bool operator==(const ImageRow&) const = default;
};

// One-line calls.
IDXRESULT addImage(const std::string& path, std::int32_t index, std::uint8_t attribute = 0);
IDXRESULT changeImage(const std::string& path, std::int32_t index);
IDXRESULT removeImage(const std::string& path, std::uint8_t state = 0);
// The picture's index code, or the failure code negated.
std::int32_t indexOf(const std::string& path);
// The new code (0 when refused, *result the code).
std::int32_t addIndex(const std::string& name, std::int32_t parent, IDXRESULT* result = nullptr,
                      std::uint8_t attribute = 0);
std::string indexName(std::int32_t code);
// Every picture in enumeration order, optionally restricted (operation
// bit 2) to a folder and an index.
std::vector<ImageRow> images(const std::string* folder = nullptr, const std::int32_t* index = nullptr);
// Every index code below the root, in enumeration order.
std::vector<std::int32_t> indexCodes();
// Every folder path from the start folder (nullptr: all).
std::vector<std::string> folders(const char* start = nullptr);

// Each test starts with a freshly set-up index (without a detection
// parameter file) in its own home, and tears it down afterwards.
class IndexFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;
};

inline const std::vector<std::int32_t> kPresetWalk = {
    1000000, 1010000, 1090000, 2000000, 2010000, 2020000, 2030000, 2040000, 2090000, 9000000,
};
