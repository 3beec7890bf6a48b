#pragma once

// The scan size codes 0..25 with their paper sizes, read from the
// application folder's models/SizeCodes.plist (documented beside it as
// SizeCodes.md). The scanner layer and the model database share it.
//
// Damaged input: a file that is not a well-formed table of all 26 codes (each
// once, sizes positive, merge codes naming a part code) is refused whole; the
// table is then empty and every look-up fails.
//
// Any thread once loaded; shared() loads on first use.

#include <QList>
#include <QString>

#include <optional>

struct SizeCode {
    enum class Area {
        Fixed,      // a paper size, placed at the top-left corner of the area
        Full,       // the whole area of the source (automatic sizes)
        Custom,     // the custom rectangle of the settings
        Merge,      // a two-part merge size: scanned as mergePart, never sent to the device
    };
    int code = -1;
    QString nameKey;        // message key of the size's title
    double widthMM = 0;     // nominal size; for Full the usual largest sheet
    double heightMM = 0;
    Area area = Area::Fixed;
    int mergePart = -1;     // Merge: the part size code
};

class SizeCodeTable {
public:
    static const SizeCodeTable& shared();
    // Reads a table file; nullopt and a reason when it is refused.
    static std::optional<SizeCodeTable> load(const QString& path, QString* error = nullptr);

    const SizeCode* find(int code) const;
    const QList<SizeCode>& codes() const { return entries; }
    bool isEmpty() const { return entries.isEmpty(); }

private:
    QList<SizeCode> entries;
};
