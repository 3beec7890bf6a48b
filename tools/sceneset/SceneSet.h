#pragma once

// The evaluation set of filing by content: pictures of nine kinds as users
// scan or import them (pages of five papers, business cards, postcards,
// photos with and without people), made here from public pictures that
// Debian packages install and from pages drawn here, at the resolutions
// scanners deliver (150 to 600 dpi) and at 72 dpi with no resolution stored,
// as PNG, JPEG (some with a camera's Exif block) and TIFF of several kinds.
//
// Disjoint from what the two trainers learn from: the face detector's
// trainer uses the LFW faces that are not held out, python3-skimage's
// textures and photos and mate-backgrounds; the recogniser's calibration
// uses its own rendered pages, typeset PDFs and the virtual scanner's
// pages. Here the people are the held-out LFW faces and three whole photos
// of people, the face-free photos come from plasma-workspace-wallpapers and
// dde-account-faces, and the pages are drawn by a generator of their own.
// The same build always gives the same pictures.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace SceneSet {

enum class Kind { A4, Letter, A5, B5, Legal, Card, Postcard, PhotoWithPeople, PhotoWithoutPeople };
inline constexpr int kKindCount = 9;

const char* kindName(Kind kind);
// The category a picture of this kind belongs in.
std::int32_t expectedCode(Kind kind);

enum class Format { Png, Jpeg, TiffRgb, TiffRgbLzw, TiffGrey, TiffBilevel, TiffRgb16 };

struct Sample {
    QString name;          // the file's base name
    Kind kind;
    QImage image;          // RGB888, or Grayscale8 for a grey scan
    int dpi = 0;           // stored resolution; 0: the file states none
    Format format = Format::Png;
    bool cameraExif = false;   // a JPEG with Exif FileSource 3
    std::vector<QRect> faces;  // people: the pasted faces' boxes
};

// Every picture, in a fixed order, or the first `perKind` of each kind.
// `missing` names the package files that could not be read; the set is then
// smaller.
std::vector<Sample> build(QStringList* missing, int perKind = 0);

// Writes the sample into `folder` under its name and the format's suffix;
// the written path, or an empty string when writing failed.
QString write(const Sample& sample, const QString& folder);

// A page, card or postcard of this kind drawn at `dpi` (0: at 72 dpi) with a
// scan's look; `seed` chooses its words, fonts, colours and noise, `index`
// its layout (and for postcards whether `vignette` is on it). The set's own
// pictures use seeds below 10000.
QImage renderDocument(Kind kind, std::uint32_t seed, int index, int dpi, const QImage& vignette = {});

// The drawn and pasted parts, for the set's own use: the pages, cards and
// postcards (some postcards carry one of `vignettes`), and the photos.
std::vector<Sample> documents(const std::vector<QImage>& vignettes, int perKind);
std::vector<Sample> photos(QStringList* missing, int perKind);

// The validation set that places the face detector's operating point:
// face-free photos from sources neither this set nor the trainers use, each
// at one of the set's sizes and as four small crops of 200 pixels.
std::vector<Sample> validationPhotos(QStringList* missing);

} // namespace SceneSet
