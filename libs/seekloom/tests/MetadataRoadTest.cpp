/*
 * Runs whole searches against a scripted index query and a hand-moved clock, so the order of
 * results and end signals is under the test's control. SS_SearchStart makes the engine build a
 * FakeQuery through the installed factory; the test then finds it in FakeQuery::current, inspects
 * the request, hands out paths and ends it. Hits and ends gather in a SearchRun, which has to be
 * installed before the search starts. waitForEnd then carries the search to its end, which must be
 * signalled exactly once.
 */
#include "SearchEngine.h"
#include "SeekFixtures.h"

#include "Clock.h"
#include "MetadataQuery.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <set>

#include <unistd.h>

namespace {

// Stands in for the desktop's index: records the request; the test hands
// out the batches and the end.
class FakeQuery final : public MetadataQuery {
public:
    // The engine makes the query itself, so this is the test's way to reach it. It is null again
    // once that object is destroyed.
    static inline FakeQuery* current = nullptr;
    static inline bool refuse = false;
    FakeQuery() { current = this; }
    ~FakeQuery() override { current = nullptr; }
    bool start(const MetadataRequest& r, Batch b, Finished f) override
    {
        ++starts;
        request = r;
        batch = std::move(b);
        finished = std::move(f);
        // A refused start leaves the query not running, so deliver() and finish() then do nothing.
        running = !refuse;
        return !refuse;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    void deliver(const QStringList& paths)
    {
        if (running)
            batch(paths);
    }
    void finish()
    {
        if (running) {
            // Cleared before the call, so that a callback that comes back into finish() or
            // deliver() meets an ended query.
            running = false;
            finished();
        }
    }
    MetadataRequest request;
    Batch batch;
    Finished finished;
    int starts = 0;
    int stops = 0;
    bool running = false;
};

class MetadataRoadTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Clock and factory must be in place before a search starts, because the search takes its
        // time and its query from them.
        Clock::setCurrentForTest(&clock);
        FakeQuery::refuse = false;
        MetadataQuery::setFactoryForTest([] { return std::make_unique<FakeQuery>(); });
        root = QFile::encodeName(path(QStringLiteral("root"))).toStdString();
        QDir().mkpath(QString::fromStdString(root));
    }
    void TearDown() override
    {
        // The run was a local of the test body and is gone by now, so it is uninstalled before
        // anything else is taken down. The clock is a member of the fixture and must be let go
        // before that is destroyed.
        installRun(nullptr);
        MetadataQuery::setFactoryForTest({});
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    QString file(const char* relative, const QByteArray& data = {})
    {
        const QString full = QString::fromStdString(root) + QLatin1Char('/') + QString::fromUtf8(relative);
        writeTestFile(full, data);
        return full;
    }
    void start(SEARCH_PREDICATE& p, SearchRun& run)
    {
        // The callback is a plain function, so the run it records into has to be installed
        // beforehand.
        installRun(&run);
        p.callback = &recordResult;
        SS_SearchStart(&p);
    }
    // Reduces hits to their file names. A set hides repeats, so tests about duplicates also look
    // at the number of hits.
    std::set<std::string> names(const SearchRun& run) const
    {
        std::set<std::string> result;
        for (const std::string& hit : run.hits)
            result.insert(hit.substr(hit.find_last_of('/') + 1));
        return result;
    }
    ManualClock clock;
    std::string root;
};

const QByteArray kNeedlePdf = narrowPdf({ "BT", "<6E6565646C65> Tj", "ET" });
const QByteArray kOtherPdf = narrowPdf({ "BT", "<6F74686572> Tj", "ET" });

TEST_F(MetadataRoadTest, AllConditionsGiveQueryResultsTheirContentTestsOnTheMainThread)
{
    const QString hit = file("a-needle.pdf", kNeedlePdf);
    const QString miss = file("b-other.pdf", kOtherPdf);
    // Zeroing leaves the unused conditions null, which means not set.
    SEARCH_PREDICATE p {};
    p.rootPath = root.c_str();
    p.includeSubFolders = 1;
    p.contentKeyword = "needle";
    p.searchPDF = 1;
    p.matchAll = 1;
    SearchRun run;
    start(p, run);
    ASSERT_TRUE(FakeQuery::current);
    EXPECT_EQ(FakeQuery::current->request.suffixes, QStringList { QStringLiteral("pdf") });
    EXPECT_EQ(FakeQuery::current->request.root, QString::fromStdString(root));
    // Both files are handed over, since the query is not given the task of judging content; the
    // engine must drop the one without the keyword.
    FakeQuery::current->deliver({ hit, miss });
    FakeQuery::current->finish();
    // Results can still be waiting for their content test when the query finishes, so an end
    // signalled here would come too early.
    EXPECT_EQ(run.ends, 0) << "the end comes later, never inside a delivery";
    waitForEnd(clock, run);
    EXPECT_EQ(names(run), (std::set<std::string> { "a-needle.pdf" }));
    EXPECT_EQ(run.ends, 1);
}

TEST_F(MetadataRoadTest, AnyConditionRunsTheContentWalkBesideTheQueryAndReportsEachPathOnce)
{
    const QString both = file("needle-name.pdf", kNeedlePdf);
    // This name lacks the keyword, so the content walk alone can bring it in. The picture is found
    // by the query alone, and the first file by both.
    file("plain.pdf", kNeedlePdf);
    const QString nameOnly = file("needle.jpg");
    SEARCH_PREDICATE p {};
    p.rootPath = root.c_str();
    p.includeSubFolders = 1;
    p.nameKeyword = "needle";
    p.contentKeyword = "needle";
    p.searchPDF = 1;
    SearchRun run;
    start(p, run);
    ASSERT_TRUE(FakeQuery::current);
    // With any condition enough, a name may match in a file of another kind, so the request covers
    // four suffixes and not just pdf.
    EXPECT_EQ(FakeQuery::current->request.suffixes.size(), 4);
    FakeQuery::current->deliver({ both, nameOnly });
    FakeQuery::current->finish();
    waitForEnd(clock, run);
    // Moves the clock another 30 * 100 = 3000 units past the end, which gives a late hit or a
    // second end the chance to show up.
    for (int i = 0; i < 30; ++i)
        clock.advance(100);
    EXPECT_EQ(names(run), (std::set<std::string> { "needle-name.pdf", "plain.pdf", "needle.jpg" }));
    EXPECT_EQ(run.hits.size(), 3u) << "a path found by both roads is reported once";
    EXPECT_EQ(run.ends, 1) << "two end signals, one end";
}

TEST_F(MetadataRoadTest, WithoutSubFoldersOnlyResultsBesideTheResolvedRootCount)
{
    const QString top = file("top.jpg");
    const QString deep = file("sub/deep.jpg");
    const std::string link = QFile::encodeName(path(QStringLiteral("link"))).toStdString();
    ASSERT_EQ(::symlink(root.c_str(), link.c_str()), 0);
    SEARCH_PREDICATE p {};
    // The search starts at the link while the query delivers paths below the real folder.
    // Comparing parent folders without resolving the root would drop both files.
    p.rootPath = link.c_str();
    p.nameKeyword = "e";
    p.matchAll = 1;
    SearchRun run;
    start(p, run);
    ASSERT_TRUE(FakeQuery::current);
    // The name top.jpg has no "e" in it and is still expected, so this holds only while delivered
    // file names are not checked against the keyword again.
    FakeQuery::current->deliver({ top, deep });
    FakeQuery::current->finish();
    waitForEnd(clock, run);
    EXPECT_EQ(names(run), (std::set<std::string> { "top.jpg" }));
}

TEST_F(MetadataRoadTest, RequestsFollowTheConditions)
{
    const std::int64_t from = 1600000000, to = 1700000000;
    // The bounds are pointers so that null can mean no bound. A date range goes into the request
    // only when both are given, and a lone bound starts the query just when all conditions must
    // hold.
    struct Row {
        const char* name;
        const char* keyword;
        const std::int64_t* from;
        const std::int64_t* to;
        bool matchAll;
        bool queried;
        bool dated;
    } rows[] = {
        { "one date bound with all conditions queries every file of the kinds", nullptr, &from, nullptr, true, true, false },
        { "one date bound with any condition queries nothing", nullptr, &from, nullptr, false, false, false },
        { "both bounds give a date range", nullptr, &from, &to, false, true, true },
        { "a keyword", "abc", nullptr, nullptr, false, true, false },
    };
    for (const Row& row : rows) {
        SEARCH_PREDICATE p {};
        p.rootPath = root.c_str();
        p.nameKeyword = row.keyword;
        p.modifiedFrom = row.from;
        p.modifiedTo = row.to;
        p.matchAll = row.matchAll;
        SearchRun run;
        start(p, run);
        // The query object exists even for the row that does not start it, so the number of starts
        // tells the cases apart.
        ASSERT_TRUE(FakeQuery::current) << row.name;
        FakeQuery& query = *FakeQuery::current;
        EXPECT_EQ(query.starts, row.queried ? 1 : 0) << row.name;
        if (row.queried) {
            EXPECT_EQ(query.request.changedAfter.has_value(), row.dated) << row.name;
            // A null keyword becomes a null QString, which equals an empty one.
            EXPECT_EQ(query.request.nameKeyword, QString::fromUtf8(row.keyword)) << row.name;
            EXPECT_EQ(query.request.matchAll, row.matchAll) << row.name;
            query.finish();
        }
        // The run is a local of this pass, so its search has to be over before the next pass
        // begins.
        waitForEnd(clock, run);
        EXPECT_EQ(run.ends, 1) << row.name;
    }
}

TEST_F(MetadataRoadTest, RefusedQueryAndCancelEachEndOnce)
{
    // A refused query will not report that it finished, and a cancelled one falls silent; the
    // engine has to supply the end itself in both cases, and not from within the call.
    for (bool refuse : { true, false }) {
        FakeQuery::refuse = refuse;
        SEARCH_PREDICATE p {};
        p.rootPath = root.c_str();
        p.nameKeyword = "x";
        SearchRun run;
        start(p, run);
        ASSERT_TRUE(FakeQuery::current);
        if (!refuse) {
            SS_SearchCancel();
            // The query is read after the cancel, so it must outlive that call. More than one stop
            // is allowed.
            EXPECT_GE(FakeQuery::current->stops, 1) << "cancel stops the query at once";
        }
        EXPECT_EQ(run.ends, 0);
        waitForEnd(clock, run);
        EXPECT_EQ(run.ends, 1) << refuse;
    }
}

} // namespace
