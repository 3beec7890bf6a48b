#include "PhotoSupport.h"

#include "AutoImages.h"
#include "TestPaths.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::unique_ptr<CIBImageRAW8_8> photoLoad(const QString& name)
{
    QImage image(QStringLiteral(AUTO_SKIMAGE_DATA "/") + name);
    // A photo that cannot be read gives a null pointer, which the caller has to check.
    if (image.isNull())
        return nullptr;
    image = image.convertToFormat(QImage::Format_RGB888);
    return autoImage(image.width(), image.height(), [&image](int x, int y, int c) {
        // Multiplying by 256 puts white at 65280, not 65535.
        return static_cast<std::uint16_t>(image.constScanLine(y)[3 * x + c] * 256);
    });
}

QImage photoToQImage(CIBImageRAW8_8& image)
{
    // Adding 128 rounds to the nearest level. Anything from 65408 up would round to 256 and is
    // held at 255.
    QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB888);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                out.scanLine(y)[3 * x + c] = static_cast<uchar>(std::min(255, (autoPixel(image, x, y)[c] + 128) / 256));
    return out;
}

bool photoWriteStrip(const QString& file, const std::vector<QImage>& panels)
{
    int width = 0, height = 0;
    for (const QImage& panel : panels) {
        // Each panel brings its own 4 pixel gap, so the strip also ends in a white margin.
        width += panel.width() + 4;
        height = std::max(height, panel.height());
    }
    QImage strip(width, height, QImage::Format_RGB888);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int x = 0;
    for (const QImage& panel : panels) {
        painter.drawImage(x, 0, panel);
        x += panel.width() + 4;
    }
    // The painter must let go of the strip before the image is saved.
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    return strip.save(folder + QLatin1Char('/') + file);
}

double photoLuma(const std::uint16_t* p)
{
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 256.0;
}

double photoLumaPercentile(CIBImageRAW8_8& image, double p)
{
    std::vector<double> values;
    values.reserve(std::size_t(image.GetWidth()) * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            values.push_back(photoLuma(autoPixel(image, x, y)));
    // At p = 100 the index would fall one past the end, so it is limited to the last value. The
    // image must hold at least one pixel.
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p / 100 * double(values.size())));
    // A partial sort is enough, because only the value at this rank is needed.
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

double photoMeanLuma(CIBImageRAW8_8& image, int left, int top, int right, int bottom)
{
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            sum += photoLuma(autoPixel(image, x, y));
    // Right and bottom are exclusive, and the rectangle must not be empty.
    return sum / (double(right - left) * (bottom - top));
}

void photoGrey(CIBImageRAW8_8& image, CIBImageY8& grey, int width, int height)
{
    autoFillGrey(grey, width, height, [&](int gx, int gy) {
        // Neighbouring boxes share their bounds, so the boxes cover the image without gaps or
        // overlap. Going from 100 columns to 30, column 1 averages source columns 3 to 5. The
        // target must not exceed the source in either direction, or a box would be empty and the
        // mean would divide by zero.
        const int x0 = gx * image.GetWidth() / width, x1 = (gx + 1) * image.GetWidth() / width;
        const int y0 = gy * image.GetHeight() / height, y1 = (gy + 1) * image.GetHeight() / height;
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += photoLuma(autoPixel(image, x, y));
        return static_cast<std::uint8_t>(std::clamp(sum / ((x1 - x0) * (y1 - y0)), 0.0, 255.0));
    });
}

void photoSensingGrey(CIBImageRAW8_8& image, CIBImageY8& grey)
{
    const int W = image.GetWidth(), H = image.GetHeight();
    // The long side follows the aspect ratio, rounded: 1024 x 512 becomes 1536 x 768.
    const int w = W < H ? 768 : static_cast<int>(W * 768.0 / H + 0.5);
    const int h = W < H ? static_cast<int>(H * 768.0 / W + 0.5) : 768;
    // Box means need at least one source pixel per box, which holds only when shrinking. A short
    // side of exactly 768 takes the nearest pixel route.
    if (std::min(W, H) > 768) {
        photoGrey(image, grey, w, h);
        return;
    }
    autoFillGrey(grey, w, h, [&](int x, int y) {
        return static_cast<std::uint8_t>(photoLuma(autoPixel(image, x * W / w, y * H / h)));
    });
}

void photoDrcMask(CIBImageY8& grey, CIBImageY8& mask)
{
    const int w = grey.GetWidth(), h = grey.GetHeight();
    mask.Create(w, h);
    // Both buffers are lent to the mask call by pointer and so have to outlive it. The result is
    // written tightly packed, w bytes per row.
    std::vector<std::uint8_t> work(0x300000), packed(std::size_t(w) * h);
    IICC_DRC_MASKINFO info;
    info.work = work.data();
    info.workSize = 0x300000;
    info.source = static_cast<const std::uint8_t*>(grey.GetImagePtr());
    info.sourceWidth = info.targetWidth = info.regionWidth = static_cast<std::uint16_t>(w);
    info.sourceHeight = info.targetHeight = info.regionHeight = static_cast<std::uint16_t>(h);
    info.sourceRowBytes = static_cast<std::uint16_t>(grey.GetStride());
    info.destination = packed.data();
    info.destinationSize = static_cast<std::uint32_t>(packed.size());
    info.maxRowLength = 0x8FFFF;
    IICC_DRC_MakeMaskImage(&info);
    // The mask image may have a wider stride than the packed rows, so it is filled row by row.
    for (int y = 0; y < h; ++y)
        std::copy_n(packed.begin() + std::ptrdiff_t(y) * w, w,
            static_cast<std::uint8_t*>(mask.GetImagePtr()) + std::ptrdiff_t(y) * mask.GetStride());
}

