#pragma once

// The desktop entries that handle mailto: URLs, found the way the desktop
// finds them: where an applications folder carries a current mime index
// (the mimeinfo.cache its desktop keeps), only the entries it names are
// read; with an older index, those and the entries written after it; a
// folder without one has every entry read. Each candidate is read before
// it counts, so an index naming an entry that no longer handles mailto:
// adds nothing. Qt Core only; any thread.

#include <QString>
#include <QStringList>

#include <optional>

// The entry files handling mailto: in every applications folder (the
// user's first), an id met twice counting only once, in id order.
QStringList mailtoEntryFiles();

// The entry ids a mime index file lists for `mimeType`; nullopt when the
// file cannot be read or is no mime index.
std::optional<QStringList> mimeIndexEntries(const QString& indexFile, const QString& mimeType);
