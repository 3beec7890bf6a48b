// The set's photos: face-free photos of plasma-workspace-wallpapers,
// dde-account-faces and python3-skimage; people as three whole photos and as
// held-out LFW faces set into face-free photos as figures (hair, a tinted
// face, shoulders). Each photo is brought to a camera's, a print scan's or a
// web picture's size, resolution and file kind.

#include "SceneSet.h"
#include "SceneSetDraws_p.h"

#include "KvdHeldOut.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace SceneSet {

namespace {

namespace heldout = kvd::heldout;

const QString kSkimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
const QString kWallpapers = QStringLiteral("/usr/share/wallpapers/");
const QString kAccountFaces = QStringLiteral("/var/lib/AccountsService/icons/bigger/");

// Real photographs among the wallpapers; the drawn ones are left out.
const char* const kWallpaperPhotos[] = {"BytheWater", "ColdRipple", "DarkestHour", "EveningGlow", "FallenLeaf",
    "Grey", "Kite", "OneStandsOut", "Path", "summer_1am"};

struct PeoplePhoto {
    QString path;
    const char* name;
};

QImage readRgb(const QString& path, QStringList* missing)
{
    const QImage image(path);
    if (image.isNull()) {
        missing->append(path);
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

// How a photo reaches the index: its pixel size, stored resolution and file.
struct Variant {
    double aspect;      // long side over short side
    int longSide;
    int dpi;            // 0: none stored
    Format format;
    bool cameraExif;
};
constexpr Variant kVariants[] = {
    {1.5, 3000, 72, Format::Jpeg, true},          // a camera's picture
    {1.5, 1800, 300, Format::Png, false},          // a 4 x 6 in print scanned at 300 dpi
    {4.0 / 3.0, 800, 0, Format::Jpeg, false},      // a web picture
    {1.4, 1400, 200, Format::TiffRgbLzw, false},   // a 5 x 7 in print at 200 dpi
    {1.5, 3600, 600, Format::Jpeg, false},         // a 4 x 6 in print at 600 dpi
    {1.43, 750, 150, Format::TiffRgb, false},      // a 3.5 x 5 in print at 150 dpi
    {1.5, 2400, 400, Format::TiffRgb16, false},    // a 4 x 6 in print at 400 dpi, 48 bits
    {1.33, 1024, 72, Format::Png, false},          // a screen picture at 72 dpi
};
constexpr int kVariantCount = int(std::size(kVariants));

// The middle of `photo` with the variant's proportions (in the photo's own
// orientation, or upright for `portrait`), scaled to its size.
QImage framed(const QImage& photo, const Variant& v, bool portrait)
{
    const bool upright = portrait || photo.height() > photo.width();
    const double aspect = upright ? 1.0 / v.aspect : v.aspect;
    int width = photo.width();
    int height = int(std::lround(width / aspect));
    if (height > photo.height()) {
        height = photo.height();
        width = int(std::lround(height * aspect));
    }
    const QImage crop = photo.copy((photo.width() - width) / 2, (photo.height() - height) / 2, width, height);
    const int longSide = v.longSide;
    const QSize size = upright ? QSize(int(std::lround(longSide / v.aspect)), longSide)
                               : QSize(longSide, int(std::lround(longSide / v.aspect)));
    return crop.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
}

const QColor kSkins[] = {QColor(255, 219, 186), QColor(241, 194, 157), QColor(224, 172, 128), QColor(198, 134, 88),
    QColor(141, 85, 54), QColor(255, 205, 178)};
const QColor kHair[] = {QColor(25, 20, 18), QColor(70, 45, 30), QColor(150, 110, 60), QColor(200, 190, 170),
    QColor(110, 60, 30)};
const QColor kClothes[] = {QColor(30, 50, 110), QColor(150, 25, 35), QColor(235, 235, 230), QColor(40, 40, 40),
    QColor(60, 120, 70), QColor(210, 160, 40)};

// One figure: shoulders, hair, and the face crop tinted to a skin tone,
// feathered into the photo. `side` is the face box's side; returns the box.
QRect paintFigure(QImage& photo, const float* crop, Draws& d, int x, int y, int side)
{
    const double cropScale = side / 20.6;   // the face box is 20.6 of the crop's 25 pixels
    const QRectF cropRect(x - 1.9 * cropScale, y - 4.25 * cropScale, 25 * cropScale, 25 * cropScale);
    const QColor skin = kSkins[d.between(0, 5)];
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(skin.darker(115));
        p.drawRect(QRectF(x + side * 0.3, y + side * 0.75, side * 0.4, side * 0.45));
        p.setBrush(kClothes[d.between(0, 5)]);
        p.drawRoundedRect(QRectF(x - side * 0.7, y + side * 1.1, side * 2.4, side * 2.2), side * 0.6, side * 0.6);
        p.setBrush(kHair[d.between(0, 4)]);
        p.drawEllipse(QRectF(cropRect.left() - side * 0.05, cropRect.top() - side * 0.25, cropRect.width() + side * 0.1,
            cropRect.height() * 0.85));
    }
    for (int py = int(cropRect.top()); py < int(cropRect.bottom()); ++py) {
        if (py < 0 || py >= photo.height())
            continue;
        std::uint8_t* row = photo.scanLine(py);
        for (int px = int(cropRect.left()); px < int(cropRect.right()); ++px) {
            if (px < 0 || px >= photo.width())
                continue;
            const double cx = (px + 0.5 - cropRect.left()) / cropScale - 0.5;
            const double cy = (py + 0.5 - cropRect.top()) / cropScale - 0.5;
            const double ex = (cx - 12.0) / 12.0;
            const double ey = (cy - 13.0) / 13.5;
            const double alpha = std::clamp((1.06 - std::sqrt(ex * ex + ey * ey)) / 0.14, 0.0, 1.0);
            if (alpha <= 0.0)
                continue;
            const int ix = std::clamp(int(std::floor(cx)), 0, 23);
            const int iy = std::clamp(int(std::floor(cy)), 0, 23);
            const double fx = std::clamp(cx - ix, 0.0, 1.0);
            const double fy = std::clamp(cy - iy, 0.0, 1.0);
            const double v = (crop[iy * 25 + ix] * (1 - fx) + crop[iy * 25 + ix + 1] * fx) * (1 - fy)
                + (crop[(iy + 1) * 25 + ix] * (1 - fx) + crop[(iy + 1) * 25 + ix + 1] * fx) * fy;
            const double shade = 0.25 + 0.9 * v;
            const int colour[3] = {skin.red(), skin.green(), skin.blue()};
            for (int c = 0; c < 3; ++c) {
                const double value = std::clamp(colour[c] * shade, 0.0, 255.0);
                row[px * 3 + c] = std::uint8_t(std::lround(alpha * value + (1 - alpha) * row[px * 3 + c]));
            }
        }
    }
    return QRect(x, y, side, side);
}

std::vector<QImage> faceFreePhotos(QStringList* missing, std::vector<QString>* names)
{
    std::vector<QImage> out;
    for (const char* name : kWallpaperPhotos) {
        const QImage image = readRgb(kWallpapers + QString::fromLatin1(name) + QStringLiteral("/contents/images/2560x1600.jpg"), missing);
        if (!image.isNull()) {
            out.push_back(image);
            names->push_back(QString::fromLatin1(name));
        }
    }
    for (const char* name : {"chelsea.png", "coffee.png"}) {
        const QImage image = readRgb(kSkimage + QString::fromLatin1(name), missing);
        if (!image.isNull()) {
            out.push_back(image);
            names->push_back(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0));
        }
    }
    return out;
}

// Face-free pictures of the validation set, none of them a source of the
// evaluation set or of the two trainers: the other wallpapers of
// plasma-workspace-wallpapers (mostly drawn), mate-backgrounds' abstract
// ones the face trainer leaves out, and skimage's left motorcycle view.
const char* const kValidationWallpapers[] = {"Altai", "Autumn", "Canopee", "Cascade", "Cluster", "ColorfulCups",
    "Elarun", "Flow", "FlyingKonqui", "Honeywave", "IceCold", "Kay", "Kokkini", "MilkyWay", "Opal", "PastelHills",
    "Patak", "SafeLanding", "Shell", "Volna"};
const char* const kValidationMate[] = {"abstract/Flow.png", "abstract/Gulp.png", "abstract/Silk.png",
    "abstract/Spring.png", "abstract/Waves.png"};

// The largest picture a wallpaper folder holds.
QString largestWallpaper(const QString& name)
{
    const QDir folder(kWallpapers + name + QStringLiteral("/contents/images"));
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : files.first().filePath();
}

} // namespace

