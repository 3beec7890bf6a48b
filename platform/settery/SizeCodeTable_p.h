#pragma once

// The physical sizes behind the scan-size codes, from the scanner layer's
// SizeCodes.plist (size code -> name key, width and height in millimetres).
// Used only to offer a device without a model file the sizes that fit its
// scan area. Damaged input: entries without a code, width or height are
// skipped; an unreadable file gives an empty table.

#include <QMap>
#include <QSizeF>
#include <QString>

class SizeCodeTable {
public:
    static QMap<int, QSizeF> read(const QString& path);
};
