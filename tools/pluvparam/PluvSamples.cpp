/*
 * Builds the labelled pictures by rendering, loading and rescaling, and describes a picture for
 * the recogniser. load walks the sources in a fixed order; the set column of the tables, the seed
 * ranges and the position in kMatePhotos decide which set a picture belongs to. Rendered and
 * typeset pages pass through scanLook last, while photographs are only resized or cropped.
 * Randomness comes from mix alone, either chained by Draws or hashed from a pixel's position, so a
 * changed constant, seed or order of draws changes the pictures and with them the calibrated data.
 */
#include "PluvSamples.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include "SceneSet.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PluvSamples {

namespace {

constexpr int kA4Width = 620;    // 210 mm at 75 dpi
constexpr int kA4Height = 877;   // 297 mm
constexpr int kPrintLongSide = 443;   // a 10 x 15 cm print

// A seeded sequence in which each number is the hash of the state before it plus a constant. The
// constant matters because mix(0) is 0: without it a state of zero would repeat for good. One
// extra draw shifts what all later draws return.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : state(mix(seed * 2654435761U + 1)) {}
    std::uint32_t next() { return state = mix(state + 0x9E3779B9U); }
    // Both ends are included: between(1, 4) takes next() % 4 and gives 1 to 4. `high` must not be
    // below `low`; at low - 1 the modulus would be zero.
    int between(int low, int high) { return low + static_cast<int>(next() % std::uint32_t(high - low + 1)); }

private:
    std::uint32_t state;
};

const char* const kWords[] = {
    "the", "scanner", "page", "of", "and", "document", "to", "a", "in", "is", "that", "for", "with", "as", "on",
    "report", "account", "invoice", "number", "total", "amount", "date", "customer", "order", "delivery",
    "quarterly", "results", "meeting", "agenda", "minutes", "committee", "members", "approved", "budget",
    "project", "schedule", "contract", "terms", "conditions", "payment", "within", "thirty", "days", "receipt",
    "section", "paragraph", "table", "figure", "summary", "introduction", "method", "analysis", "conclusion",
    "reference", "appendix", "policy", "insurance", "coverage", "claim", "service", "office", "address",
    "telephone", "signature", "please", "return", "copy", "before", "after", "during", "between", "under",
    "management", "department", "statement", "balance", "interest", "rate", "annual", "monthly", "notice",
};
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));

