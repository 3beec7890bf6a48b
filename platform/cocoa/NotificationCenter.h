#pragma once

// In-process notifications by name. Delivery is synchronous, on the posting
// thread, in registration order; post only on the main thread. An observer is
// removed automatically when its QObject is destroyed.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

struct Notification {
    QString name;
    const void* object = nullptr;   // the sender, compared by identity only
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `name` empty observes every name; `object` null observes every sender.
    void addObserver(QObject* observer, const QString& name, const void* object, Handler handler);
    // Removes the observer's registrations for `name`, or all of them when empty.
    void removeObserver(QObject* observer, const QString& name = {});
    // Every registration goes; observers that die later are not looked for.
    void removeAllObservers();

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Registry;
    std::unique_ptr<Registry> registry;
};