std::vector<Sample> validationPhotos(QStringList* missing)
{
    std::vector<std::pair<QString, QString>> sources;
    for (const char* name : kValidationWallpapers)
        sources.emplace_back(QString::fromLatin1(name), largestWallpaper(QString::fromLatin1(name)));
    for (const char* file : kValidationMate)
        sources.emplace_back(QString::fromLatin1(file).section(QLatin1Char('/'), 1).section(QLatin1Char('.'), 0, 0),
            QStringLiteral("/usr/share/backgrounds/mate/") + QString::fromLatin1(file));
    sources.emplace_back(QStringLiteral("motorcycle"), kSkimage + QStringLiteral("motorcycle_left.png"));

    // Each as a camera, a print scan or a web picture gives it, and four
    // small crops of 200 pixels as account and thumbnail pictures are: the
    // middle, and squares of half the short side from the top left, the
    // middle and the bottom right.
    std::vector<Sample> out;
    int index = 0;
    for (const auto& [name, file] : sources) {
        const QImage photo = readRgb(file, missing);
        if (photo.isNull())
            continue;
        const Variant& v = kVariants[(index * 5 + 2) % kVariantCount];
        out.push_back({QStringLiteral("validation-%1-%2").arg(index, 2, 10, QLatin1Char('0')).arg(name),
            Kind::PhotoWithoutPeople, framed(photo, v, index % 5 == 1), v.dpi, v.format, v.cameraExif, {}});
        const int side = std::min(photo.width(), photo.height());
        for (int crop = 0; crop < 4; ++crop) {
            const int cropSide = crop == 0 ? side : side / 2;
            const int x = crop == 0 ? (photo.width() - side) / 2 : (photo.width() - cropSide) * (crop - 1) / 2;
            const int y = crop == 0 ? (photo.height() - side) / 2 : (photo.height() - cropSide) * (crop - 1) / 2;
            const QImage square = photo.copy(x, y, cropSide, cropSide);
            out.push_back({QStringLiteral("validation-%1-%2-small-%3").arg(index, 2, 10, QLatin1Char('0')).arg(name).arg(crop),
                Kind::PhotoWithoutPeople,
                square.scaled(200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888),
                crop == 0 ? 0 : 72, (index + crop) % 2 ? Format::Jpeg : Format::Png, false, {}});
        }
        ++index;
    }
    return out;
}

