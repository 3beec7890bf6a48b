#pragma once

// Intake of a push-scan event. When a button is pressed on a device, its
// software writes an event file into our runtime folder and starts (or
// reopens) the application; the file's name carries the second it was written.
//
// Outside input and what is refused: the event file is read only when it is a
// regular file of ours, not writable by group or others, not a link, and at
// most 64 KiB; it must be a UTF-8 property list whose dictionary has "FileID"
// "MorixKW_PushScan", a string "DeviceName" and an "EventData" of at least 31
// bytes. Anything else is skipped as if no file were there. The device files of
// the bundle's "Database" folder are read the same way, up to 1 MiB each.
// Main thread.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// The event-data block a device sends with a push-scan event.
using PushScanEventData = std::array<std::uint8_t, 31>;

struct PushScanEvent {
    QString path; // the event file
    QString dataSourceName; // the scanner (data-source) name of the matched device
    int scantype = 0; // -1: only the block describes the event
    int eventtype = 0;
    int documenttype = 0;
    PushScanEventData block {}; // all zero for the button-only devices ("Dravello Kyto")
};

// One device the application knows, from the bundle's "Database" folder.
struct PushScanDevice {
    QString twainDSName; // the "PLATEN" string: the SANE device name
    QString deviceName; // null when the file gives none
    bool network = false;
};

// Every device file of the bundle's "Database" folder that names a "PLATEN",
// in file-name order.
QList<PushScanDevice> pushScanDeviceList();

// Looks for the event file of the current second and of each of the four
// seconds before, newest first. True when one was found that matches a known
// device; `event` is then filled.
bool GetPushScanFile(PushScanEvent* event);
