#pragma once

// PrinterList.plist of the model folder: the printers the database knows, in
// the order of their priority:
//   "FormatVersion" 1
//   "Printers" [ { "PrinterName", "ModelNameForPopupMenu", "DBFileName",
//                  "IsNetwork", "MACAddress", "SaneDevice" } ]
// Damaged input: a list that breaks any rule (unknown key, missing name, a
// name over 255 bytes, a printer name or SANE device listed twice, a database
// file name that is not a plain name, a MAC address that is not twelve
// hexadecimal digits, a network printer without one) is refused whole.

#include <QList>
#include <QString>

#include <optional>

struct PrinterListEntry {
    QString printerName;
    QString modelNameForPopupMenu;
    QString dbFileName;
    bool isNetwork = false;
    QString macAddress;   // upper case; empty for USB devices
    QString saneDevice;
};

// "generic" names the model made from a device's own option constraints.
inline constexpr const char* kGenericDBFileName = "generic";

class PrinterList {
public:
    static std::optional<QList<PrinterListEntry>> read(const QString& path, QString* error);
    // Twelve hexadecimal digits; gives them in upper case.
    static bool normalizeMACAddress(const QString& text, QString* out);
};
