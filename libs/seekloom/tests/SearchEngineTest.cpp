/*
 * Each search here runs against small files under a temporary root, with time moved by hand on a
 * ManualClock. A test fills a SEARCH_PREDICATE, installs a SearchRun for recordResult to write
 * into, starts the search, and pumps events and clock until the end callback has come. It then
 * compares the recorded hits with the names it expects and checks that one end came. Tests that
 * look at the moment between start and end do these steps themselves, the others leave them to
 * runSearch. The last tests ask the engine directly about aliases and special files.
 */
#include "SearchEngine.h"
#include "SeekFixtures.h"

#include "Clock.h"
#include "NonRegularFiles.h"
#include "TempHome.h"
#include "TextPdfKinds.h"
#include "WarningCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

const QByteArray kNeedle = "<6E6565646C65> Tj";   // "needle"

class SearchEngineTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The clock goes in before a test can start a search, so the engine's delays wait for
        // clock.advance and not for real time.
        Clock::setCurrentForTest(&clock);
        rootPath = QFile::encodeName(path(QStringLiteral("root"))).toStdString();
        QDir().mkpath(QString::fromStdString(rootPath));
    }
    void TearDown() override
    {
        // Each SearchRun is a local of its test and is gone by now; with none installed,
        // recordResult ignores a late call instead of writing into dead memory.
        installRun(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    // Makes a file below the root and returns its full path in the file system's own bytes, the
    // form the C interface takes. Callers pass nested names such as "sub/deeper/abcdeep.tif"
    // without making the folders first.
    std::string file(const char* relative, const QByteArray& data = {})
    {
        const QString full = QString::fromStdString(rootPath) + QLatin1Char('/') + QString::fromUtf8(relative);
        writeTestFile(full, data);
        return QFile::encodeName(full).toStdString();
    }
    // Both names are taken below the root, so the link holds an absolute path. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    void folderLink(const char* name, const char* target)
    {
        ASSERT_EQ(::symlink((rootPath + "/" + target).c_str(), (rootPath + "/" + name).c_str()), 0);
    }
    // Whatever is not set here stays zero: no keywords, no dates, no file list, any condition
    // enough. The record points into rootPath's own buffer, so that string must stay unchanged
    // while a search uses it.
    SEARCH_PREDICATE predicate()
    {
        SEARCH_PREDICATE p {};
        p.rootPath = rootPath.c_str();
        p.includeSubFolders = 1;
        return p;
    }
    // Cuts the root and its slash from each hit: with root "/t/root", "/t/root/sub/a.jpg" becomes
    // "sub/a.jpg". The set folds duplicates, so a test that cares about them must also compare
    // run.hits.size().
    std::set<std::string> relative(const SearchRun& run) const
    {
        std::set<std::string> names;
        for (const std::string& hit : run.hits)
            names.insert(hit.substr(rootPath.size() + 1));
        return names;
    }
    ManualClock clock;
    std::string rootPath;
};

// ---------------------------------------------------------------- walk table

struct WalkCase {
    const char* name;
    // A null keyword sets no condition of its kind.
    const char* nameKeyword;
    const char* contentKeyword;
    bool searchPDF;
    bool caseSensitive;
    // True asks for every condition that is set, false for at least one.
    bool matchAll;
    bool includeSubFolders;
    // Paths relative to the root, as relative() gives them.
    std::set<std::string> expected;
};

class SearchWalkTest : public SearchEngineTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SearchWalkTest, ReportsExactlyTheMatchingFilesOnceAndEndsOnce)
{
    const WalkCase& c = GetParam();
    file("ABC.jpg");
    // Contains the keyword and has a short image extension, yet no case expects it, because of its
    // leading dot.
    file(".abc.jpg");
    file("IMG.JPEG");
    file("IMG.TIFF");
    // Its name matches "abc", but no case expects a .txt file.
    file("abc.txt");
    file("sub/abc-inner.jpg");
    file("sub/deeper/abcdeep.tif");
    // The name would match; the dot folder above it keeps it out of every expected set.
    file("sub/.hidden/abc.jpg");
    file("docs/abc-report.pdf", narrowPdf({ "BT", kNeedle, "ET" }));
    // One byte away from kNeedle: it ends in 66 where the needle has 65, so the text reads
    // "needlf" and must not match.
    file("docs/other.pdf", narrowPdf({ "BT", "<6E6565646C66> Tj", "ET" }));
    // A walk that followed this link would report link-to-sub/abc-inner.jpg as well and break the
    // comparison of the sets.
    folderLink("link-to-sub", "sub");

