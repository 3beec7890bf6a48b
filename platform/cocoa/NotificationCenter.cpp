/*
 * Keeps observer registrations in one list and calls the matching handlers when a notification is
 * posted. Removal first marks an entry; the list is shrunk only when no post is running, so
 * handlers may add, remove and post again. The destruction of an observer leads to the same
 * removal path.
 */
#include "NotificationCenter.h"

#include "Teardown.h"

#include <QPointer>

#include <algorithm>

#include <vector>

struct NotificationCenter::Registry {
    struct Entry {
        quint64 id;
        QPointer<QObject> observer;
        // For comparison only. The QPointer is already null when `destroyed` is emitted, so
        // removeObserver finds the entries by this key.
        QObject* observerKey;
        QString name;
        const void* object;
        std::shared_ptr<Handler> handler;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    quint64 nextId = 1;
    // Depth of nested posts: a handler that posts makes it 2, and the list is compacted only once
    // it is back to 0.
    int posting = 0;
    // The context of the connections to the observers' `destroyed`: an
    // observer that dies after the registry calls nothing.
    std::unique_ptr<QObject> lifetime = std::make_unique<QObject>();

    void compact()
    {
        if (posting > 0)
            return;
        std::erase_if(entries, [](const auto& entry) { return entry->removed; });
    }
};

NotificationCenter::NotificationCenter() : registry(std::make_unique<Registry>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    // In the teardown's registry stage every registration goes: the
    // observers and what their handlers reach went before.
    static const bool entered = [] {
        Teardown::add(TeardownStage::Registries, &center, [] { center.removeAllObservers(); });
        return true;
    }();
    Q_UNUSED(entered);
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, const void* object, Handler handler)
{
    auto entry = std::make_shared<Registry::Entry>(Registry::Entry{
        registry->nextId++, observer, observer, name, object, std::make_shared<Handler>(std::move(handler))});
    // Removed entries may linger during a post and do not count here; else an observer added again
    // after removeAllObservers would get no `destroyed` connection.
    const bool firstForObserver = std::none_of(registry->entries.begin(), registry->entries.end(),
        [observer](const auto& e) { return !e->removed && e->observerKey == observer; });
    registry->entries.push_back(entry);
    if (observer && firstForObserver) {
        QObject::connect(observer, &QObject::destroyed, registry->lifetime.get(),
            [this, observer] { removeObserver(observer); });
    }
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    for (auto& entry : registry->entries) {
        if (entry->observerKey == observer && (name.isEmpty() || entry->name == name))
            entry->removed = true;
    }
    registry->compact();
}

void NotificationCenter::removeAllObservers()
{
    for (auto& entry : registry->entries)
        entry->removed = true;
    registry->compact();
    // Deleting the old context drops its connections; the new one serves later registrations.
    registry->lifetime = std::make_unique<QObject>();
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    const Notification notification{name, object, userInfo};
    // A handler may add or remove observers: walk a snapshot and honour removals.
    const auto snapshot = registry->entries;
    // Entries added by a handler are not in the snapshot, so they do not get this notification.
    ++registry->posting;
    for (const auto& entry : snapshot) {
        if (entry->removed)
            continue;
        if (!entry->name.isEmpty() && entry->name != name)
            continue;
        // A post with a null sender reaches only entries registered for every sender.
        if (entry->object && entry->object != object)
            continue;
        if (entry->observerKey && !entry->observer)
            continue;
        const auto handler = entry->handler;
        (*handler)(notification);
    }
    --registry->posting;
    registry->compact();
}
