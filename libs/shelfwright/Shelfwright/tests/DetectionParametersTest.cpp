// The detection parameter file: the header's magic and total size decide
// whether it is loaded, and no more than the stated size is ever read.

#include "IndexCalls.h"

#include "CDetectScene_p.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds a file of the given magic, a stated total size and 0x5a filler. The stated total and the
// actual byte count are separate, so a case can make the header disagree with the file. At least
// 16 bytes are needed, since the total is written to bytes 12 to 15.
QByteArray parameterFile(const char* magic, quint32 total, int actualBytes)
{
    QByteArray bytes(actualBytes, '\x5a');
    std::memcpy(bytes.data(), magic, 8);
    // The total is stored lowest byte first: 64 becomes 40 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = char((total >> (8 * i)) & 0xFF);
    return bytes;
}

using DetectionParameters = TempHome;

TEST_F(DetectionParameters, HeaderDecidesWhatIsRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loaded;
        std::uint64_t size;
    };
    // The totals sit on both sides of the limits: 16, the header alone, loads and 15 does not; one
    // byte over 64 MiB is refused. The last case is cut to ten bytes, so its total field is
    // absent.
    const Case cases[] = {
        {"complete", parameterFile("VXIPPDEF", 64, 64), true, 64},
        {"shorterThanItsHeaderSays", parameterFile("VXIPPDEF", 64, 40), true, 64},
        {"longerThanItsHeaderSays", parameterFile("VXIPPDEF", 32, 4096), true, 32},
        {"headerOnly", parameterFile("VXIPPDEF", 16, 16), true, 16},
        {"wrongMagic", parameterFile("VXIPPDEX", 64, 64), false, 0},
        {"totalBelowTheHeader", parameterFile("VXIPPDEF", 15, 64), false, 0},
        {"totalAbove64MiB", parameterFile("VXIPPDEF", 64u * 1024 * 1024 + 1, 64), false, 0},
        {"claimsFourGiB", parameterFile("VXIPPDEF", 0xFFFFFFFFu, 64), false, 0},
        {"cutInTheHeader", parameterFile("VXIPPDEF", 64, 64).left(10), false, 0},
    };
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("params/") + QLatin1String(c.name) + QStringLiteral(".dat"));
        writeTestFile(file, c.bytes);
        // No case expects 99, so a refusal that left the size unset would show.
        std::uint64_t size = 99;
        const auto data = CDetectScene::OpenParamFile(file.toStdString(), &size);
        EXPECT_EQ(data != nullptr, c.loaded) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        // A file shorter than its stated size is filled up with zeros: with 40 of 64 bytes on
        // disk, data[63] must be 0.
        if (data && c.bytes.size() < qsizetype(size))
            EXPECT_EQ(data[size - 1], 0) << c.name;
        if (data)
            EXPECT_EQ(data[15], std::uint8_t(c.bytes[15])) << c.name;
    }
    // A missing file gives null, and the size pointer may be null as well.
    EXPECT_EQ(CDetectScene::OpenParamFile(path(QStringLiteral("params/none.dat")).toStdString(), nullptr), nullptr);
}

TEST_F(DetectionParameters, SetUpAnswersWhetherDetectionHasItsParameters)
{
    const QString good = path(QStringLiteral("good.dat"));
    writeTestFile(good, parameterFile("VXIPPDEF", 32, 32));
    const QString bad = path(QStringLiteral("bad.dat"));
    writeTestFile(bad, parameterFile("XXXXXXXX", 32, 32));
    // The override is read during set-up, so it has to be in place before IDXInitialize.
    CDetectScene::setParameterFileForTest(good.toStdString());
    EXPECT_EQ(IDXInitialize(), kIDXNoErr);
    CDetectScene::setParameterFileForTest(bad.toStdString());
    EXPECT_EQ(IDXInitialize(), kIDXNoParameters);
    // Without parameters the index itself works.
    EXPECT_EQ(addImage("/p/a.jpg", 1090000), kIDXNoErr);
    EXPECT_EQ(indexOf("/p/a.jpg"), 1090000);
    IDXUninitialize();
    // The override is static and would outlast this test; clearing it keeps the bad file away from
    // later ones.
    CDetectScene::setParameterFileForTest(std::nullopt);
}

// The index's objects are compiled into this program: the file is looked
// for beside the binary that holds them, as in Tessaro.app/lib for the library.
TEST(DetectionParametersPath, BundledFileLiesBesideTheBinaryHoldingTheIndex)
{
    const std::string path = CDetectScene::ParameterFilePath();
    // The link is resolved to the real binary first. The expected path keeps its "/../" because
    // the two are compared as plain text.
    const QString binaryFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    EXPECT_EQ(path, (binaryFolder + QStringLiteral("/../share/Tessaro/pluvparam.dat")).toStdString());
}

} // namespace
