// A real index store served on the test's own session bus under the file
// miner's name: the query finds the right paths by suffix, keyword and date,
// with keywords that would break a statement built by splicing.

#include <libtracker-sparql/tracker-sparql.h>

#include "MetadataQuery.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <set>

namespace {

// Starts a private tracker3 store, fills it with fixed rows and compares the path sets
// MetadataQuery returns with the expected ones. SetUp must see the service name come up before
// insertRows can connect to it; run then drives each query through the Qt event loop until its end
// callback fires. The rows are index entries only: the test creates no files at those paths.
constexpr char kService[] = "org.freedesktop.Tracker3.Miner.Files";

struct Row {
    const char* path;
    const char* changed;
};
// The rows differ in what excludes them: /other/a.jpg lies outside the root /r, c.txt has a suffix
// no request names, and Abc.JPG matches jpg only when suffixes are compared without case.
const Row kRows[] = {
    { "/r/a.jpg", "2020-01-01T00:00:00Z" },
    { "/r/sub/Abc.JPG", "2020-06-01T00:00:00Z" },
    { "/r/b.pdf", "2022-01-01T00:00:00Z" },
    { "/r/a\"b} ?x.jpg", "2020-01-01T00:00:00Z" },
    { "/r/c.txt", "2022-01-01T00:00:00Z" },
    { "/other/a.jpg", "2022-01-01T00:00:00Z" },
};

// Puts a backslash before a quote or backslash, so a"b becomes a\"b inside a SPARQL literal.
// Braces and question marks mean nothing there and pass unchanged.
QByteArray escaped(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

class TrackerIndexTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        const QString tracker = QStandardPaths::findExecutable(QStringLiteral("tracker3"));
        if (tracker.isEmpty())
            GTEST_SKIP() << "tracker3 is not installed";
        endpoint.setProgram(tracker);
        endpoint.setArguments({ QStringLiteral("endpoint"), QStringLiteral("-b"), QString::fromLatin1(kService),
            QStringLiteral("-o"), QStringLiteral("nepomuk"), QStringLiteral("-d"), path(QStringLiteral("store/x")).section(QLatin1Char('/'), 0, -2) });
        endpoint.setProcessChannelMode(QProcess::ForwardedChannels);
        endpoint.start();
        ASSERT_TRUE(endpoint.waitForStarted());
        // Watchdog, not a measure: the store registers its name when ready.
        QDeadlineTimer deadline(60000);
        // waitForFinished doubles as a 50 ms pause between polls; if the store exits, the state
        // check ends the loop without waiting out the deadline.
        while (!MetadataQuery::isAvailable() && !deadline.hasExpired() && endpoint.state() == QProcess::Running)
            endpoint.waitForFinished(50);
        ASSERT_TRUE(MetadataQuery::isAvailable()) << "the store did not come up";
        insertRows();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp skipped or failed, when there may be no
        // process to stop.
        if (endpoint.state() == QProcess::Running) {
            endpoint.terminate();
            endpoint.waitForFinished(10000);
        }
        TempHome::TearDown();
    }
    void insertRows()
    {
        GError* error = nullptr;
        TrackerSparqlConnection* connection = tracker_sparql_connection_bus_new(kService, nullptr, nullptr, &error);
        ASSERT_TRUE(connection) << (error ? error->message : "");
        QByteArray update = "INSERT DATA { ";
        int n = 0;
        for (const Row& row : kRows) {
            const QString file = QString::fromUtf8(row.path);
            // The number gives each row its own subject, so the two files named a.jpg stay
            // separate resources. Percent-encoding turns a quote in the URL into %22, so only the
            // file name needs escaped().
            update += "<urn:test:" + QByteArray::number(++n) + "> a nfo:FileDataObject ; nie:url \""
                + QUrl::fromLocalFile(file).toEncoded() + "\" ; nfo:fileName \"" + escaped(file.section(QLatin1Char('/'), -1).toUtf8())
                + "\" ; nfo:fileLastModified \"" + row.changed + "\"^^xsd:dateTime . ";
        }
        update += "}";
        tracker_sparql_connection_update(connection, update.constData(), nullptr, &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(connection);
    }
    std::set<QString> run(const MetadataRequest& request)
    {
        // A set makes the comparison independent of the order and the batches in which paths
        // arrive.
        std::set<QString> found;
        bool finished = false;
        int ends = 0;
        auto query = MetadataQuery::create();
        EXPECT_TRUE(query->start(request,
            [&](const QStringList& paths) {
                for (const QString& p : paths)
                    found.insert(p);
            },
            [&] {
                finished = true;
                ++ends;
            }));
        QDeadlineTimer deadline(60000);
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_TRUE(finished);
        // One more round of events gives a repeated end callback the chance to arrive and raise
        // the count above 1.
        QCoreApplication::processEvents();
        EXPECT_EQ(ends, 1);
        return found;
    }
    QProcess endpoint;
};

TEST_F(TrackerIndexTest, FindsFilesUnderTheRootBySuffixKeywordAndDate)
{
    auto request = [](QStringList suffixes, const char* keyword, bool caseSensitive) {
        MetadataRequest r;
        r.root = QStringLiteral("/r");
        r.suffixes = suffixes;
        r.nameKeyword = QString::fromUtf8(keyword);
        r.caseSensitive = caseSensitive;
        return r;
    };
    const QStringList all { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("pct") };
    const QString quoted = QString::fromUtf8("/r/a\"b} ?x.jpg");
    // Ignoring case, "A" occurs in a.jpg, Abc.JPG and the quoted name but not in b.pdf. The last
    // keyword occurs in no name, so taken as plain text it finds nothing.
    struct Case {
        const char* name;
        MetadataRequest request;
        std::set<QString> expected;
    } cases[] = {
        { "pictures by suffix", request({ QStringLiteral("jpg") }, "", false),
            { QStringLiteral("/r/a.jpg"), QStringLiteral("/r/sub/Abc.JPG"), quoted } },
        { "keyword ignoring case", request(all, "A", false), { QStringLiteral("/r/a.jpg"), QStringLiteral("/r/sub/Abc.JPG"), quoted } },
        { "keyword with case", request(all, "A", true), { QStringLiteral("/r/sub/Abc.JPG") } },
        { "keyword with quote, brace and question mark", request(all, "a\"b} ?x", false), { quoted } },
        { "keyword that would close the statement", request(all, "\") } #", false), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.request), c.expected) << c.name;

    MetadataRequest dated = request(all, "", false);
    dated.changedAfter = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    dated.changedBefore = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(run(dated), (std::set<QString> { QStringLiteral("/r/b.pdf") }));
    // With matchAll off, keyword or date is enough: b.pdf comes in by its 2022 date, Abc.JPG by
    // its name despite its 2020 date. Root and suffix still bind, which keeps out /other/a.jpg and
    // c.txt, both from 2022.
    dated.nameKeyword = QStringLiteral("abc");
    dated.matchAll = false;
    EXPECT_EQ(run(dated), (std::set<QString> { QStringLiteral("/r/b.pdf"), QStringLiteral("/r/sub/Abc.JPG") }));
}

} // namespace
