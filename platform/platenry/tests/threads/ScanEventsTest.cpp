// How a scan on the virtual multifunction scanner reaches its caller: page
// files and end events, on the main thread, after Scan has returned, one at a
// time, never more than 1,000 pages.

#include "CPlatenry.h"
#include "ScanWorker_p.h"
#include "VirtualScanner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <condition_variable>
#include <mutex>

namespace {

class ScanEvents : public VirtualScannerTest {
protected:
    QStringList pageFiles() const
    {
        return QDir(pageFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(ScanEvents, DuplexFeederWithThreeSheetsGivesSixPagesThenFinished)
{
    writeTestFile(pageFolder() + QStringLiteral("/IMG_0001.jpg"), "a page of an earlier scan");
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    scanner.SetDuplex(1);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));

    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {3, 3, 3, 3, 3, 3, 4}));
    for (int i = 0; i < 6; ++i) {
        const RecordedEvent& page = recorder.events[static_cast<std::size_t>(i)];
        EXPECT_EQ(page.pageIndex, i);
        EXPECT_TRUE(page.fileComplete) << page.path.toStdString();
        EXPECT_EQ(QFileInfo(page.path).fileName(), QStringLiteral("IMG_%1.jpg").arg(i + 2, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(QFileInfo(page.path).absolutePath(), QFileInfo(pageFolder()).absoluteFilePath());
    }
    for (const RecordedEvent& e : recorder.events)
        EXPECT_TRUE(e.onMainThread);
    QFile earlier(pageFolder() + QStringLiteral("/IMG_0001.jpg"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("a page of an earlier scan"));
    EXPECT_EQ(pageFiles().size(), 7) << "no temporary file is left behind";

    const JpegInfo info = readJpegInfo(recorder.pagePaths().front());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.densityUnit, 1);
    EXPECT_EQ(info.xDensity, 75) << "every page records its resolution";
    EXPECT_NEAR(info.width, 637.5, 1) << "215.9 mm of the feeder at 75 dpi";

    int loaded = -1;
    scanner.getFeederLoadedResult(&loaded);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(scanner.CloseScanner(), 0);
    EXPECT_EQ(scanner.CloseScanner(), 0) << "a second close does nothing";

    // Open again: the feeder is refilled and the names go on.
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder again;
    ASSERT_TRUE(scanToEnd(scanner, again));
    EXPECT_EQ(again.pagePaths().size(), 6u);
    EXPECT_EQ(QFileInfo(again.pagePaths().front()).fileName(), QStringLiteral("IMG_0008.jpg"));
    EXPECT_EQ(again.events.front().pageIndex, 0) << "page ids count from 0 in every scan";
}

TEST_F(ScanEvents, CallbackThatRunsAnEventLoopIsNotEnteredAgain)
{
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    scanner.SetDuplex(1);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    bool spun = false;
    recorder.onEvent = [&](const RecordedEvent& e) {
        if (e.event != 3 || spun)
            return;
        spun = true;
        // Like an alert shown from the callback: a nested loop runs while all
        // other pages arrive; none may be delivered inside it.
        waitUntil([&] { return QDir(pageFolder()).entryList({QStringLiteral("IMG_*.jpg")}, QDir::Files).size() == 6; });
    };
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    EXPECT_TRUE(spun);
    EXPECT_FALSE(recorder.reentered);
    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {3, 3, 3, 3, 3, 3, 4}));
}

TEST_F(ScanEvents, CallbackMayCloseOrDeleteTheScanner)
{
    // Closing on the end event, as every caller does, then scanning again.
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 0);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    recorder.onEvent = [&](const RecordedEvent& e) {
        if (e.event == 4) {
            EXPECT_EQ(scanner.CloseScanner(), 0);
        }
    };
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    EXPECT_FALSE(scanner.IsScannerBusy());
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder again;
    ASSERT_TRUE(scanToEnd(scanner, again));
    EXPECT_EQ(again.eventCodes(), (std::vector<int> {3, 4}));
    scanner.CloseScanner();

    // Deleting the object at the first page (the application quits): the
    // scan stops and nothing more is delivered.
    auto doomed = std::make_unique<CPlatenry>();
    prepare(*doomed, "tessaro:mfp-a4", 1);
    doomed->SetDuplex(1);
    ASSERT_EQ(doomed->OpenScanner(0), 0);
    EventRecorder cut;
    cut.onEvent = [&](const RecordedEvent&) { doomed.reset(); };
    ASSERT_EQ(doomed->Scan(&EventRecorder::callback, &cut), 0);
    ASSERT_TRUE(waitUntil([&] { return !doomed; }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(cut.eventCodes(), (std::vector<int> {3}));
}

// Holds the scan worker after a given page until the test lets it go.
class PageGate {
public:
    explicit PageGate(int page)
    {
        ScanWorker::setPageHookForTest([this, page](int pages) {
            if (pages != page)
                return;
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return open; });
        });
    }
    ~PageGate()
    {
        release();
        ScanWorker::setPageHookForTest(nullptr);
    }
    void release()
    {
        {
            std::scoped_lock lock(mutex);
            open = true;
        }
        released.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
};

