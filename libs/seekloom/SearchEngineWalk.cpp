// The folder walk: its worker pool, the workers and the hits they send to
// the main thread.

#include "SearchEngine.h"

#include "SearchEngine_p.h"

#include "ExifAnalysis.h"
#include "FileOps.h"
#include "FixedRecord.h"
#include "MainThread.h"
#include "PdfText.h"
#include "Timer.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

using namespace SearchEngineParts;

namespace {

constexpr std::int64_t kPoolEndMs = 1000;
constexpr int kMaxWorkers = 5;

std::atomic<int> gWorkerLimit { kMaxWorkers };
std::function<void()> gWalkEndedHook;   // main thread only
// How a worker thread is made; a test makes it fail.
std::function<void(std::function<void()>)> gStartThread;   // main thread only

std::string lastComponent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void SearchEngine::setWalkEndedHookForTest(std::function<void()> hook)
{
    gWalkEndedHook = std::move(hook);
}

void SearchEngine::setWorkerLimitForTest(int limit)
{
    gWorkerLimit = limit >= 1 && limit <= kMaxWorkers ? limit : kMaxWorkers;
}

void SearchEngine::setThreadStarterForTest(std::function<void(std::function<void()>)> start)
{
    gStartThread = std::move(start);
}

// ---- The folder walk

void SearchEngine::manuallyFileSearch()
{
    _isSearching = true;
    _threadCount = 0;
    _dirPool.clear();
    const char* root = _searchPredicate->rootPath;
    if (_hasFileList || hasText(root))
        manualSearchPool(std::string(_hasFileList ? "" : root));
    else
        manualSearchPool(std::nullopt);
}

void SearchEngine::manualSearchPool(const std::optional<std::string>& folder)
{
    if (_hasFileList && _threadCount == 0 && folder) {
        if (startWorker(std::string(), false))
            _threadCount = 1;
        else
            poolStep(std::nullopt, false);
        return;
    }
    poolStep(folder, false);
}

// One step of a walk's pool, the folder walk's or the content walk's: a
// folder joins the pool (or a worker has ended), one waiting folder gets a
// worker, and when no worker runs any more the walk's end signal follows.
void SearchEngine::poolStep(const std::optional<std::string>& folder, bool contentWalk)
{
    if (folder)
        _dirPool.push_back(*folder);
    else if (_threadCount > 0)
        --_threadCount;
    if (!_dirPool.empty() && !_bCancel && _threadCount < gWorkerLimit.load()) {
        std::string next = std::move(_dirPool.front());
        _dirPool.pop_front();
        if (startWorker(next, contentWalk)) {
            ++_threadCount;
        } else if (_threadCount > 0) {
            // A running worker takes it when it ends.
            _dirPool.push_front(std::move(next));
        } else {
            _dirPool.clear();
        }
    }
    if (_threadCount < 1) {
        if (contentWalk)
            _isExifSearch = false;
        else if (gWalkEndedHook)
            gWalkEndedHook();
        SearchEngine* engine = this;
        Timer::singleShot(kPoolEndMs, [engine] { engine->searchResultDistribution(std::nullopt); });
    }
}

bool SearchEngine::startWorker(std::string folder, bool contentWalk)
{
    {
        std::scoped_lock lock(_workers->mutex);
        ++_workers->running;
    }
    auto work = [this, workers = _workers, folder = std::move(folder), contentWalk]() mutable {
        if (contentWalk)
            spotligtExifPDFSearchThread(std::move(folder));
        else
            manualSearchThread(std::move(folder));
        std::scoped_lock lock(workers->mutex);
        --workers->running;
        workers->done.notify_all();
    };
    try {
        if (gStartThread)
            gStartThread(std::move(work));
        else
            std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error& error) {
        // A worker that never ran is no worker to wait for.
        {
            std::scoped_lock lock(_workers->mutex);
            --_workers->running;
        }
        // Once a search: the next tries fail alike while the system is short.
        if (!_startFailed)
            qCWarning(lcSeekloom) << "search worker not started:" << error.what();
        _startFailed = true;
        return false;
    }
}

std::int32_t SearchEngine::walkType() const
{
    if (!_searchPredicate->matchAll)
        return kAll;
    const bool pictures = isExifSearch() || isTokenDateSearch();
    if (pictures && isPDFSearch())
        return kPDFAndJPEG;
    if (pictures)
        return kPictures;
    if (isPDFSearch())
        return kPDF;
    return kAll;
}

void SearchEngine::manualSearchThread(std::string folder)
{
    const std::int32_t type = walkType();
    HitTrips trips;
    for (bool more = true; more;) {
        std::vector<std::string> found;   // sub-folders, in the order found
        if (_hasFileList) {
            for (const std::string& path : _fileList) {
                if (_bCancel)
                    break;
                walkEntry(path, lastComponent(path), type, true, found, trips);
            }
        } else if (DIR* dir = ::opendir(folder.c_str())) {
            while (!_bCancel) {
                const dirent* entry = ::readdir(dir);
                if (!entry)
                    break;
                const std::string name = entry->d_name;
                if (name.empty() || name[0] == '.')
                    continue;
                const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
                // The listing already tells plain files apart: they need no
                // stat of their own unless they are candidates.
                if (entry->d_type == DT_REG) {
                    if (extensionIn(name, type))
                        testCandidate(path, name, trips);
                    continue;
                }
                walkEntry(path, name, type, false, found, trips);
            }
            ::closedir(dir);
        }
        // The folder's last hits and then its sub-folders, in the order
        // found, go in one trip to the main thread, queued behind any trip of
        // hits still waiting there; it ends the worker too unless a folder
        // waits, which this worker then takes instead of ending and a new one
        // starting.
        more = false;
        std::vector<std::string> hits = std::exchange(trips.waiting, {});
        MainThread::postAndWait([&] {
            distributeHits(hits);
            for (const std::string& sub : found)
                manualSearchPool(sub);
            if (!_hasFileList && !_dirPool.empty() && !_bCancel) {
                folder = std::move(_dirPool.front());
                _dirPool.pop_front();
                more = true;
                return;
            }
            manualSearchPool(std::nullopt);
        });
    }
}

void SearchEngine::walkEntry(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList,
    std::vector<std::string>& subFolders, HitTrips& trips)
{
    switch (defaultFilter(path, name, type, fromFileList)) {
    case Entry::kSkip:
        return;
    case Entry::kSubFolder:
        if (_isCheckSubFolder)
            subFolders.push_back(path);
        return;
    case Entry::kCandidate:
        break;
    }
    testCandidate(path, name, trips);
}

void SearchEngine::testCandidate(const std::string& path, const std::string& name, HitTrips& trips)
{
    const bool hit = _searchPredicate->matchAll ? andSearch(path, name) : orSearch(path, name);
    if (!hit)
        return;
    trips.waiting.push_back(path);
    sendHits(trips);
}

// Waiting for the main thread at every hit held the walk for a wake of that
// thread per file, and for every turn it was busy with: the walk goes on
// while its hits are on their way.
void SearchEngine::sendHits(HitTrips& trips)
{
    if (trips.waiting.empty() || trips.queued->exchange(true))
        return;
    // The engine outlives the trip: its end waits for this worker, whose
    // last trip is queued behind this one.
    MainThread::post([this, queued = trips.queued, hits = std::exchange(trips.waiting, {})] {
        distributeHits(hits);
        queued->store(false);
    });
}

// Main thread. A cancel, also one from a hit's callback, stops the walk: the
// hits still on their way are not reported.
void SearchEngine::distributeHits(const std::vector<std::string>& hits)
{
    for (const std::string& path : hits) {
        if (_bCancel)
            return;
        ++_returnCount;
        searchResultDistribution(path);
    }
}
