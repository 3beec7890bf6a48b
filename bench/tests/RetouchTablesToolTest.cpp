// The retouch tables tool streams a picture through a correction a strip of
// rows at a time; its output file must hold exactly the samples the same
// correction gives the whole picture in memory, whatever the picture's
// height against the strip's.

#include "BenchFineTune.h"
#include "CIBCorrectionRetouch.h"
#include "TempHome.h"

#include <QFile>
#include <QProcess>

#include <vector>

namespace {

struct ToolCase {
    const char* kind;
    int width;
    int height;
};

class RetouchTablesTool : public TempHome, public ::testing::WithParamInterface<ToolCase> {};

// Samples over the whole 16-bit range, white (65,280) and above included.
void fill(CIBImageRAW8_8& image)
{
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::uint16_t* row = image.PictureRow(y);
        for (int x = 0; x < image.GetWidth() * 3; ++x)
            row[x] = static_cast<std::uint16_t>((x * 7919 + y * 104729) & 0xffff);
    }
}

QByteArray samples(CIBImageRAW8_8& image)
{
    QByteArray bytes;
    for (int y = 0; y < image.GetHeight(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.PictureRow(y)), qsizetype(image.GetWidth()) * 6);
    return bytes;
}

// The tool's settings, applied to the whole picture at once.
void correctWhole(const std::string& kind, CIBImageRAW8_8* source, CIBImageRAW8_8* destination)
{
    if (kind == "tone") {
        CIBArray<unsigned short, 256> tone;
        CIBAdjustImage::MakeLookUpTable(30, 20, tone);
        CIBAdjustImage::AdjustImage(source, destination, tone);
    } else if (kind == "cmyd") {
        CIBManualCorrection cmyd;
        cmyd.MakeTbl2(100, -40, 20, 30, false);
        cmyd.CorrectImg(source, destination);
    } else {
        std::vector<double> curves[3];
        makeBenchFineTuneCurves(curves);
        CIBRGBFineTune::adjustRGBFineTune(source, destination, curves[0].data(), curves[1].data(), curves[2].data());
    }
}

TEST_P(RetouchTablesTool, WritesTheSamplesOfTheWholePictureCorrectedAtOnce)
{
    const ToolCase& c = GetParam();
    CIBImageRAW8_8 source(CIBImageBase::kSpaceSRGB);
    CIBImageRAW8_8 destination(CIBImageBase::kSpaceSRGB);
    source.Create(c.width, c.height);
    destination.Create(c.width, c.height);
    fill(source);
    const QString in = path(QStringLiteral("in.raw"));
    const QString out = path(QStringLiteral("out.raw"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(samples(source)), qint64(c.width) * c.height * 6);
    }
    // An old, longer output is replaced, not overwritten in part.
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(qsizetype(c.width) * c.height * 6 + 4096, 'x'));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral(RETOUCH_TABLES_TOOL),
                  { QString::fromLatin1(c.kind), QString::number(c.width), QString::number(c.height), in, out }),
        0);
    correctWhole(c.kind, &source, &destination);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(bytes.size(), qsizetype(c.width) * c.height * 6);
    EXPECT_TRUE(bytes == samples(destination));
}

// Heights of one strip, less than one, a whole number of them and one row
// over; widths odd and even.
INSTANTIATE_TEST_SUITE_P(Pictures, RetouchTablesTool,
    ::testing::Values(ToolCase { "cmyd", 101, 37 }, ToolCase { "cmyd", 64, 16 }, ToolCase { "cmyd", 33, 5 },
        ToolCase { "cmyd", 250, 49 }, ToolCase { "tone", 101, 37 }, ToolCase { "finetune", 101, 37 }),
    [](const auto& info) {
        return std::string(info.param.kind) + "_" + std::to_string(info.param.width) + "x"
            + std::to_string(info.param.height);
    });

class RetouchTablesToolInput : public TempHome {};

TEST_F(RetouchTablesToolInput, APictureShorterThanItsSizeFails)
{
    const QString in = path(QStringLiteral("short.raw"));
    QFile file(in);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100 * 20 * 6 - 6, '\0'));
    file.close();
    EXPECT_NE(QProcess::execute(QStringLiteral(RETOUCH_TABLES_TOOL),
                  { QStringLiteral("cmyd"), QStringLiteral("100"), QStringLiteral("20"), in,
                      path(QStringLiteral("out.raw")) }),
        0);
}

} // namespace