// Needs at least one word, because the first character is raised without a check for an empty
// text. It takes one draw per word, so the word count also moves the draws that follow.
QString sentence(Draws& draws, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(kWords[draws.between(0, kWordCount - 1)]);
    QString text = out.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

// Paper tint and sensor noise, as a scanned sheet shows them.
QImage scanLook(const QImage& page, std::uint32_t seed, int noise)
{
    QImage out = page.convertToFormat(QImage::Format_RGB888);
    Draws draws(seed);
    const int tint[3] = {draws.between(0, 6), draws.between(2, 10), draws.between(6, 20)};
    for (int y = 0; y < out.height(); ++y) {
        std::uint8_t* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                // The noise hashes the sample's position instead of drawing in sequence, so a
                // sample's value doesn't depend on the order of the loops. The positions stay
                // distinct while a row has at most 4099 samples; an A4 page has 620 * 3 = 1860.
                const std::uint32_t h = mix(seed ^ (std::uint32_t(y) * 4099u + std::uint32_t(x) * 3u + std::uint32_t(c)));
                const int n = static_cast<int>(h % std::uint32_t(2 * noise + 1)) - noise;
                // The tint scales the sample, so it shows on paper and fades toward ink: with a
                // tint of 20, white 255 becomes 235 and black stays 0. The noise lies between
                // -noise and +noise and may leave the byte range at either end, hence the clamp.
                const int v = row[3 * x + c] * (255 - tint[c]) / 255 + n;
                row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return out;
}

QImage scaledTo75Dpi(const QImage& image, int width, int height)
{
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// The longer side becomes 443 pixels whichever way the photo lies, and smaller photos are
// enlarged: 600 x 400 gives a scale of 0.738 and a print of 443 x 295.
QImage photoPrint(const QImage& photo)
{
    const double scale = double(kPrintLongSide) / std::max(photo.width(), photo.height());
    return scaledTo75Dpi(photo, int(std::lround(photo.width() * scale)), int(std::lround(photo.height() * scale)));
}

struct PhotoFile {
    const char* file;
    Set set;
};

// Natural photographs among the package's pictures; textures, microscope
// slides and synthetic test images are left out.
constexpr PhotoFile kPhotos[] = {
    {"coins.png", Set::Calibration},
    {"moon.png", Set::Calibration},
    {"motorcycle_left.png", Set::Calibration},
    {"hubble_deep_field.jpg", Set::Calibration},
    {"chelsea.png", Set::HeldOut},
    {"coffee.png", Set::HeldOut},
    {"rocket.jpg", Set::HeldOut},
    {"motorcycle_right.png", Set::HeldOut},
    {"retina.jpg", Set::HeldOut},
};

// firstPage counts from 0, as poppler does, while the picture names and the messages about missing
// pages count from 1. A step of 3 takes the pages at 0, 3, 6 and so on, up to the document's end.
struct PdfFile {
    const char* path;
    Set set;
    int firstPage;
    int step;
};

constexpr PdfFile kPdfs[] = {
    {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", Set::Calibration, 0, 3},
    {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", Set::HeldOut, 0, 2},
};

struct ScannerPage {
    const char* file;
    Set set;
};

constexpr ScannerPage kScannerPages[] = {
    {"document-a4.png", Set::Calibration},
    {"feeder/page-1.png", Set::Calibration},
    {"feeder/page-2.png", Set::Calibration},
    {"feeder/page-3.png", Set::Calibration},
    {"letter/letter-1.png", Set::Calibration},
    {"feeder/page-4.png", Set::HeldOut},
    {"feeder/page-5.png", Set::HeldOut},
    {"feeder/page-6.png", Set::HeldOut},
    {"letter/letter-2.png", Set::HeldOut},
};

// Seeds of the rendered text pages.
constexpr int kCalibrationPages[2] = {1, 12};
// First and last seed, both included: 8 pages here and 12 for the calibration. The two ranges must
// not overlap, or a held-out page would repeat one that the thresholds were chosen on.
constexpr int kHeldOutPages[2] = {101, 108};

// Photos of mate-backgrounds as prints and camera pictures.
const char* const kMatePhotos[] = {"Aqua", "Blinds", "Dune", "FreshFlower", "Garden", "GreenMeadow", "LadyBird",
    "RainDrops", "Storm", "TwoWings", "Wood", "YellowFlower"};

// How a photo reaches the index: long side in pixels and the resolution its
// file states (0: none).
struct PhotoScan {
    int longSide;
    int dpi;
};
// The order matters: load takes alternate entries, beginning at an offset that depends on the
// photo. With six entries the calibration gets 1024, 750 and 900 pixels and the held-out set 1800,
// 1400 and 2400. An odd number of entries would end this split.
constexpr PhotoScan kPhotoScans[] = {{1800, 300}, {1024, 0}, {1400, 200}, {750, 150}, {2400, 400}, {900, 72}};

// Drawn documents of every paper and layout, and the resolutions they are
// drawn at; the seeds stay clear of the evaluation set's (below 10000).
constexpr SceneSet::Kind kDrawnKinds[] = {SceneSet::Kind::A4, SceneSet::Kind::Letter, SceneSet::Kind::A5,
    SceneSet::Kind::B5, SceneSet::Kind::Legal, SceneSet::Kind::Card, SceneSet::Kind::Postcard};
constexpr int kDrawnDpis[] = {150, 300, 0, 200, 400, 100, 240};
// As many as there are resolutions, so each paper is drawn once at each of them. It must stay at
// 100 or below, the distance between the seeds of two kinds.
constexpr int kDrawnPerKind = 7;

QImage scanOf(const QImage& photo, const PhotoScan& scan)
{
    const double scale = double(scan.longSide) / std::max(photo.width(), photo.height());
    return photo.scaled(int(std::lround(photo.width() * scale)), int(std::lround(photo.height() * scale)),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

} // namespace

// Each step can be undone (a shift folded in by exclusive or, a product with an odd constant), so
// different inputs never give the same result.
std::uint32_t mix(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

QString photoFolder()
{
    return QStringLiteral("/usr/lib/python3/dist-packages/skimage/data");
}

// Layout, words and noise strength come from one Draws in the order of the statements, so moving
// or adding a draw changes the rest of the page for every seed. The text also depends on the
// DejaVu fonts that are installed.
QImage renderedTextPage(int seed)
{
    // Drawn at 150 dpi and reduced, as a scanner's optics and the index's
    // reduction to 75 dpi would.
    Draws draws(static_cast<std::uint32_t>(seed));
    QImage page(2 * kA4Width, 2 * kA4Height, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = draws.between(110, 180);
    const int columns = draws.between(1, 4) == 4 ? 2 : 1;
    const int gap = 40;
    // For example, a margin of 150 and two columns leave (1240 - 300 - 40) / 2 = 450 pixels a
    // column, and one column gets 940.
    const int columnWidth = (page.width() - 2 * margin - (columns - 1) * gap) / columns;

    QFont heading(QStringLiteral("DejaVu Serif"));
    heading.setPixelSize(draws.between(34, 46));
    heading.setBold(true);
    painter.setFont(heading);
    const bool colouredHeading = draws.between(0, 2) == 0;
    painter.setPen(colouredHeading ? QColor(20, 60, 140) : QColor(10, 10, 10));
    int y = margin;
    painter.drawText(QRect(margin, y, page.width() - 2 * margin, 120), Qt::AlignLeft | Qt::TextWordWrap,
        sentence(draws, draws.between(3, 6)));
    y += 130;
    if (draws.between(0, 1) == 0) {
        painter.fillRect(margin, y - 20, page.width() - 2 * margin, 4, colouredHeading ? QColor(20, 60, 140) : Qt::black);
        y += 10;
    }

    QFont body(draws.between(0, 1) ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    // Pixel sizes keep the type independent of the resolution Qt assumes for the image. At 150
    // dpi, 18 to 26 pixels are about 8.6 to 12.5 points.
    body.setPixelSize(draws.between(18, 26));
    painter.setFont(body);
    painter.setPen(QColor(15, 15, 15));
    const int lineHeight = body.pixelSize() * 3 / 2;
    const int bottom = page.height() - margin;
    const bool withTable = draws.between(0, 2) == 0;
    for (int column = 0; column < columns; ++column) {
        const int left = margin + column * (columnWidth + gap);
        int top = y;
        while (top + lineHeight < bottom) {
            // The table is drawn only if a paragraph happens to end in the window of one line
            // height below the middle, so a page with withTable set may still have none. The table
            // moves `top` on by seven line heights, past the window, so it can't come twice.
            if (withTable && column == 0 && top > page.height() / 2 && top < page.height() / 2 + lineHeight) {
                // A ruled table of figures.
                const int rows = 6, cells = 4;
                const int cellWidth = columnWidth / cells;
                for (int r = 0; r < rows && top + lineHeight < bottom; ++r) {
                    for (int c = 0; c < cells; ++c) {
                        const QRect cell(left + c * cellWidth, top, cellWidth, lineHeight);
                        painter.drawRect(cell);
                        painter.drawText(cell.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
                            QString::number(draws.between(10, 99999)));
                    }
                    top += lineHeight;
                }
                top += lineHeight;
                continue;
            }
            const int lines = draws.between(3, 9);
            const QString paragraph = sentence(draws, lines * 11);
            // The box allows one line more than planned but never reaches into the bottom margin;
            // text that doesn't fit is cut off there.
            const QRect box(left, top, columnWidth, std::min(lines * lineHeight + lineHeight, bottom - top));
            QRect used;
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, paragraph, &used);
            // The next paragraph follows the height the wrapped text took, not that of the box.
            // The added part is above zero, so the loop ends even if nothing was drawn.
            top += used.height() + lineHeight / 2 + 1;
        }
    }
    painter.end();
    // Tint and noise come after the reduction, since averaging the pixels would smooth the noise
    // away.
    return scanLook(scaledTo75Dpi(page, kA4Width, kA4Height), std::uint32_t(seed) * 7919u, draws.between(2, 6));
}

QImage photographPage(const QImage& photo)
{
    // Filling the page: scaled to cover it, the middle kept.
    const double scale = std::max(double(kA4Width) / photo.width(), double(kA4Height) / photo.height());
    // Rounding up keeps the scaled photo at least as large as the page; a pixel short, and copy
    // would fill the edge with black. A photo of 1000 x 500 is scaled by 1.754 to about 1754 x
    // 877, and some 567 columns are cut from either side.
    const QImage covered = photo.scaled(int(std::ceil(photo.width() * scale)), int(std::ceil(photo.height() * scale)),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return covered
        .copy((covered.width() - kA4Width) / 2, (covered.height() - kA4Height) / 2, kA4Width, kA4Height)
        .convertToFormat(QImage::Format_RGB888);
}

// A file that can't be read is noted in `missing` and skipped, so that one run names them all.
// `missing` must not be null and isn't cleared here. Pictures added without a resolution keep the
// default of 75 dpi.
std::vector<Labelled> load(Set set, QStringList* missing)
{
    std::vector<Labelled> out;
    const auto& pages = set == Set::Calibration ? kCalibrationPages : kHeldOutPages;
    for (int seed = pages[0]; seed <= pages[1]; ++seed)
        out.push_back({QStringLiteral("text-page-%1").arg(seed), Kind::Document, renderedTextPage(seed)});

    for (const PdfFile& pdf : kPdfs) {
        if (pdf.set != set)
            continue;
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromLatin1(pdf.path));
        if (!document || document->isLocked()) {
            missing->append(QString::fromLatin1(pdf.path));
            continue;
        }
        for (int index = pdf.firstPage; index < document->numPages(); index += pdf.step) {
            const std::unique_ptr<Poppler::Page> page = document->page(index);
            const QImage rendered = page ? page->renderToImage(75, 75) : QImage();
            if (rendered.isNull()) {
                missing->append(QStringLiteral("%1 page %2").arg(QString::fromLatin1(pdf.path)).arg(index + 1));
                continue;
            }
            out.push_back({QStringLiteral("%1-page-%2").arg(QFileInfo(QString::fromLatin1(pdf.path)).baseName()).arg(index + 1),
                Kind::Document, scanLook(rendered, std::uint32_t(index) * 31u + 5u, 3)});
        }
    }

    const QString scannerFolder = QStringLiteral(TESSARO_SOURCE_DIR "/resources/sane/pages/");
    for (const ScannerPage& page : kScannerPages) {
        if (page.set != set)
            continue;
        const QImage image(scannerFolder + QString::fromLatin1(page.file));
        if (image.isNull()) {
            missing->append(scannerFolder + QString::fromLatin1(page.file));
            continue;
        }
        // 100-dpi page images, as the virtual scanner delivers them.
        out.push_back({QStringLiteral("scanner-") + QFileInfo(QString::fromLatin1(page.file)).baseName(), Kind::Document,
            image.convertToFormat(QImage::Format_RGB888), 100});
    }

    // Seeds 10000 apart keep the drawn documents of the two sets different although they share
    // kinds, variants and resolutions.
    const std::uint32_t drawnSeed = set == Set::Calibration ? 20000 : 30000;
    for (const SceneSet::Kind kind : kDrawnKinds) {
        for (int i = 0; i < kDrawnPerKind; ++i) {
            const int dpi = kDrawnDpis[std::size_t(i + int(kind)) % std::size(kDrawnDpis)];
            const std::uint32_t seed = drawnSeed + std::uint32_t(int(kind)) * 100 + std::uint32_t(i);
            out.push_back({QStringLiteral("drawn-%1-%2-%3").arg(QString::fromLatin1(SceneSet::kindName(kind))).arg(i).arg(dpi),
                Kind::Document, SceneSet::renderDocument(kind, seed, i, dpi), dpi});
        }
    }

    for (const PhotoFile& photo : kPhotos) {
        if (photo.set != set)
            continue;
        const QString path = photoFolder() + QLatin1Char('/') + QString::fromLatin1(photo.file);
        const QImage image(path);
        if (image.isNull()) {
            missing->append(path);
            continue;
        }
        const QString base = QFileInfo(path).baseName();
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        out.push_back({QStringLiteral("photo-print-") + base, Kind::Photograph, photoPrint(rgb)});
        out.push_back({QStringLiteral("photo-page-") + base, Kind::Photograph, photographPage(rgb)});
        out.push_back({QStringLiteral("photo-as-is-") + base, Kind::Photograph, rgb, 0});
    }
    int index = 0;
    for (const char* name : kMatePhotos) {
        // Every other one for either set.
        if ((index++ % 2 == 0) != (set == Set::Calibration))
            continue;
        const QString path = QStringLiteral("/usr/share/backgrounds/mate/nature/%1.jpg").arg(QString::fromLatin1(name));
        const QImage image(path);
        if (image.isNull()) {
            missing->append(path);
            continue;
        }
        for (std::size_t k = 0; k < std::size(kPhotoScans); k += 2) {
            // `index` was already advanced by the test above, so it is odd for calibration photos
            // and even for held-out ones. The first photo has index 1 and takes the entries 1, 3
            // and 5.
            const PhotoScan& scan = kPhotoScans[(k + std::size_t(index)) % std::size(kPhotoScans)];
            out.push_back({QStringLiteral("photo-%1-%2-%3").arg(QString::fromLatin1(name)).arg(scan.longSide).arg(scan.dpi),
                Kind::Photograph, scanOf(image, scan), scan.dpi});
        }
    }
    return out;
}

Described describe(const QImage& image, bool grey)
{
    Described d;
    d.pixels = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    tagPLUV_IMAGE_INFO& info = d.info;
    info.Device = 0x1080;
    info.Colors = grey ? 1 : 3;
    info.BitsPerColor = 8;
    info.ByteOrder = 1;
    info.ColorOrder = 1;
    info.Width = static_cast<std::uint32_t>(d.pixels.width());
    // Taken from the image, because Qt may pad rows: 75 RGB pixels are 225 bytes but can fill 228.
    info.RowBytes = static_cast<std::uint32_t>(d.pixels.bytesPerLine());
    info.Height = static_cast<std::uint32_t>(d.pixels.height());
    info.ResolutionX = info.ResolutionY = 75;
    // The pixels of 5 mm, kept only while at least 50 pixels remain.
    const std::uint32_t margin = 75 * 5 * 10 / 254;
    // The margin is 3750 / 254, cut to 14 pixels. The first comparison guards the unsigned
    // subtraction, which would wrap for a width below 28. A width of 78 keeps its margins and
    // leaves 50 pixels; at 77 only 49 would remain, so the whole width is used.
    const bool marginX = info.Width > 2 * margin && info.Width - 2 * margin >= 50;
    const bool marginY = info.Height > 2 * margin && info.Height - 2 * margin >= 50;
    info.AreaLeft = marginX ? margin : 0;
    info.AreaTop = marginY ? margin : 0;
    info.AreaWidth = info.Width - 2 * info.AreaLeft;
    info.AreaHeight = info.Height - 2 * info.AreaTop;
    info.GammaInputBits = info.GammaOutputBits = 16;
    return d;
}

} // namespace PluvSamples
