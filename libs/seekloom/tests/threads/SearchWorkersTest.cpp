// The walk's workers under load: many folders, five workers, cancels at
// random moments. Each search must end once, report no path twice, and
// report exactly what a serial walk finds (a cancelled one: a part of it).

#include "SearchEngine.h"
#include "SeekFixtures.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace {

// The folder tree and the expected set are built once for the suite and only read by the searches;
// each test gets a fresh clock.
class SearchWorkersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tree = new QTemporaryDir;
        root = QFile::encodeName(tree->path()).toStdString();
        // 40 folders of 49 sub-folders: 2,000 folders with the root's 40.
        for (int i = 0; i < 40; ++i) {
            for (int j = 0; j < 49; ++j) {
                const std::string folder = root + "/d" + std::to_string(i) + "/s" + std::to_string(j);
                std::filesystem::create_directories(folder);
                // i * 49 + j takes each value from 0 to 1959 once, and 654 of these divide by
                // three, so the tree holds 654 hits.
                if ((i * 49 + j) % 3 == 0)
                    QFile(QString::fromStdString(folder + "/Hit" + std::to_string(j) + ".jpg")).open(QIODevice::WriteOnly);
                // Two near misses in every folder: this one has the right extension and the wrong
                // name, hit.txt the reverse.
                QFile(QString::fromStdString(folder + "/miss.jpg")).open(QIODevice::WriteOnly);
                QFile(QString::fromStdString(folder + "/hit.txt")).open(QIODevice::WriteOnly);
            }
        }
        // The serial walk's answer.
        expected = new std::set<std::string>;
        // Starts from the same root string as the searches, so the paths are spelt alike and can
        // be compared as text.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.rfind("Hit", 0) == 0 && entry.path().extension() == ".jpg")
                expected->insert(entry.path().string());
        }
    }
    static void TearDownTestSuite()
    {
        delete expected;
        delete tree;
    }
    void SetUp() override { Clock::setCurrentForTest(&clock); }
    void TearDown() override
    {
        // The test's SearchRun no longer exists, and the clock is about to go with the fixture.
        installRun(nullptr);
        Clock::setCurrentForTest(nullptr);
    }
    ManualClock clock;
    static QTemporaryDir* tree;
    static std::string root;
    static std::set<std::string>* expected;
};

QTemporaryDir* SearchWorkersTest::tree = nullptr;
std::string SearchWorkersTest::root;
std::set<std::string>* SearchWorkersTest::expected = nullptr;

TEST_F(SearchWorkersTest, SeededRunsEndOnceWithTheSerialWalksHits)
{
    // Guards against a tree that was not fully written, with which the comparisons below would
    // prove little.
    ASSERT_GT(expected->size(), 600u);
    // SEEK_RUNS sets the number of rounds; unset, zero or not a number, it leaves 50.
    const unsigned runs = qEnvironmentVariableIntValue("SEEK_RUNS") > 0 ? unsigned(qEnvironmentVariableIntValue("SEEK_RUNS")) : 50;
    for (unsigned seed = 1; seed <= runs; ++seed) {
        // The seed makes the cancel point repeatable, though not the order in which the threads
        // run.
        std::mt19937 random(seed);
        // Even seeds cancel, so 50 rounds give 25 cancelled and 25 full searches.
        const bool cancel = seed % 2 == 0;
        SEARCH_PREDICATE p {};
        p.rootPath = root.c_str();
        p.includeSubFolders = 1;
        p.nameKeyword = "hit";
        p.matchAll = 1;
        SearchRun run;
        // Any hit from the first to the very last may be the one that cancels.
        if (cancel)
            run.cancelAtHit = std::uniform_int_distribution<std::size_t>(1, expected->size())(random);
        runSearch(clock, p, run);
        const std::set<std::string> hits(run.hits.begin(), run.hits.end());
        EXPECT_EQ(run.ends, 1) << "seed " << seed;
        // The set folds equal paths, so a smaller set than the vector means a repeat.
        EXPECT_EQ(hits.size(), run.hits.size()) << "a hit came twice, seed " << seed;
        if (cancel) {
            // std::includes needs both ranges sorted, which the sets provide. How many hits come
            // before a cancel takes hold depends on timing, so only a subset can be asked for.
            EXPECT_TRUE(std::includes(expected->begin(), expected->end(), hits.begin(), hits.end())) << "seed " << seed;
        } else {
            EXPECT_EQ(hits, *expected) << "seed " << seed;
        }
        EXPECT_EQ(SearchEngine::sharedSearchEngineWithoutInit(), nullptr);
    }
}

} // namespace
