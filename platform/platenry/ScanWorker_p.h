#pragma once

// One scan on its own thread: sets the device up, runs sane_start and
// sane_read page after page; a second thread turns and corrects each page,
// writes it as a file and reports it while the next page is read. A colour
// or grey page that is neither turned nor filtered goes to the writing
// thread in bands as it arrives and is encoded meanwhile; one that is only
// turned half round (a duplex back side) is kept in a file as it arrives
// and encoded from there bottom up; only the others are held whole. Events go
// to a sink that must not block (it posts them to the main thread); the
// worker never waits for the main thread.
//
// Threads: constructed, started, joined and destroyed on the main thread;
// cancel() may be called from any thread. The device belongs to the worker
// from start() until the worker has finished.

#include "PageImage_p.h"
#include "MacTypes.h"
#include "ScanSettings_p.h"

#include <sane/sane.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class PageStream;
class PageWriter;
class RowSpill;
class SaneDevice;
class SizeCodeTable;

struct ScanEvent {
    int event = 0;              // ScanCallbackEvent
    int pageIndex = -1;         // event 3: the page id, from 0
    QString path;               // event 3: the page file
    int detail = -1;            // event 6: the detail (ScanErrorDetail or a write's status), -1 none
    int lightPath = 0;          // the page's light path: 0 reflective, 1 film
    int sourceType = 0;         // the ScanType the page came from
};

class ScanWorker {
public:
    using EventSink = std::function<void(const ScanEvent&)>;

    enum class Setup { ApplySettings, KeepDeviceOptions };

    // One scan holds at most this many pages; the next one ends the scan.
    static constexpr int kMaxPages = 1000;

    ScanWorker(SaneDevice& device, ScanSettings settings, const SizeCodeTable& sizes, Setup setup, EventSink sink);
    ~ScanWorker();
    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;

    // False when no thread could be started.
    bool start();
    void cancel();
    void join();
    bool hasFinished() const { return finished.load(); }

    // After the end: 0 when the feeder had no paper at the start of the scan.
    int feederLoaded() const { return loaded.load(); }

    // Test hook: runs on the worker after each page was reported, with the
    // number of pages so far; lets a test hold the scan at a known page.
    static void setPageHookForTest(std::function<void(int)> hook);
    // Test hook: asked on the writing thread before each page (its index) is
    // written; an answer other than kNoErr stands for the writer's failure.
    static void setWriteHookForTest(std::function<StatusCode(int)> hook);
    // Test hook: true reads every page whole, as pages that are turned are.
    static void setWholePagesForTest(bool whole);

    // Reads one page (all frames of it) after sane_start. Shared with the
    // driver dialog's preview.
    static SANE_Status readPage(SaneDevice& device, const std::atomic<bool>& cancelled, RawPage* page);

private:
    struct PendingPage {
        int index = 0;
        RawPage page;                         // the page whole, or only its dpi when streamed
        std::shared_ptr<PageStream> stream;   // the rows of a page that is streamed
        // The rows of a page to be written half turned, as they came (page
        // then holds only the shape).
        std::shared_ptr<RowSpill> spill;
    };

    void run();
    std::vector<ScanEvent> scanPages();
    std::vector<ScanEvent> readPages(double dpi);
    int quarterTurns(int pageIndex) const;
    bool streams(int pageIndex) const;
    bool spillsHalfTurn(int pageIndex) const;
    // Reads the next page. A page that streams goes to the writer at its
    // start (*streamed true); any other is read whole into *page.
    // *givenUp: the writer dropped the streamed page (cancel or write failure).
    // A page to be half turned may come back in *spill instead, its shape
    // in *page.
    SANE_Status readNextPage(int pageIndex, double dpi, RawPage* page, std::shared_ptr<RowSpill>* spill,
                             bool* streamed, bool* givenUp);
    SANE_Status spillRows(RowSpill& spill, const SANE_Parameters& params, RawPage* shape);
    SANE_Status sendRows(PageStream& stream, const SANE_Parameters& params, bool* givenUp);
    // False when the scan was cancelled or a write failed meanwhile.
    bool handOver(PendingPage item, bool waitUntilTaken);
    void writePages();
    QString writePage(PageWriter& writer, PendingPage& item, StatusCode* status);
    QString writeStreamed(PageWriter& writer, PendingPage& item, StatusCode* status);
    QString writeSpilled(PageWriter& writer, PendingPage& item, StatusCode* status);
    void emitEvent(ScanEvent event);

    SaneDevice& device;
    ScanSettings settings;
    const SizeCodeTable& sizes;
    Setup setup;
    EventSink sink;
    ScanSource source;
    std::thread thread;
    std::atomic<bool> cancelled {false};
    std::atomic<bool> finished {false};
    std::atomic<int> loaded {1};

    // The page read last, until the writing thread takes it.
    std::mutex slotMutex;
    std::condition_variable slotChanged;
    std::optional<PendingPage> slot;
    bool readingDone = false;
    std::atomic<bool> writeFailed {false};
    // Why the page could not be written: the scan ends with it as its detail.
    std::atomic<StatusCode> writeStatus {kNoErr};
};
