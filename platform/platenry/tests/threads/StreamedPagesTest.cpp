// Pages that are neither turned nor filtered are encoded while they arrive,
// and back sides turned half round are kept in a file as they arrive. Their
// files must hold the same bytes as when every page is read whole, also
// when the device ends a page before or after the lines it announced.

#include "CPlatenry.h"
#include "ScanWorker_p.h"
#include "VirtualScanner.h"

#include <QFile>

namespace {

struct StreamedPageCase {
    const char* name;
    const char* control;    // a control entry of the virtual device, or nullptr
    int colorMode;          // 0 colour, 1 grey
    int removeBackground;
    int height;             // of every page file
};

class StreamedPages : public VirtualScannerTest, public ::testing::WithParamInterface<StreamedPageCase> {
protected:
    // The contents of the page files of one duplex scan of the feeder.
    std::vector<QByteArray> scanFiles(bool wholePages)
    {
        const StreamedPageCase& c = GetParam();
        // A device that delivers its back sides as fed, so they are turned.
        writeConfig("device mfp-a4\n  platen A4\n  feeder duplex\n  resolutions 75 150\n"
                    "  feeder-stack pages/feeder\n");
        CPlatenry scanner;
        prepare(scanner, "tessaro:mfp-a4", 1, 150);
        scanner.SetDuplex(1);
        scanner.SetRotateRearImage(2);
        scanner.SetColorMode(c.colorMode);
        scanner.SetRemoveBackGround(c.removeBackground);
        scanner.SetSize(24, nullptr);
        // 40 x 150 mm: 236 x 886 pixels at 150 dpi, more than one band of rows.
        scanner.SetCustomRect(20, 30, 60, 180);
        if (scanner.OpenScanner(0) != 0)
            return {};
        ScanWorker::setWholePagesForTest(wholePages);
        EventRecorder recorder;
        const bool ended = scanToEnd(scanner, recorder);
        ScanWorker::setWholePagesForTest(false);
        scanner.CloseScanner();
        std::vector<QByteArray> files;
        if (!ended || recorder.eventCodes().back() != 4)
            return files;
        for (const QString& path : recorder.pagePaths()) {
            const JpegInfo info = readJpegInfo(path);
            EXPECT_EQ(info.height, c.height) << path.toStdString();
            EXPECT_EQ(info.width, 236) << path.toStdString();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.push_back(file.readAll());
        }
        return files;
    }
};

TEST_P(StreamedPages, HoldTheBytesOfPagesReadWhole)
{
    if (GetParam().control)
        setControl(QStringLiteral("mfp-a4"), QString::fromLatin1(GetParam().control));
    const std::vector<QByteArray> whole = scanFiles(true);
    const std::vector<QByteArray> streamed = scanFiles(false);
    ASSERT_EQ(whole.size(), 6u);
    ASSERT_EQ(streamed.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_TRUE(streamed[i] == whole[i]) << "page " << i;
}

INSTANTIATE_TEST_SUITE_P(Platenry, StreamedPages,
    ::testing::Values(
        StreamedPageCase {"colour", nullptr, 0, 0, 886},
        StreamedPageCase {"grey", nullptr, 1, 0, 886},
        StreamedPageCase {"backgroundLifted", nullptr, 0, 1, 886},
        // 590 lines: the last block row of the file is a part one.
        StreamedPageCase {"colourEndingShort", "short-page", 0, 0, 590},
        StreamedPageCase {"greyEndingShort", "short-page", 1, 0, 590},
        StreamedPageCase {"colourGoingOnPastItsLength", "long-page", 0, 0, 1066}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
