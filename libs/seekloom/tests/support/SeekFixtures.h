#pragma once

// Small files for the search tests: narrow-form PDFs, JPEGs with an Exif
// block of chosen tags, and a driver that runs one search to its end on a
// ManualClock.

#include "Seekloom.h"
#include "TextPdfKinds.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ManualClock;

// A one-page PDF of the narrow form: classic xref, one key a line, the
// content lines given (for example "BT", "<82A0> Tj", "ET").
using TextPdfKinds::narrowPdf;

struct ExifTag {
    std::uint16_t tag;
    std::uint16_t type;   // 2 ASCII, 4 LONG, 7 UNDEFINED
    QByteArray value;     // ASCII without its NUL; it is added
};
// A small JPEG whose Exif block holds `image` tags (IFD0) and `exif` tags
// (Exif IFD); `paddingBefore` bytes of a comment segment precede it.
QByteArray exifJpeg(const std::vector<ExifTag>& image, const std::vector<ExifTag>& exif, int paddingBefore = 0);

// One search through the C interface, run until its end on `clock`.
struct SearchRun {
    std::vector<std::string> hits;
    int ends = 0;
    int endsInsideCalls = 0;
    std::size_t cancelAtHit = 0;   // cancels from the callback of this hit (1-based)
};
// The record's callback reports into the run installed here.
void installRun(SearchRun* run);
std::int32_t recordResult(const char* path, SEARCH_STATUS status);
// Starts the search and advances the clock until one end has come.
void runSearch(ManualClock& clock, SEARCH_PREDICATE& predicate, SearchRun& run);
// Processes events and advances the clock until the run has its end.
void waitForEnd(ManualClock& clock, SearchRun& run, int ends = 1);
