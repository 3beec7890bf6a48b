#pragma once

// The private pasteboard and drag types of the application, as MIME types,
// and the form of their content: a random token fixed for this process,
// then plain values (record numbers, UTF-8 paths, ids of a process-local
// registry), never addresses. A receiver drops content whose token is not
// its own process's, so nothing dragged in from another program acts here.

#include <QByteArray>
#include <QList>

// Picture records dragged from a grid to the lists and trees.
inline constexpr char kMFPImageFilePasteboardType[] = "application/x-tessaro-mfp-image-file";
// Scanner-button links.
inline constexpr char kMFPLinkImageFilePasteboardType[] = "application/x-tessaro-mfp-link-image-file";
// Items and pages of the PDF page editor's tables.
inline constexpr char kWDCImageFilePasteboardType[] = "application/x-tessaro-wdc-image-file";
// A column of the save preview strip.
inline constexpr char kMFPThumbnailDragPboard[] = "application/x-tessaro-mfp-thumbnail-drag";

namespace PrivatePasteboard {

// This process's token (16 random bytes, hex), made on first use.
QByteArray processToken();
// The content for `values`: the token, then each value, separated by newlines.
QByteArray content(const QList<QByteArray>& values);
// The values of `data` when it carries this process's token; false otherwise.
bool values(const QByteArray& data, QList<QByteArray>* values);

} // namespace PrivatePasteboard
