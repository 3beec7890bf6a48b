#pragma once

// The search behind SS_SearchStart: one shared engine per search, a folder
// walk on at most five worker threads, hits and the end handed to the main
// thread.

#include "Seekloom.h"

#include "MetadataQuery.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <condition_variable>
#include <thread>
#include <vector>

class SearchEngine {
public:
    // Kind sets of the walk.
    enum KindSet : std::int32_t { kPictures = 0, kPDF = 1, kPDFAndJPEG = 2, kAll = 3 };
    enum class Entry { kSkip, kCandidate, kSubFolder };

    SearchEngine();
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    static SearchEngine& sharedSearchEngine();
    static SearchEngine* sharedSearchEngineWithoutInit();
    // Ends the shared engine (joins its finished workers).
    static void releaseSharedSearchEngine();
    static bool isAvailableSpotlight();
    static void setSpotlightSwitch(bool on);

    void startFileSearch(SEARCH_PREDICATE* predicate);
    void setSearchCancel(bool cancel);
    SEARCH_PREDICATE* searchPredicate() const { return _searchPredicate; }

    // The request's tests.
    bool checkSearchParam() const;
    bool isExifSearch() const;
    bool isPDFSearch() const;
    bool isTokenDateSearch() const;
    static bool keyWordSearch(const QString& text, const QString& keyword, bool isDistinct);
    static bool fileModDateSearch(const std::string& path, const int64_t* from, const int64_t* to);
    static Entry defaultFilter(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList);
    static bool isAlias(const std::string& path);
    bool checkDuplicatePath(const std::string& path) const;
    void exifSearch(const std::string& path, bool& outKeywordResult, bool& outTokenDateResult) const;
    bool PDFSearch(const std::string& path) const;
    static std::uint32_t getSearchEncoding();

    // Test hook: fewer workers than five (1..5; 0 restores five).
    static void setWorkerLimitForTest(int limit);
    // Test hook: makes worker threads (null restores std::thread); a starter
    // that throws std::system_error stands for a thread that cannot be made.
    static void setThreadStarterForTest(std::function<void(std::function<void()>)> start);
    // A worker of this search could not be made.
    bool startFailed() const { return _startFailed; }
    // Bench hook: called on the main thread when the last worker of a walk
    // has ended and every hit has arrived, before the end's delays.
    static void setWalkEndedHookForTest(std::function<void()> hook);

private:
    void spotlightSearch();
    void getSpotlightResult(const QStringList& paths);
    void stopSpotlight();
    void spotligtExifPDFSearchPool(const std::optional<std::string>& folder);
    void spotligtExifPDFSearchThread(std::string folder);
    bool exifSearchWithSpotlight(const std::string& path);
    bool sideBySide() const;
    void manuallyFileSearch();
    void manualSearchPool(const std::optional<std::string>& folder);
    void poolStep(const std::optional<std::string>& folder, bool contentWalk);
    void manualSearchThread(std::string folder);
    // A walk worker's hits on their way to the main thread: at most one trip
    // of them is queued there at a time; the hits found meanwhile wait for
    // the next. Worker only, but for the trip's flag.
    struct HitTrips {
        std::vector<std::string> waiting;
        std::shared_ptr<std::atomic<bool>> queued = std::make_shared<std::atomic<bool>>(false);
    };
    void walkEntry(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList,
        std::vector<std::string>& subFolders, HitTrips& trips);
    void testCandidate(const std::string& path, const std::string& name, HitTrips& trips);
    void sendHits(HitTrips& trips);
    void distributeHits(const std::vector<std::string>& hits);
    bool andSearch(const std::string& path, const std::string& name);
    bool orSearch(const std::string& path, const std::string& name);
    bool contentTestsPass(const std::string& path);
    void searchResultDistribution(const std::optional<std::string>& path);
    void scheduleEnd(std::int64_t delayMs);
    std::int32_t walkType() const;

    SEARCH_PREDICATE* _searchPredicate = nullptr;
    bool _isSearching = false;
    bool _endScheduled = false;
    bool _startFailed = false;
    std::atomic<bool> _bCancel { false };
    bool _isUseSpotlight = false;
    bool _isSearchSpotlight = false;
    bool _isStopSpotligth = false;
    bool _isExifSearch = false;
    int _endCount = 0;
    std::unique_ptr<MetadataQuery> _metaQuery;
    std::string _defaultPath;
    bool _isEndWait = false;
    bool _isCheckSubFolder = false;
    std::vector<std::string> _resultPoolArray;
    std::atomic<std::int64_t> _returnCount { 0 };
    std::atomic<std::int64_t> _getCount { 0 };
    std::int32_t _threadCount = 0;
    std::deque<std::string> _dirPool;
    std::mutex _lock;
    // Workers run detached; the engine waits for the last one's return.
    struct WorkerCount {
        std::mutex mutex;
        std::condition_variable done;
        int running = 0;
    };
    // False when the thread could not be made (logged).
    bool startWorker(std::string folder, bool contentWalk);
    std::shared_ptr<WorkerCount> _workers = std::make_shared<WorkerCount>();

    // The request's keywords, made once at the start; read by the workers.
    QString _nameKeyword;
    QString _contentKeyword;
    std::vector<std::string> _fileList;
    bool _hasFileList = false;
};

class SearchController {
public:
    static void startUpSearchProcess(SEARCH_PREDICATE* predicate);
    static void CancelSearchProcess();
    static void endSearchProcess(SearchEngine* engine);
};
