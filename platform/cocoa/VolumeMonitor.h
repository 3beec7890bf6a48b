#pragma once

// Mounted volumes and network server volumes, through GIO (and gvfs behind
// it): the volumes the desktop shows, and the synchronous mount of a server
// volume by URL. Credentials never travel in URL text: a URL's user info is
// stripped before it is used or logged, its user name only becomes the
// default the mount operation offers, and a password is asked for through
// the prompt a window layer installs (without one the mount is cancelled).
// Logs name the server only.
//
// Removable volumes (memory cards, sticks) are the mounts under /media,
// /run/media and /mnt. Their list is read once and kept until
// volumesChanged() says it moved (the watcher of the cocoa layer calls it
// on the disk service's signals, or from a poll timer without them).
// Main thread only, except removableVolumes(), isRemovableVolumeMounted(),
// mountedVolumes() and mountServerVolumeSync(), which any thread may call:
// the memory-card read mounts the network drive on its worker. The prompt
// then runs on the mounting thread; a prompt that shows a window hands the
// question to the main thread itself.

#include "MacTypes.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>

// The volume is mounted already.
inline constexpr StatusCode kVolOnLinErr = -55;

namespace VolumeMonitor {

struct MountedVolume {
    QString rootPath; // the local path of the volume's root; empty when it has none
    QUrl uri; // the volume's root URI ("smb://server/share/", "file:///media/CARD")
    QString name;
    QString device; // the block device ("/dev/sdb1"); empty for a server volume
    // The USB product id of the card reader, when the backend knows it
    // without a look into sysfs; -1 otherwise.
    std::int32_t productID = -1;
};

// What a server asks for. `message` is the server's own text, shown as data.
struct CredentialRequest {
    QString message;
    QString defaultUser;
    QString defaultDomain;
    bool needsUser = false;
    bool needsDomain = false;
    // The volume layer can keep the password in the user's keyring.
    bool savingSupported = false;
};

struct Credentials {
    QString user;
    QString domain;
    QString password;
    // Keep the password through the volume layer's own password store;
    // honoured only where the request says saving is supported.
    bool remember = false;
};

// Asks for what a mount wants; nullopt cancels the mount. It runs on the
// mounting thread.
using CredentialPrompt = std::function<std::optional<Credentials>(const CredentialRequest& request)>;

// The operations behind the functions below; tests install their own.
class Backend {
public:
    virtual ~Backend();
    virtual QList<MountedVolume> mountedVolumes() = 0;
    // `url` carries no user info; `user` is the default user name offered.
    virtual StatusCode mount(const QUrl& url, const QString& user, QString* rootPath) = 0;
    // The mounted removable volumes; by default the system's mount table.
    virtual QList<MountedVolume> removableVolumes();
};

// The mounted volumes, hidden (shadowed) ones left out.
QList<MountedVolume> mountedVolumes();

// Mounts the server volume of `url` and waits for the answer. kNoErr, with
// the volume's root path, when it is mounted now; kVolOnLinErr when it was
// mounted already (find it among mountedVolumes()); kUserCanceledErr when
// the credentials were not given; kParamErr for a URL that names no server;
// kIoErr for any other failure.
StatusCode mountServerVolumeSync(const QUrl& url, QString* rootPath);

// The mounted removable volumes, as last read.
QList<MountedVolume> removableVolumes();
// Whether `rootPath` is the root of a mounted removable volume.
bool isRemovableVolumeMounted(const QString& rootPath);
// The removable volumes changed: the next question reads them again.
void volumesChanged();

// The server part of a URL text, upper-cased: what follows the user info
// (the first "@" after the scheme) up to the next "/" or ":".
QString serverName(const QString& url);

// `url` without user name and password.
QUrl withoutUserInfo(const QUrl& url);

void setCredentialPrompt(CredentialPrompt prompt);
void setBackendForTest(std::unique_ptr<Backend> backend);

} // namespace VolumeMonitor
