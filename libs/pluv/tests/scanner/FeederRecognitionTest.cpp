// End to end: a text page and a photograph lie in the virtual scanner's
// feeder; both are scanned at 75 dpi and each page file is judged with the
// shipped parameter data, described as the index's scene detection
// describes its copy.

#include "CPlatenry.h"
#include "TestPaths.h"
#include "PluvSamples.h"
#include "VirtualScanner.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

struct FeederCase {
    const char* name;
    int colorMode;   // 0 colour, 1 grey
};

class FeederRecognition : public VirtualScannerTest, public ::testing::WithParamInterface<FeederCase> {};

TEST_P(FeederRecognition, TextPageIsADocumentAndPhotographAPhotograph)
{
    const QString stack = path(QStringLiteral("stack"));
    ASSERT_TRUE(QDir().mkpath(stack));
    const QImage photo(PluvSamples::photoFolder() + QStringLiteral("/chelsea.png"));
    ASSERT_FALSE(photo.isNull()) << "python3-skimage is installed by setup.sh";
    ASSERT_TRUE(PluvSamples::renderedTextPage(201).save(stack + QStringLiteral("/page-1.png")));
    ASSERT_TRUE(PluvSamples::photographPage(photo).save(stack + QStringLiteral("/page-2.png")));
    setEnv("TESSARO_FEEDER_STACK", stack);

    QFile dataFile(tessaroBundlePath("/share/Tessaro/pluvparam.dat"));
    ASSERT_TRUE(dataFile.open(QIODevice::ReadOnly));
    const QByteArray data = dataFile.readAll();

    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1, 75);
    scanner.SetColorMode(GetParam().colorMode);
    scanner.SetDuplex(0);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    scanner.CloseScanner();
    const std::vector<QString> pages = recorder.pagePaths();
    ASSERT_EQ(pages.size(), 2u);

    std::vector<std::uint16_t> types;
    for (const QString& page : pages) {
        const QImage image(page);
        ASSERT_FALSE(image.isNull()) << page.toStdString();
        const PluvSamples::Described d = PluvSamples::describe(image, image.isGrayscale());
        std::uint16_t type = 0xBEEF;
        ASSERT_EQ(DocumentTypeRecognize(0, "QZ-73190K       ", &d.info, d.pixels.constBits(), &type,
                      std::uint32_t(data.size()), data.constData()),
            0);
        types.push_back(type);
    }
    // The index files 0x1xxx and 0x2xxx as documents, everything else as photographs.
    EXPECT_TRUE((types[0] & 0xF000) == 0x1000 || (types[0] & 0xF000) == 0x2000) << std::hex << types[0];
    EXPECT_EQ(types[1] & 0xF000, 0x3000) << std::hex << types[1];
}

INSTANTIATE_TEST_SUITE_P(Pluv, FeederRecognition,
    ::testing::Values(FeederCase{"colour", 0}, FeederCase{"grey", 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
