/*
 * Runs scans in tests against a private SANE folder and records what the scan callback receives.
 * SetUp fills the folder and points the environment at it; a test may then replace tessaro.conf or
 * add control entries, prepare a CPlatenry, open it and pass it to scanToEnd. That call gives Scan
 * a recorder as the callback's context and processes events until the recorder has seen an end
 * event. The test then judges the recorded events and the page files they name.
 */
#include "VirtualScanner.h"
#include "TestPaths.h"

#include "CPlatenry.h"
#include "MainThread.h"
#include "PlatenryTypes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <jpeglib.h>

Str255 str255(const char* text)
{
    Str255 s;
    s.assign(QString::fromUtf8(text));
    return s;
}

// The context must be an EventRecorder that outlives the scan, since events still arrive after
// Scan has returned.
int EventRecorder::callback(int pageIndex, int event, void* param, void* context)
{
    auto* self = static_cast<EventRecorder*>(context);
    // A depth above zero means an earlier call has not returned yet, as when onEvent runs a nested
    // event loop and another event is delivered inside it.
    if (self->depth > 0)
        self->reentered = true;
    ++self->depth;
    if (!self->scanReturned)
        self->deliveredBeforeReturn = true;
    RecordedEvent recorded;
    recorded.pageIndex = pageIndex;
    recorded.event = event;
    recorded.onMainThread = MainThread::isMainThread();
    // The event decides what param points to: a QUrl for a written page, an int for an error. The
    // value is copied here, so the record does not depend on the pointer after this call.
    if (event == kScanEventPageWritten && param) {
        recorded.path = static_cast<const QUrl*>(param)->toLocalFile();
        const QFileInfo info(recorded.path);
        // Checked at delivery, because a handler or the test may remove the file later. A leading
        // dot counts as a file still being written.
        recorded.fileComplete = info.isFile() && info.size() > 0 && !info.fileName().startsWith(QLatin1Char('.'));
    }
    if (event == kScanEventError && param)
        recorded.detail = *static_cast<const int*>(param);
    // Stored before onEvent runs, so a handler that looks at events finds the current one. The
    // handler gets the local copy: a nested delivery could grow the vector and move its elements.
    self->events.push_back(recorded);
    if (self->onEvent)
        self->onEvent(recorded);
    --self->depth;
    return 0;
}

bool EventRecorder::ended() const
{
    for (const RecordedEvent& e : events) {
        if (e.event == kScanEventFinished || e.event == kScanEventCancelled || e.event == kScanEventError)
            return true;
    }
    return false;
}

std::vector<int> EventRecorder::eventCodes() const
{
    std::vector<int> codes;
    for (const RecordedEvent& e : events)
        codes.push_back(e.event);
    return codes;
}

std::vector<QString> EventRecorder::pagePaths() const
{
    std::vector<QString> paths;
    for (const RecordedEvent& e : events) {
        if (e.event == kScanEventPageWritten)
            paths.push_back(e.path);
    }
    return paths;
}

QString VirtualScannerTest::saneFolder()
{
    // Static, so the folder is made on the first call, shared by every test in the process and
    // removed when the process exits normally.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tessaro-sane-XXXXXX"));
    return folder.path();
}

void VirtualScannerTest::SetUp()
{
    TempHome::SetUp();
    const QString source = tessaroSourcePath("/resources/sane");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // Cutting off the source path leaves the relative part with its slash: "/dll.conf" below
        // the source becomes "/dll.conf" below the private folder.
        const QString to = saneFolder() + from.mid(source.size());
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy does not overwrite. Without this removal the second test's SetUp would fail,
        // and a tessaro.conf written by the test before would stay.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    // Read by libsane's dll backend at sane_init (SANE_CONFIG_DIR, without a
    // trailing colon so the system folder is not read) and when it loads a
    // backend (LD_LIBRARY_PATH, searched before its own folder).
    setEnv("SANE_CONFIG_DIR", saneFolder());
    // The colon is added only when there is an old value, as an empty entry in this list would
    // stand for the current directory.
    const QByteArray old = qgetenv("LD_LIBRARY_PATH");
    setEnv("LD_LIBRARY_PATH", tessaroBundlePath("/lib/sane")
                                  + (old.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLocal8Bit(old)));
    ::unsetenv("TESSARO_FEEDER_STACK");
}

void VirtualScannerTest::writeConfig(const QByteArray& text)
{
    writeTestFile(saneFolder() + QStringLiteral("/tessaro.conf"), text);
}

void VirtualScannerTest::setControl(const QString& device, const QString& entry, const QByteArray& content)
{
    writeTestFile(runtime() + QStringLiteral("/Tessaro/vdev/") + device + QLatin1Char('/') + entry, content);
}

QString VirtualScannerTest::pageFolder() const
{
    return home() + QStringLiteral("/.cache/Tessaro/Temp/SCN_MFP");
}

// Leaves the scanner closed, so a test can still set duplex, size or colour before it calls
// OpenScanner.
void VirtualScannerTest::prepare(CPlatenry& scanner, const char* device, int scanType, int dpi) const
{
    scanner.SetDriverName(str255(device));
    scanner.SetScanType(scanType);
    scanner.SetResolution(dpi);
    scanner.SetSavedFileInfo(str255("IMG"), QUrl::fromLocalFile(pageFolder()));
}

bool VirtualScannerTest::scanToEnd(CPlatenry& scanner, EventRecorder& recorder)
{
    EXPECT_EQ(scanner.Scan(&EventRecorder::callback, &recorder), 0);
    EXPECT_TRUE(recorder.events.empty()) << "an event was delivered from inside Scan";
    // Must be set before events are processed, or the callback would count each event as delivered
    // before Scan returned.
    recorder.scanReturned = true;
    return waitUntil([&] { return recorder.ended(); });
}

bool VirtualScannerTest::waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer limit(120'000);
    // The condition is tested before the limit: one that already holds returns at once without
    // processing an event, and one met just as time runs out still counts.
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Reads the header only and decodes no pixels. When the file cannot be opened, ok stays false and
// the numbers stay 0.
JpegInfo readJpegInfo(const QString& path)
{
    JpegInfo result;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return result;
    jpeg_decompress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        result.width = static_cast<int>(info.image_width);
        result.height = static_cast<int>(info.image_height);
        result.components = info.num_components;
        result.densityUnit = info.density_unit;
        result.xDensity = info.X_density;
        result.ok = true;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return result;
}