std::vector<Sample> photos(QStringList* missing, int perKind)
{
    std::vector<Sample> out;
    const int count = perKind > 0 ? std::min(perKind, 24) : 24;
    std::vector<QString> backgroundNames;
    const std::vector<QImage> backgrounds = faceFreePhotos(missing, &backgroundNames);

    // Photos without people: the wallpapers and skimage's two in turn, then
    // the small account pictures (animals, flowers, things) as they come.
    int index = 0;
    for (std::size_t i = 0; i < backgrounds.size() && index < count; ++i, ++index) {
        const Variant& v = kVariants[(index * 3 + 1) % kVariantCount];
        Sample s {QStringLiteral("photo-without-people-%1-%2").arg(index, 2, 10, QLatin1Char('0')).arg(backgroundNames[i]),
            Kind::PhotoWithoutPeople, framed(backgrounds[i], v, index % 5 == 4), v.dpi, v.format, v.cameraExif, {}};
        out.push_back(std::move(s));
    }
    for (int k = 1; k <= 14 && index < count; ++k, ++index) {
        const QImage small = readRgb(kAccountFaces + QStringLiteral("%1.png").arg(k), missing);
        if (small.isNull())
            continue;
        Sample s {QStringLiteral("photo-without-people-%1-account-%2").arg(index, 2, 10, QLatin1Char('0')).arg(k),
            Kind::PhotoWithoutPeople, small, k % 3 == 0 ? 72 : 0, k % 2 ? Format::Jpeg : Format::Png, false, {}};
        out.push_back(std::move(s));
    }

    // People: three whole photos, each as it comes and as a print scan.
    const PeoplePhoto whole[] = {
        {QStringLiteral("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg"), "portrait"},
        {kSkimage + QStringLiteral("astronaut.png"), "astronaut"},
        {kSkimage + QStringLiteral("camera.png"), "cameraman"},
    };
    index = 0;
    for (const PeoplePhoto& photo : whole) {
        if (index >= count)
            break;
        const QImage image = readRgb(photo.path, missing);
        if (image.isNull())
            continue;
        out.push_back({QStringLiteral("photo-with-people-%1-%2").arg(index++, 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(photo.name)),
            Kind::PhotoWithPeople, image, 0, Format::Jpeg, false, {}});
        if (index >= count)
            break;
        const Variant scan {image.height() > image.width() ? double(image.height()) / image.width()
                                                            : double(image.width()) / image.height(),
            1200, 200, Format::TiffRgbLzw, false};
        out.push_back({QStringLiteral("photo-with-people-%1-%2-print").arg(index++, 2, 10, QLatin1Char('0')).arg(QString::fromLatin1(photo.name)),
            Kind::PhotoWithPeople, framed(image, scan, false), scan.dpi, scan.format, false, {}});
    }

    // People set into the face-free photos: one to three figures whose faces
    // are a tenth to a third of the picture's short side.
    heldout::LfwSubset lfw;
    const QString lfwPath = kSkimage + QStringLiteral("lfw_subset.npy");
    if (!heldout::readLfwSubset(lfwPath.toStdString(), lfw)) {
        missing->append(lfwPath);
        return out;
    }
    std::vector<int> heldOut;
    for (int i = 0; i < std::min(lfw.count, heldout::kLfwFaces); ++i)
        if (heldout::isHeldOutFace(i))
            heldOut.push_back(i);
    for (int n = 0; index < count && !backgrounds.empty(); ++n, ++index) {
        Draws d(std::uint32_t(5000 + n));
        const Variant& v = kVariants[n % kVariantCount];
        QImage photo = framed(backgrounds[std::size_t(n * 7 + 3) % backgrounds.size()], v, n % 4 == 3);
        const int shortSide = std::min(photo.width(), photo.height());
        const int figures = 1 + n % 3;
        Sample s;
        for (int f = 0; f < figures; ++f) {
            const int side = int(shortSide * (0.11 + 0.2 * d.unit() / figures));
            const int slot = photo.width() / figures;
            const int x = slot * f + d.between(side / 2, std::max(side / 2, slot - side * 3 / 2));
            const int y = d.between(photo.height() / 10, std::max(photo.height() / 10, photo.height() * 2 / 3 - side));
            const float* crop = lfw.crop(heldOut[std::size_t(d.between(0, int(heldOut.size()) - 1))]);
            s.faces.push_back(paintFigure(photo, crop, d, x, y, side));
        }
        s.name = QStringLiteral("photo-with-people-%1-figures-%2").arg(index, 2, 10, QLatin1Char('0')).arg(figures);
        s.kind = Kind::PhotoWithPeople;
        s.image = photo;
        s.dpi = v.dpi;
        s.format = v.format;
        s.cameraExif = v.cameraExif;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace SceneSet
