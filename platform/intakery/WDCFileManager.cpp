/*
 * Answers requests for picture data by path and lets the asking object withdraw them. A request is
 * stored under a ticket in a shared State; one kind reads the file in a pool job and posts the
 * reply through MainThread, the other posts a caller's rendering step and its reply together. A
 * reply function runs only if its ticket can still be taken, so unregistering the object or ending
 * the manager cancels what has not been delivered. Jobs and posts hold the State weakly and lock
 * it only while they work.
 */
#include "WDCFileManager.h"

#include "DateTimeRec.h"
#include "HandOver.h"
#include "ImageFacts_p.h"
#include "MainThread.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

WDCFileManager*& sharedManager()
{
    static WDCFileManager* manager = nullptr;
    return manager;
}

QVariantMap readFileData(const QString& path)
{
    QVariantMap reply;
    ImageFacts facts;
    StatusCode status = readImageFacts(path, &facts);
    QImage thumbnail;
    if (status == kNoErr) {
        DecodeRequest request;
        request.box = QSize(WDCFileManager::kThumbnailSize, WDCFileManager::kThumbnailSize);
        request.embeddedThumbnailAllowed = true;
        status = decodeImage(path, request, &thumbnail);
    }
    // On failure the reply holds "result" alone, so receivers must check it before reading the
    // other keys.
    reply.insert(QStringLiteral("result"), int(status));
    if (status != kNoErr)
        return reply;
    const QFileInfo info(path);
    const DateTimeRec date = dateTimeRecFromDateTime(info.lastModified());
    reply.insert(QStringLiteral("thumbnail"), thumbnail);
    reply.insert(QStringLiteral("width"), facts.size.width());
    reply.insert(QStringLiteral("height"), facts.size.height());
    // Raw bytes of the struct, so a receiver must read them back with the same DateTimeRec layout.
    reply.insert(QStringLiteral("date"), QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
    // Capped to fit an int: a 3 GB file reports 2,147,483,647.
    reply.insert(QStringLiteral("fileSize"), int(std::min<qint64>(info.size(), std::numeric_limits<int>::max())));
    return reply;
}

} // namespace

// Shared with the queued deliveries, so a reply posted after the manager
// ended finds no one to deliver to.
struct WDCFileManager::State {
    struct Pending {
        // Serves as a key for unregisterObject and is never dereferenced here.
        const void* object;
        Prepared prepared;
    };

    std::mutex mutex;
    std::unordered_map<quint64, Pending> pending;
    quint64 nextTicket = 1;
    QThreadPool pool;

    quint64 add(const void* object, Prepared prepared)
    {
        std::scoped_lock lock(mutex);
        const quint64 ticket = nextTicket++;
        pending.emplace(ticket, Pending { object, std::move(prepared) });
        return ticket;
    }
    // A snapshot that saves needless work; the entry can vanish right after, so `take` decides on
    // delivery.
    bool isPending(quint64 ticket)
    {
        std::scoped_lock lock(mutex);
        return pending.count(ticket) != 0;
    }
    // Takes the reply function out, so it runs once and outside the lock.
    Prepared take(quint64 ticket)
    {
        std::scoped_lock lock(mutex);
        const auto it = pending.find(ticket);
        if (it == pending.end())
            return {};
        Prepared prepared = std::move(it->second.prepared);
        pending.erase(it);
        return prepared;
    }
    void dropAll()
    {
        std::scoped_lock lock(mutex);
        pending.clear();
    }
};

WDCFileManager& WDCFileManager::defaultManager()
{
    WDCFileManager*& manager = sharedManager();
    if (!manager)
        manager = new WDCFileManager;
    return *manager;
}

void WDCFileManager::releaseDefaultManager()
{
    delete sharedManager();
    sharedManager() = nullptr;
}

void WDCFileManager::setSharedForTest(std::unique_ptr<WDCFileManager> manager)
{
    delete sharedManager();
    sharedManager() = manager.release();
}

WDCFileManager::WDCFileManager()
    : state(std::make_shared<State>())
{
    state->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
}

WDCFileManager::~WDCFileManager()
{
    // Dropping first makes queued jobs return without decoding, so the wait covers little more
    // than the files being read now.
    state->dropAll();
    state->pool.waitForDone();
}

void WDCFileManager::requireData(const void* object, Prepared prepared, const QString& path)
{
    // Registered before the job starts; otherwise a fast job could find no ticket and give up.
    const quint64 ticket = state->add(object, std::move(prepared));
    std::weak_ptr<State> weak = state;
    HandOver::start(state->pool, [weak, ticket, path] {
        const std::shared_ptr<State> owner = weak.lock();
        if (!owner || !owner->isPending(ticket))
            return;
        QVariantMap reply = readFileData(path);
        MainThread::post([weak, ticket, reply = std::move(reply)] {
            if (const std::shared_ptr<State> alive = weak.lock()) {
                // The object may have been unregistered during the decode, so taking the ticket
                // checks it again.
                if (Prepared prepared = alive->take(ticket))
                    prepared(reply);
            }
        });
    });
}

void WDCFileManager::requireData(const void* object, Prepared prepared, Require require, const QString& path)
{
    const quint64 ticket = state->add(object, std::move(prepared));
    std::weak_ptr<State> weak = state;
    MainThread::post([weak, ticket, require = std::move(require), path] {
        const std::shared_ptr<State> alive = weak.lock();
        if (!alive || !alive->isPending(ticket))
            return;
        // Without a `require` step the reply carries the path alone; no "result" key is set here.
        QVariantMap data;
        data.insert(QStringLiteral("path"), path);
        if (require)
            require(data);
        // The rendering step may have unregistered the object.
        if (Prepared prepared = alive->take(ticket))
            prepared(data);
    });
}

void WDCFileManager::unregisterObject(const void* object)
{
    std::scoped_lock lock(state->mutex);
    for (auto it = state->pending.begin(); it != state->pending.end();) {
        // `erase` returns the next entry; advancing the erased iterator would be invalid.
        if (it->second.object == object)
            it = state->pending.erase(it);
        else
            ++it;
    }
}

void WDCFileManager::waitForDone()
{
    // Waits for pool jobs only; replies they posted may still be undelivered on return.
    state->pool.waitForDone();
}

bool WDCFileManager::isSupportedFile(const QString& path)
{
    return QFileInfo(path).isFile() && detectFileType(path) != 0;
}
