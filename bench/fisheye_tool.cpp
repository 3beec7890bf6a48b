// tessaro-fisheye IN.png OUT.png LEVEL: the fish-eye effect on a picture
// around its centre, as the engine runs it on a working image, for the
// whole-process comparison in effects_bench.

#include "CIBEffects.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessaro-fisheye IN.png OUT.png LEVEL\n");
        return 2;
    }
    const QImage in = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB888);
    if (in.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int width = in.width(), height = in.height();
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB), destination(CIBImageBase::kSpaceSRGB);
    source.Create(width, height);
    destination.Create(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* from = in.constScanLine(y);
        std::uint16_t* to = source.PictureRow(y);
        for (int i = 0; i < 3 * width; ++i)
            to[i] = static_cast<std::uint16_t>(from[i] << 8);
    }
    try {
        CIBFishEye().fishEye(&source, &destination, std::atoi(argv[3]), CIBPoint{width / 2, height / 2});
    } catch (const CIBException&) {
        std::fprintf(stderr, "the fish-eye failed\n");
        return 1;
    }
    QImage out(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* from = destination.PictureRow(y);
        uchar* to = out.scanLine(y);
        for (int i = 0; i < 3 * width; ++i)
            to[i] = static_cast<uchar>(from[i] >> 8);
    }
    // Quality 70 is zlib level 2: deflate's fast search, as a photo's PNG
    // barely shrinks further at the slow levels.
    if (!out.save(QString::fromLocal8Bit(argv[2]), "PNG", 70)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
