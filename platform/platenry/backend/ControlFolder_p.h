#pragma once

// Faults and button presses of a virtual device, from its control folder
// $XDG_RUNTIME_DIR/Tessaro/vdev/<device>/, made by tests and people:
//   jam          (text: sheet number, default 1) the feeder jams at that sheet
//   no-paper     the feeder is empty
//   cover-open   the cover is open
//   io-error     the device fails in the middle of a page
//   short-page   each page ends after two thirds of the lines announced
//   long-page    each page goes on past the lines announced
//   busy         the device is busy when opened
//   press-<name> that button reads pressed once; the entry is then removed
// Read at the moment each matters; nothing is cached. The folder is made
// (mode 0700) when the device opens.

#include <string>

class ControlFolder {
public:
    explicit ControlFolder(const std::string& deviceName);

    bool has(const char* entry) const;
    // The sheet (from 1) at which the feeder jams; 0 when it does not.
    int jamSheet() const;
    // True once per press entry, which is removed.
    bool takePress(const std::string& button) const;

private:
    std::string folder;   // empty without a runtime folder
};
