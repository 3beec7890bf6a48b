/*
 * Paints pictures for effect tests and reduces pictures to numbers or yes/no answers a test can
 * assert. The two fill functions create the image and walk it row by row; the random and photo
 * fillers only hand them a rule. Colour samples are 16 bits, three to a pixel, holding an 8-bit
 * level times 256, and the measures divide by 256 to get back to levels.
 */
#include "EffectImages.h"

#include "TestPaths.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace EffectImages {

void fillRandom(CIBImageRAW8_8& image, int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // The top value is 255 x 256, the same white a photo gets. Samples follow the order of the
    // draws, so a seed repeats its picture only while fill keeps its row by row walk.
    std::uniform_int_distribution<int> value(0, 65280);
    fill(image, width, height, [&](int, int, std::uint16_t* rgb) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<std::uint16_t>(value(random));
    });
}

void fillRandom(CIBImageY8& image, int width, int height, std::uint32_t seed, int zeroShare)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> value(1, 255);
    fill(image, width, height, [&](int, int) {
        // percent runs 0..99, so a share of 0 gives no zeros and 100 gives nothing else. Other
        // samples start at 1: zeros come from the share alone.
        return static_cast<std::uint8_t>(percent(random) < zeroShare ? 0 : value(random));
    });
}

void fill(CIBImageRAW8_8& image, int width, int height,
          const std::function<void(int x, int y, std::uint16_t* rgb)>& rule)
{
    image.SetColorSpace(CIBImageBase::kSpaceSRGB);
    image.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rule(x, y, image.PictureRow(y) + x * 3);
}

void fill(CIBImageY8& image, int width, int height, const std::function<std::uint8_t(int x, int y)>& rule)
{
    image.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.PictureRow(y)[x] = rule(x, y);
}

bool loadPhoto(const QString& path, CIBImageRAW8_8& image)
{
    QImage photo(path);
    if (photo.isNull())
        return false;
    // Whatever the file held, this gives three bytes a pixel in red, green, blue order, which the
    // x * 3 below relies on.
    photo = photo.convertToFormat(QImage::Format_RGB888);
    fill(image, photo.width(), photo.height(), [&](int x, int y, std::uint16_t* rgb) {
        const uchar* p = photo.constScanLine(y) + x * 3;
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<std::uint16_t>(p[c] * 256);
    });
    return true;
}

QImage toQImage(const CIBImageRAW8_8& image)
{
    QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB888);
    for (int y = 0; y < image.GetHeight(); ++y) {
        const std::uint16_t* in = image.PictureRow(y);
        uchar* p = out.scanLine(y);
        for (int i = 0; i < 3 * image.GetWidth(); ++i)
            p[i] = static_cast<uchar>(std::min(in[i] / 256, 255));
    }
    return out;
}

bool saveBeforeAfter(const CIBImageRAW8_8& before, const CIBImageRAW8_8& after, const QString& name)
{
    const QImage a = toQImage(before);
    const QImage b = toQImage(after);
    QImage pair(a.width() + 8 + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB888);
    pair.fill(Qt::white);
    QPainter painter(&pair);
    painter.drawImage(0, 0, a);
    painter.drawImage(a.width() + 8, 0, b);
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    // mkpath also succeeds when the folder exists. The file format follows from the suffix of
    // name.
    return QDir().mkpath(folder) && pair.save(folder + QLatin1Char('/') + name);
}

template <typename Img>
bool samePixels(const Img& a, const Img& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    // Only the samples within the width are compared, not whatever may follow them in a row.
    for (int y = 0; y < a.GetHeight(); ++y)
        if (!std::equal(a.PictureRow(y), a.PictureRow(y) + a.GetWidth() * Img::kChannels, b.PictureRow(y)))
            return false;
    return true;
}

bool sameImage(const CIBImageRAW8_8& a, const CIBImageRAW8_8& b)
{
    return samePixels(a, b);
}

bool sameImage(const CIBImageY8& a, const CIBImageY8& b)
{
    return samePixels(a, b);
}

double maxLevelDifference(const CIBImageRAW8_8& a, const CIBImageRAW8_8& b)
{
    int most = 0;
    // Only the area both pictures cover counts, measured from the top left corner.
    for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
        for (int i = 0; i < 3 * std::min(a.GetWidth(), b.GetWidth()); ++i)
            most = std::max(most, std::abs(a.PictureRow(y)[i] - b.PictureRow(y)[i]));
    return most / 256.0;
}

namespace {

double luma(const std::uint16_t* p)
{
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 256.0;
}

} // namespace

double highPassEnergy(const CIBImageRAW8_8& image, int top, int bottom)
{
    if (bottom < 0)
        bottom = image.GetHeight();
    // The 3 x 3 window needs neighbours on all sides, so border rows are left out: 100 rows with
    // the default range give rows 1 to 98.
    top = std::max(top, 1);
    bottom = std::min(bottom, image.GetHeight() - 1);
    double sum = 0;
    long count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 1; x + 1 < image.GetWidth(); ++x) {
            double mean = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    mean += luma(image.PictureRow(y + dy) + (x + dx) * 3);
            // The mean includes the pixel itself: a lone pixel of 90 on black differs by 90 - 10 =
            // 80, its neighbours by -10 each.
            const double d = luma(image.PictureRow(y) + x * 3) - mean / 9;
            sum += d * d;
            ++count;
        }
    return count ? sum / count : 0;
}

double meanLuma(const CIBImageRAW8_8& image)
{
    double sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            sum += luma(image.PictureRow(y) + x * 3);
    return sum / (static_cast<double>(image.GetWidth()) * image.GetHeight());
}

} // namespace EffectImages
