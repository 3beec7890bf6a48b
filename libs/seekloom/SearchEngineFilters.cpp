// The tests a found file must pass: name, date, alias, Exif and PDF
// content, and their and / or combination.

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

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file passes; a missing file does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// ---- Tests

bool SearchEngine::keyWordSearch(const QString& text, const QString& keyword, bool isDistinct)
{
    // A plain substring test. An empty keyword is found in any text, so callers check for one
    // before they ask.
    return text.contains(keyword, isDistinct ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Both bounds are inclusive, in whole seconds, and a null bound is open; with two null bounds any
// file that exists passes. lstat reads a link's own time, not its target's.
bool SearchEngine::fileModDateSearch(const std::string& path, const int64_t* from, const int64_t* to)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    const std::int64_t modified = st.st_mtim.tv_sec;
    if (from && modified < *from)
        return false;
    if (to && modified > *to)
        return false;
    return true;
}

bool SearchEngine::isAlias(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    // A path that cannot be examined counts as an alias, so defaultFilter does not offer it as a
    // subfolder.
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (S_ISLNK(st.st_mode))
        return true;
    // A mounted volume: another device than the folder holding it.
    struct stat parent {};
    if (::lstat(parentFolder(path).c_str(), &parent) != 0)
        return true;
    return parent.st_dev != st.st_dev;
}

SearchEngine::Entry SearchEngine::defaultFilter(const std::string& path, const std::string& name, std::int32_t type, bool fromFileList)
{
    if (name.empty() || name[0] == '.')
        return Entry::kSkip;
    struct stat st {};
    // stat looks through links here: a link to a file is judged by its own name's extension, while
    // a link to a folder is then turned away by isAlias.
    if (::stat(path.c_str(), &st) != 0)
        return Entry::kSkip;
    if (S_ISDIR(st.st_mode)) {
        if (fromFileList || isAlias(path))
            return Entry::kSkip;
        return Entry::kSubFolder;
    }
    return extensionIn(name, type) ? Entry::kCandidate : Entry::kSkip;
}

// True means the path is new. It reads the list of reported paths, which searchResultDistribution
// changes under _lock and also holds while calling this.
bool SearchEngine::checkDuplicatePath(const std::string& path) const
{
    return std::find(_resultPoolArray.begin(), _resultPoolArray.end(), path) == _resultPoolArray.end();
}

void SearchEngine::exifSearch(const std::string& path, bool& outKeywordResult, bool& outTokenDateResult) const
{
    outKeywordResult = false;
    outTokenDateResult = false;
    // The analysis opens regular files only.
    if (path.empty())
        return;
    auto analysis = ExifAnalysis::startExifAnalysisAtPath(FileOps::pathFromNative(QByteArray::fromStdString(path)));
    if (!analysis)
        return;
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (isTokenDateSearch()) {
        if (const auto shot = parseShotDate(analysis->getExifInfo(36867))) {
            // Both bounds are inclusive. A missing or unreadable date leaves the result false, so
            // it fails even a search with only one bound.
            outTokenDateResult = !(p->shotFrom && *shot < *p->shotFrom) && !(p->shotTo && *shot > *p->shotTo);
        }
    }
    if (p->searchExif && !_contentKeyword.isEmpty()) {
        // One matching tag is enough, and a null text, meaning no value, is passed over.
        for (std::uint16_t tag : { 270, 271, 272, 37510 }) {
            const QString text = analysis->getExifInfo(tag);
            if (!text.isNull() && keyWordSearch(text, _contentKeyword, p->caseSensitive)) {
                outKeywordResult = true;
                break;
            }
        }
    }
    analysis->endExifAnalysis();
}

bool SearchEngine::PDFSearch(const std::string& path) const
{
    // Regular files only: a FIFO named like a PDF would hold the worker.
    if (_contentKeyword.isEmpty() || !isRegularFile(path))
        return false;
    // Each call opens its own reader, so calls share no document state. FindText runs only if Open
    // succeeded.
    CPDFFile file;
    return file.Open(path.c_str()) && file.FindText(_contentKeyword, _searchPredicate->caseSensitive, getSearchEncoding());
}

std::uint32_t SearchEngine::getSearchEncoding()
{
    return encodingForLocaleID(GetCurrentLocaleID());
}

bool SearchEngine::andSearch(const std::string& path, const std::string& name)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    // The name and date tests come first because they need no file content; a failure there spares
    // opening the file.
    if (!_nameKeyword.isEmpty() && !keyWordSearch(QString::fromUtf8(name.c_str()), _nameKeyword, p->caseSensitive))
        return false;
    if (!fileModDateSearch(path, p->modifiedFrom, p->modifiedTo))
        return false;
    return contentTestsPass(path);
}

// The content conditions of the all-conditions mode.
bool SearchEngine::contentTestsPass(const std::string& path)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    const bool pictures = isExifSearch() || isTokenDateSearch();
    bool kw = false, sd = false;
    if (pictures)
        exifSearch(path, kw, sd);
    // With both kinds on, a keyword hit in either is enough: a JPEG with the word in its Exif text
    // passes although PDFSearch fails. A shot date, if asked for, must match as well.
    if (isPDFSearch() && isExifSearch()) {
        if (!PDFSearch(path) && !kw)
            return false;
        return !isTokenDateSearch() || sd;
    }
    if (p->searchPDF && !_contentKeyword.isEmpty() && !PDFSearch(path))
        return false;
    if (pictures) {
        if (p->searchExif && !_contentKeyword.isEmpty() && !kw)
            return false;
        if (isTokenDateSearch() && !sd)
            return false;
    }
    // Reached with no content condition at all too, so a search by name or date alone is not held
    // back here.
    return true;
}

bool SearchEngine::orSearch(const std::string& path, const std::string& name)
{
    const SEARCH_PREDICATE* p = _searchPredicate;
    if (!_nameKeyword.isEmpty() && keyWordSearch(QString::fromUtf8(name.c_str()), _nameKeyword, p->caseSensitive))
        return true;
    // The check for a bound is needed: with none, fileModDateSearch would accept every existing
    // file and make the whole "or" true. The other tests are guarded for the same reason.
    if ((p->modifiedFrom || p->modifiedTo) && fileModDateSearch(path, p->modifiedFrom, p->modifiedTo))
        return true;
    if (isPDFSearch() && PDFSearch(path))
        return true;
    if (isExifSearch() || isTokenDateSearch()) {
        bool kw = false, sd = false;
        exifSearch(path, kw, sd);
        // One analysis answers both questions, and each answer counts only if its condition was
        // asked for.
        if ((p->searchExif && !_contentKeyword.isEmpty() && kw) || (isTokenDateSearch() && sd))
            return true;
    }
    return false;
}
