// The desktop index's query: the module the metadata layer loads on first
// use, so that Tracker and the bus libraries come with it and not with every
// program that links the layer.

// GLib names a struct member "signals", which Qt defines as a keyword: the
// index's headers come first.
#include <libtracker-sparql/tracker-sparql.h>

#include "MetadataIndex_p.h"
#include "MetadataLog_p.h"
#include "MetadataQuery.h"

#include "MainThread.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Asks the desktop index for files over the session bus and reads the answer on a detached thread.
// A start builds the statement text, binds the user's values and hands connection and statement to
// that thread, which posts paths in batches and then the end to the main thread. Both sides share
// a State: its stopped flag silences posted results, and its running flag lets stop() wait until
// the thread has let go of everything. The exported functions at the end are the entry points the
// metadata layer looks up by name.
constexpr char kMinerService[] = "org.freedesktop.Tracker3.Miner.Files";
// Full batches go out at once and the remainder travels with the end: 600 hits arrive as 256, 256
// and 88.
constexpr int kBatchSize = 256;

// The statement: every user value is a bound parameter, never part of the text.
QByteArray sparqlFor(const MetadataRequest& request)
{
    // Names with a tilde are parameters that start() binds. Text and bindings follow the same
    // conditions on the request, so a change to one needs the same change in the other.
    QByteArray text =
        "SELECT ?url WHERE { ?f a nfo:FileDataObject ; nie:url ?url ; nfo:fileName ?name ; "
        "nfo:fileLastModified ?changed . FILTER (STRSTARTS(?url, ~root)) ";
    if (!request.suffixes.isEmpty()) {
        QByteArrayList kinds;
        for (const QString& suffix : request.suffixes) {
            // Suffixes are our own fixed literals; refuse anything else.
            bool plain = !suffix.isEmpty();
            // The suffix goes into the text itself, where a quote would end the literal. "JPG"
            // becomes a test for ".jpg", while "tar.gz" is left out because of its dot.
            for (QChar c : suffix)
                plain = plain && c.isLetterOrNumber() && c.unicode() < 128;
            if (plain)
                kinds << "STRENDS(LCASE(?name), \"." + suffix.toLower().toLatin1() + "\")";
        }
        if (!kinds.isEmpty())
            text += "FILTER (" + kinds.join(" || ") + ") ";
    }
    QByteArrayList conditions;
    if (!request.nameKeyword.isEmpty())
        conditions << (request.caseSensitive ? "CONTAINS(?name, ~keyword)" : "CONTAINS(LCASE(?name), LCASE(~keyword))");
    // The two dates form one condition, in brackets so that it stays whole when joined with "||".
    // A single date sets no condition.
    if (request.changedAfter && request.changedBefore)
        conditions << "(?changed > ~after && ?changed < ~before)";
    // matchAll joins only name and date. The suffixes have a FILTER of their own above, which must
    // hold in either case.
    if (!conditions.isEmpty())
        text += "FILTER (" + conditions.join(request.matchAll ? " && " : " || ") + ") ";
    text += "}";
    return text;
}

// One object carries one run at a time: m_state belongs to the latest run and is empty before the
// first start and after stop().
class TrackerQuery final : public MetadataQuery {
public:
    ~TrackerQuery() override { stop(); }