QWidget* progressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ScanProgressWindow"))
            return widget;
    }
    return nullptr;
}

TEST_F(ScanEvents, CancelInTheProgressWindowEndsWithCancelled)
{
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    PageGate gate(1);
    EventRecorder recorder;
    bool windowWasShown = false;
    recorder.onEvent = [&](const RecordedEvent& e) {
        if (e.event != 3)
            return;
        QWidget* window = progressWindow();
        ASSERT_NE(window, nullptr);
        windowWasShown = window->isVisible();
        window->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        gate.release();
    };
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    EXPECT_TRUE(windowWasShown);
    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {3, 5}));
    EXPECT_FALSE(progressWindow()->isVisible()) << "the window closes with the scan";
}

// Pages are written while the next one is read: a page that cannot be
// written ends the scan with an error after the pages before it, no page
// read after it is delivered, and the error carries the write's cause.
struct UnwritablePage {
    const char* name;
    bool diskFull;          // the writer answers "disk full" for the third page
    StatusCode detail;
};

class UnwritablePages : public ScanEvents, public ::testing::WithParamInterface<UnwritablePage> {};

TEST_P(UnwritablePages, EndTheScanWithTheWritesCause)
{
    CPlatenry scanner;
    prepare(scanner, "tessaro:mfp-a4", 1);
    scanner.SetDuplex(1);
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    const QString folder = pageFolder();
    if (GetParam().diskFull) {
        ScanWorker::setWriteHookForTest([](int index) { return index == 2 ? kDskFulErr : kNoErr; });
    } else {
        ScanWorker::setPageHookForTest([folder](int pages) {
            if (pages == 2)
                QDir(folder).removeRecursively();
        });
    }
    EventRecorder recorder;
    const bool ended = scanToEnd(scanner, recorder);
    ScanWorker::setPageHookForTest(nullptr);
    ScanWorker::setWriteHookForTest(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {3, 3, 6}));
    EXPECT_EQ(recorder.events.back().detail, GetParam().detail);
    EXPECT_TRUE(isScanWriteStatus(recorder.events.back().detail));
    EXPECT_EQ(recorder.events[1].pageIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(Platenry, UnwritablePages,
    ::testing::Values(UnwritablePage {"FolderRemoved", false, kFnfErr},
                      UnwritablePage {"DiskFull", true, kDskFulErr}),
    [](const ::testing::TestParamInfo<UnwritablePage>& info) { return std::string(info.param.name); });

TEST_F(ScanEvents, ThousandAndFirstPageEndsTheScanWithDetailFour)
{
    writeConfig("device cap\n  feeder simplex\n  resolutions 75\n  feeder-sheets 1001\n");
    CPlatenry scanner;
    prepare(scanner, "tessaro:cap", 1);
    scanner.SetSize(24, nullptr);
    scanner.SetCustomRect(0, 0, 10, 10);   // tiny pages keep this quick
    ASSERT_EQ(scanner.OpenScanner(0), 0);
    EventRecorder recorder;
    ASSERT_TRUE(scanToEnd(scanner, recorder));
    ASSERT_EQ(recorder.events.size(), 1001u);
    EXPECT_EQ(recorder.events[999].event, 3);
    EXPECT_EQ(recorder.events[999].pageIndex, 999);
    EXPECT_EQ(recorder.events.back().event, 6);
    EXPECT_EQ(recorder.events.back().detail, 4);
    EXPECT_EQ(pageFiles().size(), 1000);
}

} // namespace