namespace {

// Mean colour of a rectangle, with cb and cr centred on 0. Averaging RGB first gives the same
// result as averaging converted pixels, because the conversion is linear. The rectangle must not
// be empty.
void blockColour(CIBImageRAW8_8& image, int left, int top, int right, int bottom, double& y, double& cb, double& cr)
{
    double sum[3] = {0, 0, 0};
    for (int yy = top; yy < bottom; ++yy)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += autoPixel(image, x, yy)[c] / 256.0;
    const double n = double(right - left) * (bottom - top);
    const double R = sum[0] / n, G = sum[1] / n, B = sum[2] / n;
    y = 0.299 * R + 0.587 * G + 0.114 * B;
    cb = -0.1687 * R - 0.3312 * G + 0.5 * B;
    cr = 0.5 * R - 0.4187 * G - 0.0813 * B;
}

} // namespace

CIBPhotoFixRun photoFixRun(CIBImageRAW8_8& image, int sceneType)
{
    CIBPhotoFixRun run;
    CIBPhotoFixFacts& f = run.facts;
    f.sceneType = sceneType;
    f.faceColourStrength = 100;
    const int W = image.GetWidth(), H = image.GetHeight();
    double chroma = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::uint16_t* p = autoPixel(image, x, y);
            ++f.histogram[std::clamp(static_cast<int>(photoLuma(p)), 0, 255)];
            const double R = p[0] / 256.0, G = p[1] / 256.0, B = p[2] / 256.0;
            // The chroma length is taken per pixel, so opposite colours do not cancel out as they
            // do in the block means.
            chroma += std::hypot(-0.1687 * R - 0.3312 * G + 0.5 * B, 0.5 * R - 0.4187 * G - 0.0813 * B);
        }
    }
    f.imageBright = static_cast<std::int16_t>(photoLumaPercentile(image, 99));
    f.imageDark = static_cast<std::int16_t>(photoLumaPercentile(image, 1));
    f.imageDarkReference = static_cast<std::int32_t>(photoLumaPercentile(image, 2));
    f.imageChroma = static_cast<std::int16_t>(chroma / (double(W) * H));
    for (int by = 0; by < 6; ++by) {
        for (int bx = 0; bx < 6; ++bx) {
            const int b = by * 6 + bx;
            // The bounds are proportional, so the 36 blocks cover the whole image even when a side
            // is not a multiple of 6. Each side needs at least 6 pixels.
            const int l = bx * W / 6, r = (bx + 1) * W / 6, t = by * H / 6, d = (by + 1) * H / 6;
            double y = 0, cb = 0, cr = 0;
            blockColour(image, l, t, r, d, y, cb, cr);
            f.blockCb[b] = static_cast<std::int16_t>(cb);
            f.blockCr[b] = static_cast<std::int16_t>(cr);
            f.blockClass[b] = 1;
            double peak = 0;
            for (int yy = t; yy < d; ++yy)
                for (int x = l; x < r; ++x)
                    peak = std::max(peak, photoLuma(autoPixel(image, x, yy)));
            // The peak is limited to the 99th percentile level, so a few stray highlights cannot
            // push a block above the image's own bright level.
            f.blockPeak[b] = static_cast<std::int32_t>(std::min(peak, double(f.imageBright)));
            f.blockBright[b] = static_cast<std::int16_t>(y);
        }
    }
    // Without faces the chosen block is the darkest one.
    int darkest = 0;
    // Starts above the largest possible mean, so some block is sure to be chosen. On a tie the
    // first one stays.
    double darkestY = 256;
    for (int b = 0; b < 36; ++b) {
        double y = 0, cb = 0, cr = 0;
        const int bx = b % 6, by = b / 6;
        blockColour(image, bx * W / 6, by * H / 6, (bx + 1) * W / 6, (by + 1) * H / 6, y, cb, cr);
        if (y < darkestY) {
            darkestY = y;
            darkest = b;
            run.faceY[0] = y;
            run.faceCb[0] = cb;
            run.faceCr[0] = cr;
        }
    }
    (void)darkest;
    run.faceCount = 1;
    return run;
}

void photoAddFace(CIBPhotoFixRun& run, CIBImageRAW8_8& image, int left, int top, int right, int bottom)
{
    if (!run.facts.facesPresent)
        run.faceCount = 0;
    double y = 0, cb = 0, cr = 0;
    blockColour(image, left, top, right, bottom, y, cb, cr);
    run.faceY[run.faceCount] = y;
    run.faceCb[run.faceCount] = cb;
    run.faceCr[run.faceCount] = cr;
    ++run.faceCount;
    run.facts.facesPresent = 1;
    run.facts.outputFaceCount = static_cast<std::int16_t>(run.faceCount);
    const double diagonal = std::hypot(image.GetWidth(), image.GetHeight());
    // The size is the face's diagonal as a whole percentage of the image's: a 30 x 40 face in a
    // 300 x 400 image gives 100 * 50 / 500 = 10. Only the largest face counts.
    run.facts.largestFaceSize = std::max(run.facts.largestFaceSize,
        static_cast<std::int32_t>(100 * std::hypot(right - left, bottom - top) / diagonal));
}