    bool start(const MetadataRequest& request, Batch batch, Finished finished) override
    {
        // An earlier run is ended first, so its batches cannot mix with those of the new one.
        stop();
        GError* error = nullptr;
        TrackerSparqlConnection* connection = tracker_sparql_connection_bus_new(kMinerService, nullptr, nullptr, &error);
        if (!connection) {
            qCWarning(lcMetadata) << "file index unreachable:" << (error ? error->message : "");
            // Clearing also sets the pointer back to null, which GLib requires before it is passed
            // on to another call.
            g_clear_error(&error);
            return false;
        }
        const QByteArray sparql = sparqlFor(request);
        TrackerSparqlStatement* statement = tracker_sparql_connection_query_statement(connection, sparql.constData(), nullptr, &error);
        if (!statement) {
            qCWarning(lcMetadata) << "file index query refused:" << (error ? error->message : "");
            g_clear_error(&error);
            g_object_unref(connection);
            return false;
        }
        QString root = request.root;
        while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
            root.chop(1);
        const QByteArray rootUrl = QUrl::fromLocalFile(root).toEncoded() + (root == QLatin1String("/") ? "" : "/");
        tracker_sparql_statement_bind_string(statement, "root", rootUrl.constData());
        if (!request.nameKeyword.isEmpty())
            tracker_sparql_statement_bind_string(statement, "keyword", request.nameKeyword.toUtf8().constData());
        if (request.changedAfter && request.changedBefore) {
            // Seconds: the store keeps dates as such and compares them with
            // a bound number (a bound date crosses the bus as mere text).
            tracker_sparql_statement_bind_int(statement, "after", request.changedAfter->toSecsSinceEpoch());
            tracker_sparql_statement_bind_int(statement, "before", request.changedBefore->toSecsSinceEpoch());
        }
        // The thread and each posted call hold the state too, so it outlives this object if a
        // result is still queued.
        auto state = std::make_shared<State>();
        state->cancellable = g_cancellable_new();
        m_state = state;
        // The cursor is read on a thread of its own; batches and the end are
        // handed to the main thread, unless stopped by then.
        std::thread([state, connection, statement, batch = std::move(batch), finished = std::move(finished)] {
            GError* runError = nullptr;
            TrackerSparqlCursor* cursor = tracker_sparql_statement_execute(statement, state->cancellable, &runError);
            QStringList paths;
            auto deliver = [&](bool last) {
                // The posted call takes its own copy of the paths, so the thread can clear its
                // list and go on reading at once.
                MainThread::post([state, paths, last, batch, finished] {
                    if (state->stopped)
                        return;
                    if (!paths.isEmpty())
                        batch(paths);
                    if (last) {
                        state->stopped = true;
                        finished();
                    }
                });
            };
            if (cursor) {
                // A false return means either the end of the rows or an error; runError tells the
                // two apart after the loop.
                while (!state->stopped && tracker_sparql_cursor_next(cursor, state->cancellable, &runError)) {
                    const char* url = tracker_sparql_cursor_get_string(cursor, 0, nullptr);
                    const QString path = url ? QUrl::fromEncoded(QByteArray(url)).toLocalFile() : QString();
                    // Rows without a URL, or with one that is not a local file, give an empty path
                    // and are skipped.
                    if (!path.isEmpty())
                        paths << path;
                    if (paths.size() >= kBatchSize) {
                        deliver(false);
                        paths.clear();
                    }
                }
                g_object_unref(cursor);
            }
            // Cancelling also ends the read with an error, which is expected after stop() and not
            // worth a warning.
            if (runError && !state->stopped)
                qCWarning(lcMetadata) << "file index query failed:" << runError->message;
            g_clear_error(&runError);
            // The end is posted after a failure as well, even when no cursor was made, so a caller
            // that did not stop the query is not left waiting.
            deliver(true);
            g_object_unref(statement);
            g_object_unref(connection);
            // This comes last: once running is false, stop() may release the cancellable, so the
            // thread must be done with it. Changing the flag under the mutex keeps the waiting
            // side from missing the wake-up.
            std::scoped_lock lock(state->mutex);
            state->running = false;
            state->done.notify_all();
        }).detach();
        return true;
    }

    void stop() override
    {
        if (!m_state)
            return;
        // The flag is set before the cancel, so that the thread already sees a stop when the
        // cancelled call returns its error.
        m_state->stopped = true;
        g_cancellable_cancel(m_state->cancellable);
        {
            std::unique_lock lock(m_state->mutex);
            // The thread is detached and cannot be joined, so this wait takes the place of a join.
            // It returns at once if the run is already over.
            m_state->done.wait(lock, [this] { return !m_state->running; });
        }
        g_object_unref(m_state->cancellable);
        m_state.reset();
    }

private:
    struct State {
        std::atomic<bool> stopped { false };
        GCancellable* cancellable = nullptr;
        std::mutex mutex;
        std::condition_variable done;
        // True from the start, so a stop() that comes before the thread has begun still waits for
        // it.
        bool running = true;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

extern "C" {

bool tsrMetadataIndexAvailable()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Without a session bus there is no interface object, and the answer is no. A failed call also
    // reads as false, the default value of an invalid reply.
    return bus && bus->isServiceRegistered(QString::fromLatin1(kMinerService)).value();
}

MetadataQuery* tsrMetadataIndexQuery()
{
    // Ownership passes to the caller as a plain pointer; MetadataQuery::create() puts it into a
    // unique_ptr.
    return new TrackerQuery;
}

} // extern "C"
