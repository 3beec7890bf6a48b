#pragma once

// Labelled pictures for the document-type recognition, at the resolutions
// scanners deliver and at 72 dpi with none stated: what the calibration
// chooses its thresholds on, and the held-out set that only judges the
// shipped parameter data. Both are measured as the index's scene detection
// hands them to the recogniser (ProductCopy.h). Documents are text pages
// rendered here with paper tint and noise, pages, cards, postcards, forms,
// tables and pages written on their upper half or quarter drawn by the
// evaluation set's generator with seeds of their own, typeset PDF pages
// rendered by poppler and the virtual scanner's pages; photographs are photos
// of python3-skimage and mate-backgrounds as prints scanned and as pictures
// of a camera or the web. No picture is committed: the package files are
// read where Debian installs them.

#include "PLUV.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace PluvSamples {

enum class Kind { Document, Photograph };
enum class Set { Calibration, HeldOut };

struct Labelled {
    QString name;
    Kind kind;
    QImage image;   // RGB888
    int dpi = 75;   // as the file would state it; 0: none
};

// The pictures of a set, in a fixed order. `missing` receives the package
// files that could not be read (the set is then incomplete).
std::vector<Labelled> load(Set set, QStringList* missing);

// A rendered text page (A4 at 75 dpi); the seed chooses words, layout,
// paper tint and noise.
QImage renderedTextPage(int seed);
// A photograph filling an A4 page at 75 dpi, as a photo print on the
// feeder would be scanned.
QImage photographPage(const QImage& photo);

QString photoFolder();

// Portable deterministic noise: the standard distributions differ between
// library versions, a hash of the position does not.
std::uint32_t mix(std::uint32_t value);

// A picture described as the index's scene detection describes its 75-dpi
// copy: device 0x1080, 5-mm margins, ByteOrder and ColorOrder 1, gamma bits
// 16; grey or colour pixels.
struct Described {
    tagPLUV_IMAGE_INFO info {};
    QImage pixels;
};
Described describe(const QImage& image, bool grey);

} // namespace PluvSamples
