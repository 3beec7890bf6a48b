// The metadata query road: the index asked first, its answers checked for
// Exif and PDF content by workers when the conditions need it.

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

// ---- The metadata query road (main thread)

bool SearchEngine::sideBySide() const
{
    // This is the match-any test by which spotlightSearch starts the content walk beside the index
    // query; a match-all query with content conditions answers false here.
    return _isUseSpotlight && !_searchPredicate->matchAll && (isExifSearch() || isPDFSearch() || isTokenDateSearch());
}

// Up to two sources feed searchResultDistribution: the index query and, for match-any with content
// conditions, a content walk. Each source reports its end with std::nullopt.
void SearchEngine::spotlightSearch()
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!hasText(p->rootPath)) {
        scheduleEnd(kNoConditionEndMs);
        return;
    }
    _defaultPath = p->rootPath;
    const bool content = isExifSearch() || isPDFSearch() || isTokenDateSearch();
    // With match-any, a file may qualify by its content alone, which a name or date query would
    // not find, so workers read the files as well.
    if (!p->matchAll && content) {
        _isSearching = true;
        _isExifSearch = true;
        // The count and the pool are reset before the first folder goes in, since poolStep decides
        // from both whether a worker may start and whether the walk is over.
        _threadCount = 0;
        _dirPool.clear();
        spotligtExifPDFSearchPool(_defaultPath);
    }
    MetadataRequest request;
    request.root = QString::fromUtf8(p->rootPath).trimmed();
    const bool pictures = isExifSearch() || isTokenDateSearch();
    // Match-all needs only the kinds its content conditions can hold for: a PDF and an Exif
    // condition together give pdf and jpg, a PDF condition alone gives pdf.
    if (p->matchAll && (isPDFSearch() || pictures)) {
        if (isPDFSearch())
            request.suffixes << QStringLiteral("pdf");
        if (pictures)
            request.suffixes << QStringLiteral("jpg");
    } else {
        request.suffixes = { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("pct") };
    }
    request.nameKeyword = _nameKeyword;
    request.caseSensitive = p->caseSensitive;
    const bool dates = p->modifiedFrom && p->modifiedTo;
    if (dates) {
        request.changedAfter = QDateTime::fromSecsSinceEpoch(*p->modifiedFrom);
        request.changedBefore = QDateTime::fromSecsSinceEpoch(*p->modifiedTo);
    }
    request.matchAll = p->matchAll;
    if (_nameKeyword.isEmpty() && !dates && !p->matchAll) {
        // Nothing for the index to look for.
        if (_isExifSearch) {
            // The content walk sends its own end signal later, so only the count is raised for the
            // index, which is not asked.
            ++_endCount;
        } else {
            _isSearching = true;
            searchResultDistribution(std::nullopt);
        }
        return;
    }
    // The first callback takes batches of paths; the second is stopSpotlight, which turns the end
    // of the query into the end signal.
    const bool started = _metaQuery->start(request,
        [this](const QStringList& paths) { getSpotlightResult(paths); },
        [this] { stopSpotlight(); });
    if (!started) {
        _isSearching = true;
        searchResultDistribution(std::nullopt);
        return;
    }
    _isSearchSpotlight = true;
    _isSearching = true;
}

void SearchEngine::getSpotlightResult(const QStringList& paths)
{
    // The root as the index sees it: blanks trimmed, links resolved.
    const QString root = QString::fromUtf8(_defaultPath.c_str()).trimmed();
    // With a null buffer realpath allocates the result, hence the free below. A root that can't be
    // resolved is compared as it was given.
    char* resolved = ::realpath(QFile::encodeName(root).constData(), nullptr);
    const std::string resolvedRoot = resolved ? resolved : QFile::encodeName(root).toStdString();
    std::free(resolved);
    for (const QString& result : paths) {
        const std::string path = QFile::encodeName(result).toStdString();
        if (path.empty())
            continue;
        // Without sub-folders only direct children count: for the root /data, /data/a.pdf stays
        // and /data/sub/b.pdf is dropped. An unresolved link as root would match no parent.
        if (!_isCheckSubFolder && parentFolder(path) != resolvedRoot)
            continue;
        ++_returnCount;
        searchResultDistribution(path);
    }
}

void SearchEngine::stopSpotlight()
{
    if (_metaQuery)
        _metaQuery->stop();
    _isSearchSpotlight = false;
    // The flag is set before the end signal goes out, so a second stop, even one made during that
    // call, sends no other.
    if (!_isStopSpotligth) {
        _isStopSpotligth = true;
        searchResultDistribution(std::nullopt);
    }
}

// A folder joins the pool; std::nullopt says that a worker has ended.
void SearchEngine::spotligtExifPDFSearchPool(const std::optional<std::string>& folder)
{
    poolStep(folder, true);
}

// Runs on a worker and lists one folder. Sub-folders go back to the main thread, which alone
// touches the pool.
void SearchEngine::spotligtExifPDFSearchThread(std::string folder)
{
    const bool pictures = isExifSearch() || isTokenDateSearch();
    const std::int32_t type = pictures ? (isPDFSearch() ? kAll : kPictures) : kPDF;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (!_bCancel) {
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
            switch (defaultFilter(path, name, type, false)) {
            case Entry::kSkip:
                break;
            case Entry::kSubFolder:
                if (_isCheckSubFolder)
                    MainThread::post([this, path] { spotligtExifPDFSearchPool(path); });
                break;
            case Entry::kCandidate:
                if (exifSearchWithSpotlight(path)) {
                    ++_returnCount;
                    MainThread::postAndWait([this, &path] { searchResultDistribution(path); });
                }
                break;
            }
        }
        ::closedir(dir);
    }
    // Reached also when the folder can't be opened, or the worker would stay counted and the walk
    // would not end. Sub-folders posted earlier are queued ahead of it.
    MainThread::postAndWait([this] { spotligtExifPDFSearchPool(std::nullopt); });
}

bool SearchEngine::exifSearchWithSpotlight(const std::string& path)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (isPDFSearch() && PDFSearch(path))
        return true;
    if (isExifSearch() || isTokenDateSearch()) {
        bool kw = false, sd = false;
        exifSearch(path, kw, sd);
        // Either condition is enough, but a keyword hit counts only when Exif search is on and the
        // keyword isn't empty.
        return (p->searchExif && !_contentKeyword.isEmpty() && kw) || (isTokenDateSearch() && sd);
    }
    return false;
}