    SEARCH_PREDICATE p = predicate();
    p.nameKeyword = c.nameKeyword;
    p.contentKeyword = c.contentKeyword;
    p.searchPDF = c.searchPDF;
    p.caseSensitive = c.caseSensitive;
    p.matchAll = c.matchAll;
    p.includeSubFolders = c.includeSubFolders;
    SearchRun run;
    runSearch(clock, p, run);

    EXPECT_EQ(run.ends, 1);
    EXPECT_EQ(run.endsInsideCalls, 0);
    EXPECT_EQ(relative(run), c.expected);
    EXPECT_EQ(run.hits.size(), c.expected.size()) << "a path was reported twice";
    EXPECT_EQ(SearchEngine::sharedSearchEngineWithoutInit(), nullptr) << "the engine goes with the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchWalkTest,
    ::testing::Values(
        WalkCase { "NameIgnoringCaseFindsUpperCaseNames", "abc", nullptr, false, false, true, true,
            { "ABC.jpg", "sub/abc-inner.jpg", "sub/deeper/abcdeep.tif", "docs/abc-report.pdf" } },
        WalkCase { "NameWithCaseSkipsUpperCaseNames", "ABC", nullptr, false, true, true, true, { "ABC.jpg" } },
        WalkCase { "WithoutSubFoldersOnlyTheRoot", "abc", nullptr, false, false, true, false, { "ABC.jpg" } },
        WalkCase { "LongExtensionsAndDotNamesNeverReported", "IMG", nullptr, false, false, false, true, {} },
        WalkCase { "PdfTextAllConditions", nullptr, "needle", true, false, true, true, { "docs/abc-report.pdf" } },
        WalkCase { "NameAndPdfTextAnyConditionReportsOnce", "report", "needle", true, false, false, true,
            { "docs/abc-report.pdf" } },
        WalkCase { "NameAndPdfTextAllConditionsNeedBoth", "other", "needle", true, false, true, true, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- dates

TEST_F(SearchEngineTest, ModificationBoundsAreInclusiveAndReadWithoutFollowingLinks)
{
    const std::string before = file("before.jpg");
    const std::string on = file("on.jpg");
    const std::string after = file("after.jpg");
    // The range is 1600000000 to 1600086400. before.jpg lies one second under it, on.jpg exactly
    // on the upper bound, after.jpg one second over.
    const std::int64_t day = 86400, from = 1600000000, to = from + day;
    for (auto [pathName, when] : { std::pair { before, from - 1 }, { on, to }, { after, to + 1 } }) {
        struct utimbuf times { when, when };
        ASSERT_EQ(::utime(pathName.c_str(), &times), 0);
    }
    // The target is inside the range while the link itself was made just now, so link.jpg would be
    // a hit only if its date were read through the link.
    ASSERT_EQ(::symlink(on.c_str(), (rootPath + "/link.jpg").c_str()), 0);

    SEARCH_PREDICATE p = predicate();
    p.modifiedFrom = &from;
    p.modifiedTo = &to;
    p.matchAll = 1;
    SearchRun run;
    runSearch(clock, p, run);
    EXPECT_EQ(relative(run), (std::set<std::string> { "on.jpg" })) << "the link's own date is now";
}

// ------------------------------------------------------------ the one end

TEST_F(SearchEngineTest, FileListWithoutConditionEndsAfterATenthOfASecondWithNoHit)
{
    const std::string a = file("a.jpg");
    // The list has no count; the null pointer ends it.
    const char* list[] = { a.c_str(), nullptr };
    SEARCH_PREDICATE p = predicate();
    p.fileList = list;
    SearchRun run;
    // Done by hand because runSearch would not return until the end had come, and this test looks
    // at the time before it.
    installRun(&run);
    p.callback = &recordResult;
    SS_SearchStart(&p);
    EXPECT_EQ(run.ends, 0) << "never inside the start";
    clock.advance(99);
    // Delivers whatever has been posted to the main thread, so an early end would be seen by the
    // check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.ends, 0);
    // Brings the total to 100 milliseconds. No events are processed before the check, so the end
    // has to come from the timer itself.
    clock.advance(1);
    EXPECT_EQ(run.ends, 1);
    EXPECT_TRUE(run.hits.empty());
}

TEST_F(SearchEngineTest, FileListIsSearchedWholeAndFoldersInItPassedOver)
{
    const std::string a = file("list/abc1.jpg");
    const std::string b = file("elsewhere/abc2.pdf");
    file("list/abc3.jpg");
    const std::string folder = rootPath + "/list";
    // Two files that match, a folder, and a missing path whose name would match. list/abc3.jpg is
    // on disk but not listed: it would show up if the listed folder, or the root that predicate()
    // still sets, were walked.
    const char* list[] = { a.c_str(), b.c_str(), folder.c_str(), "/nonexistent/abc.jpg", nullptr };
    SEARCH_PREDICATE p = predicate();
    p.fileList = list;
    p.nameKeyword = "abc";
    SearchRun run;
    runSearch(clock, p, run);
    EXPECT_EQ(relative(run), (std::set<std::string> { "list/abc1.jpg", "elsewhere/abc2.pdf" }));
    EXPECT_EQ(run.ends, 1);
}

TEST_F(SearchEngineTest, CancelAtTheFirstHitKeepsTheHitsSoFarAndEndsOnce)
{
    // One hit in each of 40 folders spreads the hits over many pieces of work; in a single folder
    // one worker would find them all.
    for (int i = 0; i < 40; ++i)
        file(qPrintable(QStringLiteral("f%1/hit.jpg").arg(i)));
    SEARCH_PREDICATE p = predicate();
    p.nameKeyword = "hit";
    SearchRun run;
    run.cancelAtHit = 1;
    installRun(&run);
    p.callback = &recordResult;
    SS_SearchStart(&p);
    waitForEnd(clock, run);
    EXPECT_EQ(run.ends, 1);
    EXPECT_GE(run.hits.size(), 1u);
    EXPECT_LE(run.hits.size(), 5u) << "only the workers already running may still report";
    EXPECT_EQ(std::set<std::string>(run.hits.begin(), run.hits.end()).size(), run.hits.size());
}

// One worker walks one folder: the hits it found after the first are still
// on their way to the main thread when that hit's callback cancels, and none
// of them is reported.
TEST_F(SearchEngineTest, CancelFromAHitsCallbackDropsTheHitsStillOnTheirWay)
{
    for (int i = 0; i < 200; ++i)
        file(qPrintable(QStringLiteral("hit%1.jpg").arg(i)));
    SEARCH_PREDICATE p = predicate();
    p.nameKeyword = "hit";
    SearchRun run;
    run.cancelAtHit = 1;
    installRun(&run);
    p.callback = &recordResult;
    SS_SearchStart(&p);
    waitForEnd(clock, run);
    EXPECT_EQ(run.ends, 1);
    EXPECT_EQ(run.hits.size(), 1u);
}

TEST_F(SearchEngineTest, SecondStartOnlyCancelsAndTheFirstRecordGetsTheOneEnd)
{
    for (int i = 0; i < 10; ++i)
        file(qPrintable(QStringLiteral("f%1/hit.jpg").arg(i)));
    SEARCH_PREDICATE first = predicate();
    first.nameKeyword = "hit";
    // Copied before the callback is set, so the two records differ only in whom they report to.
    SEARCH_PREDICATE second = first;
    SearchRun run;
    installRun(&run);
    first.callback = &recordResult;
    int secondEnds = 0;
    // The callback is a plain function pointer, so its lambda can capture nothing and reaches the
    // local counter through this static.
    static int* secondEndsSeen = nullptr;
    secondEndsSeen = &secondEnds;
    second.callback = [](const char*, SEARCH_STATUS status) -> std::int32_t {
        if (status == SEARCH_STATUS_END)
            ++*secondEndsSeen;
        return 1;
    };
    SS_SearchStart(&first);
    SS_SearchStart(&second);
    SS_SearchCancel();
    EXPECT_EQ(run.ends, 0) << "never inside a start or a cancel";
    waitForEnd(clock, run);
    // Three more seconds of clock time, so that a second end still waiting on a timer would be
    // counted.
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    EXPECT_EQ(run.ends, 1);
    EXPECT_EQ(secondEnds, 0);
    EXPECT_EQ(SearchEngine::sharedSearchEngineWithoutInit(), nullptr);
}

TEST_F(SearchEngineTest, NoRootAndNoListEndsAfterTheWalksDelays)
{
    // Not built by predicate(), which would set a root.
    SEARCH_PREDICATE p {};
    p.nameKeyword = "abc";
    SearchRun run;
    installRun(&run);
    p.callback = &recordResult;
    SS_SearchStart(&p);
    // The end is due at exactly 1500 milliseconds: nothing at 1499, one end after one more.
    clock.advance(1499);
    EXPECT_EQ(run.ends, 0);
    clock.advance(1);
    EXPECT_EQ(run.ends, 1);
}

// ------------------------------------------------------------ PDF text

// Every form in which a PDF shows its text, one file each in one folder: the
// search reports exactly the files whose pages show the word.
TEST_F(SearchEngineTest, EveryKindOfPdfIsAHitWhenItShowsTheWord)
{
    std::set<std::string> expected;
    for (const TextPdfKinds::Row& row : TextPdfKinds::rows()) {
        const std::string name = std::string("kinds/") + row.name + ".pdf";
        QString why;
        ASSERT_TRUE(TextPdfKinds::write(row.kind, QString::fromStdString(rootPath + "/" + name),
            "Notes on the Zebrafinch at dawn", &why)) << row.name << ": " << qPrintable(why);
        // Rows that do not show the text stay in the folder too, and the search must leave them
        // out.
        if (row.showsText)
            expected.insert(name);
    }
    SEARCH_PREDICATE p = predicate();
    // Lower case against "Zebrafinch" in the files; caseSensitive is left at zero, so case does
    // not count.
    p.contentKeyword = "zebrafinch";
    p.searchPDF = 1;
    p.matchAll = 1;
    SearchRun run;
    runSearch(clock, p, run);
    EXPECT_EQ(relative(run), expected);
    EXPECT_EQ(run.ends, 1);
}

// Names are bytes: a file whose name is not UTF-8 is tested and reported by
// the bytes it has, by its name, its Exif text and its PDF text alike.
TEST_F(SearchEngineTest, NamesThatAreNotUtf8AreTestedAndReportedByTheirBytes)
{
    const std::string folder = rootPath + "/odd";
    file("odd/photo.jpg", exifJpeg({ { 270, 2, "a kestrel over the field" } }, { { 36864, 7, "0230" } }));
    file("odd/paper.pdf", narrowPdf({ "BT", "<6B65737472656C> Tj", "ET" }));   // "kestrel"
    // file() goes through QString, which cannot carry the bytes FF FE as a name. The files are
    // therefore written under plain names and renamed by their bytes.
    const std::string photo = folder + "/kestrel_\xFF\xFE.jpg";
    const std::string paper = folder + "/paper_\xFF\xFE.pdf";
    ASSERT_EQ(::rename((folder + "/photo.jpg").c_str(), photo.c_str()), 0);
    ASSERT_EQ(::rename((folder + "/paper.pdf").c_str(), paper.c_str()), 0);
    // Only the photo has the word in its name, so the paper can be found by its PDF text alone.
    // The expected paths are absolute and are compared with the raw hits.
    struct Row {
        const char* name;
        const char* nameKeyword;
        bool exif;
        bool pdf;
        std::set<std::string> expected;
    } rows[] = {
        { "name", "kestrel", false, false, { photo } },
        { "exifText", nullptr, true, false, { photo } },
        { "pdfText", nullptr, false, true, { paper } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SEARCH_PREDICATE p = predicate();
        p.rootPath = folder.c_str();
        p.nameKeyword = row.nameKeyword;
        // The name row sets no content keyword, which leaves the name as its only condition.
        p.contentKeyword = row.exif || row.pdf ? "kestrel" : nullptr;
        p.searchExif = row.exif;
        p.searchPDF = row.pdf;
        p.matchAll = 1;
        SearchRun run;
        runSearch(clock, p, run);
        EXPECT_EQ(std::set<std::string>(run.hits.begin(), run.hits.end()), row.expected);
    }
    // The temporary folder goes by Qt's names, which cannot name these.
    ::unlink(photo.c_str());
    ::unlink(paper.c_str());
}

// ------------------------------------------------------------ worker threads

// A worker thread that cannot be made: the folder waits for a running worker
// when there is one; with none the search ends, still through its one end
// callback, and the start answers that it failed.
TEST_F(SearchEngineTest, AWorkerThatCannotBeMadeStillEndsTheSearchOnce)
{
    for (int i = 0; i < 6; ++i)
        file(qPrintable(QStringLiteral("f%1/hit.jpg").arg(i)));
    struct Row {
        const char* name;
        int threadsMade;   // then every start fails
        std::int32_t answer;
        std::size_t hits;
    } rows[] = {
        { "noThreadAtAll", 0, SS_ANSWER_START_FAILED, 0 },
        { "oneThreadOnly", 1, SS_ANSWER_DONE, 6 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int made = 0;
        SearchEngine::setThreadStarterForTest([&made, &row](std::function<void()> work) {
            // Counts the calls: with threadsMade 1 the first call sees 0 and gets its thread, the
            // second sees 1 and throws. std::system_error is what the std::thread constructor
            // throws when no thread can be made.
            if (made++ >= row.threadsMade)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            std::thread(std::move(work)).detach();
        });
        WarningCapture capture;
        SEARCH_PREDICATE p = predicate();
        p.nameKeyword = "hit";
        SearchRun run;
        installRun(&run);
        p.callback = &recordResult;
        EXPECT_EQ(SS_SearchStart(&p), row.answer);
        EXPECT_EQ(run.ends, 0) << "never inside the start";
        waitForEnd(clock, run);
        EXPECT_EQ(run.ends, 1);
        // With one thread the single worker has to get through all six folders, so no hit may be
        // lost.
        EXPECT_EQ(run.hits.size(), row.hits);
        EXPECT_EQ(SearchEngine::sharedSearchEngineWithoutInit(), nullptr) << "the engine went without waiting";
        EXPECT_EQ(capture.warnings().size(), 1) << "told once";
        // The starter refers to made and row, which end with this round, so it must be taken out
        // first.
        SearchEngine::setThreadStarterForTest(nullptr);
        installRun(nullptr);
    }
}

// ------------------------------------------------------------ entry rules

TEST_F(SearchEngineTest, AliasesAreLinksMountsAndUnreadableItems)
{
    file("plain/x.jpg");
    folderLink("link", "plain");
    // An item that cannot be read counts as an alias, as the missing path shows, while an empty
    // path does not.
    struct Row {
        const char* name;
        std::string path;
        bool alias;
    } rows[] = {
        { "plain folder", rootPath + "/plain", false },
        { "folder link", rootPath + "/link", true },
        { "missing", rootPath + "/missing", true },
        { "empty path", "", false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(SearchEngine::isAlias(row.path), row.alias) << row.name;
    struct stat proc {}, top {};
    // Checked only where /proc exists on a device other than that of the root directory; elsewhere
    // there is no mount point to test.
    if (::lstat("/proc", &proc) == 0 && ::lstat("/", &top) == 0 && proc.st_dev != top.st_dev)
        EXPECT_TRUE(SearchEngine::isAlias("/proc")) << "a mount point is a volume";
}

TEST_F(SearchEngineTest, ContentTestsOpenOnlyRegularFiles)
{
    const QString folder = QString::fromStdString(rootPath) + QStringLiteral("/special");
    const auto pdfs = makeSpecialFiles(folder, QStringLiteral("x"), QStringLiteral(".pdf"));
    const auto jpegs = makeSpecialFiles(folder, QStringLiteral("x"), QStringLiteral(".jpg"));
    SEARCH_PREDICATE p = predicate();
    // Without a root the search does not walk the special files by itself.
    p.rootPath = nullptr;
    p.contentKeyword = "needle";
    p.searchPDF = 1;
    p.searchExif = 1;
    static const std::int64_t from = 0;
    p.shotFrom = &from;
    // The reference is good only until the search ends, since the engine goes with the end. The
    // clock is therefore not advanced before the waitForEnd at the bottom.
    auto& engine = SearchEngine::sharedSearchEngine();
    // A predicate without a root ends by itself; only the tests are used here.
    SearchRun run;
    installRun(&run);
    p.callback = &recordResult;
    engine.startFileSearch(&p);
    for (const auto& special : pdfs) {
        const std::string name = QFile::encodeName(special.path).toStdString();
        // Starts as true, so the check below passes only if PDFSearch really answered false. The
        // lambda holds its own share and its own copy of the name, so both outlive this round even
        // if the call does.
        auto found = std::make_shared<bool>(true);
        EXPECT_TRUE(returnsInTime([&engine, name, found] { *found = engine.PDFSearch(name); })) << special.name;
        EXPECT_FALSE(*found) << special.name;
    }
    for (const auto& special : jpegs) {
        const std::string name = QFile::encodeName(special.path).toStdString();
        auto found = std::make_shared<std::pair<bool, bool>>(true, true);
        EXPECT_TRUE(returnsInTime([&engine, name, found] { engine.exifSearch(name, found->first, found->second); }))
            << special.name;
        EXPECT_FALSE(found->first || found->second) << special.name;
    }
    waitForEnd(clock, run);
}

} // namespace
