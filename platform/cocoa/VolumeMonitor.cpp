/*
 * Turns GIO's asynchronous server mount into a blocking call and serves volume lists, all through
 * one replaceable backend. mountServerVolumeSync() strips the user info and calls the backend's
 * mount(), which turns a private context until mounted() records the outcome in a MountRun. While
 * that loop turns, MountQuestions answers the operation's signals, passing password requests to
 * the installed prompt. Removable volumes take another path: they are read from the mount table
 * into a cache that volumesChanged() marks stale. Prompt, backend and cache are function-local
 * statics, and only the cache has a lock.
 */
#include "VolumeMonitor.h"

#include "MountQuestions.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStorageInfo>

#include <mutex>

// GLib names a struct member "signals", which Qt defines as a keyword macro.
#undef signals
#include <gio/gio.h>

namespace {

Q_LOGGING_CATEGORY(lcVolumes, "tessaro.carbon.volumes")

// GIO objects released by their own unref when the holder goes.
struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Holds one owned reference, so wrap only what GIO hands over for the caller to release, not
// borrowed pointers such as the data of a list item.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a GLib string and frees it; null gives a null QString, as for the path of a
// root that has no local one.
QString takeString(char* text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Everything one mount needs while it runs: the prompt is asked inside the
// loop, the answer comes back through the callback.
struct MountRun {
    GMainContext* context = nullptr;
    bool done = false;
    StatusCode status = kIoErr;
    bool cancelledByUser = false;
};

// Read on the mounting thread without a lock, so the prompt must be installed before a worker can
// mount.
VolumeMonitor::CredentialPrompt& prompt()
{
    static VolumeMonitor::CredentialPrompt installed;
    return installed;
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// The handlers receive this object's address as their data, so it must neither move nor die while
// they are connected.
MountQuestions::MountQuestions(GMountOperation* operation, QString defaultUser)
    : mOperation(operation), mDefaultUser(std::move(defaultUser))
{
    if (!mDefaultUser.isEmpty())
        g_mount_operation_set_username(mOperation, mDefaultUser.toUtf8().constData());
    g_signal_connect(mOperation, "ask-password", G_CALLBACK(askPassword), this);
    g_signal_connect(mOperation, "ask-question", G_CALLBACK(askQuestion), this);
}

MountQuestions::~MountQuestions()
{
    g_signal_handlers_disconnect_by_data(mOperation, this);
}

void MountQuestions::askPassword(GMountOperation* operation, const char* message, const char* defaultUser,
    const char* defaultDomain, int flags, void* data)
{
    auto* self = static_cast<MountQuestions*>(data);
    // Answered here: the operation's own default would reply "unhandled"
    // after us.
    g_signal_stop_emission_by_name(operation, "ask-password");
    VolumeMonitor::CredentialRequest request;
    request.message = fromUtf8(message);
    // GIO may pass null or an empty name; both fall back to the user name taken from the URL.
    request.defaultUser = defaultUser && *defaultUser ? QString::fromUtf8(defaultUser) : self->mDefaultUser;
    request.defaultDomain = fromUtf8(defaultDomain);
    request.needsUser = flags & G_ASK_PASSWORD_NEED_USERNAME;
    request.needsDomain = flags & G_ASK_PASSWORD_NEED_DOMAIN;
    request.savingSupported = flags & G_ASK_PASSWORD_SAVING_SUPPORTED;
    std::optional<VolumeMonitor::Credentials> answer;
    if (prompt())
        answer = prompt()(request);
    if (!answer) {
        self->mCancelled = true;
        g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    // An empty name that was not asked for is not set, since it would erase the default user given
    // in the constructor.
    if (request.needsUser || !answer->user.isEmpty())
        g_mount_operation_set_username(operation, answer->user.toUtf8().constData());
    if (request.needsDomain)
        g_mount_operation_set_domain(operation, answer->domain.toUtf8().constData());
    // A named copy rather than a temporary, so that its bytes can be overwritten once GIO has
    // duplicated them.
    QByteArray password = answer->password.toUtf8();
    g_mount_operation_set_password(operation, password.constData());
    password.fill('\0');
    answer->password.fill(QLatin1Char('\0'));
    // Kept only when the user asked, and then only in the volume layer's own store.
    g_mount_operation_set_password_save(operation,
        answer->remember && request.savingSupported ? G_PASSWORD_SAVE_PERMANENTLY : G_PASSWORD_SAVE_NEVER);
    // The reply lets the mount go on, so user, domain, password and saving choice must all be set
    // before it.
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

// Questions (an unknown host key, a certificate) are not ours to answer.
void MountQuestions::askQuestion(GMountOperation* operation, const char*, const char**, void* data)
{
    g_signal_stop_emission_by_name(operation, "ask-question");
    static_cast<MountQuestions*>(data)->mCancelled = true;
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
}

namespace {

// Completion callback, run inside mount()'s loop. It maps GIO's result to a status code;
// FAILED_HANDLED counts as a cancel because GIO uses it when the user has already been dealt with
// and no further error should be shown.
void mounted(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* run = static_cast<MountRun*>(data);
    GError* error = nullptr;
    if (g_file_mount_enclosing_volume_finish(G_FILE(source), result, &error)) {
        run->status = kNoErr;
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) {
        run->status = kVolOnLinErr;
    } else if (run->cancelledByUser || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED_HANDLED)
               || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        run->status = kUserCanceledErr;
    } else {
        // The message is the server's or gvfs's and names no password.
        qCInfo(lcVolumes) << "mount failed:" << (error ? error->message : "");
        run->status = kIoErr;
    }
    if (error)
        g_error_free(error);
    run->done = true;
    g_main_context_wakeup(run->context);
}

// Overrides the two GIO operations only; removableVolumes() stays with the base class, which reads
// the mount table through QStorageInfo.
class GioBackend final : public VolumeMonitor::Backend {
public:
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override
    {
        QList<VolumeMonitor::MountedVolume> volumes;
        GPtr<GVolumeMonitor> monitor(g_volume_monitor_get());
        GList* mounts = g_volume_monitor_get_mounts(monitor.get());
        for (GList* item = mounts; item; item = item->next) {
            auto* mount = G_MOUNT(item->data);
            if (!g_mount_is_shadowed(mount))
                volumes.append(describe(mount));
        }
        // Frees the list and the reference it holds on each mount; the records stay valid because
        // describe() copied everything into Qt types.
        g_list_free_full(mounts, g_object_unref);
        return volumes;
    }

    StatusCode mount(const QUrl& url, const QString& user, QString* rootPath) override
    {
        MountRun run;
        // A private context: the wait turns only our own callbacks, never
        // the application's other sources.
        run.context = g_main_context_new();
        // GIO delivers a callback to the context that is the thread's default when the operation
        // starts, so this push must come before the mount call.
        g_main_context_push_thread_default(run.context);
        // GIO expects an escaped URI, hence the full encoding: a share "My Files" goes out as
        // "My%20Files".
        GPtr<GFile> file(g_file_new_for_uri(url.toString(QUrl::FullyEncoded).toUtf8().constData()));
        GPtr<GMountOperation> operation(g_mount_operation_new());
        {
            MountQuestions questions(operation.get(), user);
            g_file_mount_enclosing_volume(file.get(), G_MOUNT_MOUNT_NONE, operation.get(), nullptr, mounted, &run);
            // The callback writes to run on this stack frame, so the loop must not be left before
            // done is set.
            while (!run.done) {
                g_main_context_iteration(run.context, TRUE);
                run.cancelledByUser = run.cancelledByUser || questions.cancelledByUser();
            }
            // The abort and the callback can fall into one iteration, before the flag was copied
            // to run. The plain kIoErr recorded then becomes a cancel here, while a success or an
            // existing mount keeps its status.
            if (questions.cancelledByUser() && run.status == kIoErr)
                run.status = kUserCanceledErr;
        }
        // The path is written only after a fresh mount, and is empty when the mount is not found
        // or has no local path.
        if (run.status == kNoErr && rootPath) {
            GPtr<GMount> mount(g_file_find_enclosing_mount(file.get(), nullptr, nullptr));
            *rootPath = mount ? describe(mount.get()).rootPath : QString();
        }
        // Must balance the push on this same thread; otherwise later GIO calls here would post to
        // a context that nobody turns.
        g_main_context_pop_thread_default(run.context);
        g_main_context_unref(run.context);
        return run.status;
    }

private:
    static VolumeMonitor::MountedVolume describe(GMount* mount)
    {
        VolumeMonitor::MountedVolume volume;
        GPtr<GFile> root(g_mount_get_root(mount));
        volume.rootPath = takeString(g_file_get_path(root.get()));
        volume.uri = QUrl(takeString(g_file_get_uri(root.get())));
        volume.name = takeString(g_mount_get_name(mount));
        return volume;
    }
};

std::unique_ptr<VolumeMonitor::Backend>& backend()
{
    static std::unique_ptr<VolumeMonitor::Backend> installed = std::make_unique<GioBackend>();
    return installed;
}

// The trailing slashes make this match only what lies below these folders: "/mnt/usb" counts,
// "/mnt" itself and "/media2/x" do not.
bool isRemovableMountPoint(const QString& root)
{
    for (const char* prefix : {"/media/", "/run/media/", "/mnt/"}) {
        if (root.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// The removable volumes as last read; the card poll asks on every idle tick,
// so the mount table is read again only after a change was signalled.
struct RemovableCache {
    std::mutex mutex;
    bool valid = false;
    QList<VolumeMonitor::MountedVolume> volumes;
};

RemovableCache& removableCache()
{
    static RemovableCache cache;
    return cache;
}

} // namespace

namespace VolumeMonitor {

Backend::~Backend() = default;

QList<MountedVolume> Backend::removableVolumes()
{
    QList<MountedVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || !isRemovableMountPoint(volume.rootPath()))
            continue;
        MountedVolume found;
        found.rootPath = volume.rootPath();
        found.uri = QUrl::fromLocalFile(found.rootPath);
        found.name = volume.displayName();
        found.device = QString::fromLocal8Bit(volume.device());
        volumes.append(found);
    }
    return volumes;
}

// The lock is held during the backend's read and is not recursive, so a backend must not call this
// function or volumesChanged() from there. Callers get their own copy of the list.
QList<MountedVolume> removableVolumes()
{
    RemovableCache& cache = removableCache();
    std::scoped_lock lock(cache.mutex);
    if (!cache.valid) {
        cache.volumes = backend()->removableVolumes();
        cache.valid = true;
    }
    return cache.volumes;
}

bool isRemovableVolumeMounted(const QString& rootPath)
{
    // Cleaning both sides lets "/media/CARD/" match "/media/CARD"; a folder inside the volume does
    // not match.
    const QString wanted = QDir::cleanPath(rootPath);
    for (const MountedVolume& volume : removableVolumes()) {
        if (QDir::cleanPath(volume.rootPath) == wanted)
            return true;
    }
    return false;
}

void volumesChanged()
{
    RemovableCache& cache = removableCache();
    std::scoped_lock lock(cache.mutex);
    cache.valid = false;
}

QList<MountedVolume> mountedVolumes()
{
    return backend()->mountedVolumes();
}

QString serverName(const QString& url)
{
    qsizetype start = url.indexOf(QLatin1String("://"));
    start = start < 0 ? 0 : start + 3;
    const qsizetype slash = url.indexOf(QLatin1Char('/'), start);
    const qsizetype at = url.indexOf(QLatin1Char('@'), start);
    if (at >= 0 && (slash < 0 || at < slash))
        start = at + 1;
    qsizetype end = url.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        end = url.size();
    QString server = url.mid(start, end - start);
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    // A closing bracket at the end means an IPv6 address without a port, whose colons must stay;
    // "[fe80::1]:445" loses only ":445".
    if (colon >= 0 && !server.endsWith(QLatin1Char(']')))
        server.truncate(colon);
    return server.toUpper();
}

QUrl withoutUserInfo(const QUrl& url)
{
    QUrl clean = url;
    clean.setUserInfo(QString());
    return clean;
}

StatusCode mountServerVolumeSync(const QUrl& url, QString* rootPath)
{
    if (!url.isValid() || url.host().isEmpty())
        return kParamErr;
    const QUrl clean = withoutUserInfo(url);
    qCInfo(lcVolumes) << "mounting a volume of server" << clean.host();
    // The user name comes from the original URL because clean no longer has it; a password in the
    // URL is dropped.
    return backend()->mount(clean, url.userName(), rootPath);
}

void setCredentialPrompt(CredentialPrompt installed)
{
    prompt() = std::move(installed);
}

void setBackendForTest(std::unique_ptr<Backend> replacement)
{
    // Null brings the GIO backend back. The cache is marked stale after the swap so that the old
    // backend's list is not served.
    backend() = replacement ? std::move(replacement) : std::make_unique<GioBackend>();
    volumesChanged();
}

} // namespace VolumeMonitor
