/*
 * Wraps the system calls behind recursive locks, file checks and small helpers for sleeping, the
 * desktop path and the clock. File checks have two layers: CheckFilePresenceAPI settles one path
 * with lstat, while FolderPresence::Check answers from a sorted folder listing where it can and
 * falls back to the first otherwise. Check must call FolderOf before ListLast, because ListLast
 * works on the folder that FolderOf left in lastPath and lastFolder.
 */
#include "PortingLayer_p.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

void InitializeCriticalSectionAPI(CriticalRegionID* region)
{
    // A failed allocation stores null here, and the enter, leave and delete functions pass over a
    // null region.
    if (region)
        *region = new (std::nothrow) std::recursive_mutex;
}

void EnterCriticalSectionAPI(CriticalRegionID* region)
{
    if (region && *region)
        (*region)->lock();
}

void LeaveCriticalSectionAPI(CriticalRegionID* region)
{
    if (region && *region)
        (*region)->unlock();
}

void DeleteCriticalSectionAPI(CriticalRegionID* region)
{
    if (!region || !*region)
        return;
    (*region)->lock();
    (*region)->unlock();
    delete *region;
    *region = nullptr;
}

std::int32_t IsFileExistAPI(const char* path)
{
    struct stat info;
    return (path && ::lstat(path, &info) == 0) ? 1 : 0;
}

namespace {

// The root itself is not below the root: "/mnt/" fails the size test for "/mnt", and "/mnt2/a"
// fails the slash test.
bool isBelow(const std::string& path, const std::string& root)
{
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

} // namespace

FilePresence CheckFilePresenceAPI(const char* path, const std::vector<std::string>& removableRoots)
{
    if (!path || !*path)
        return FilePresence::Unknown;
    struct stat info;
    if (::lstat(path, &info) == 0)
        return FilePresence::Present;
    // Only these two errors say that part of the path is missing; others, such as a refused
    // permission, leave the question open.
    if (errno != ENOENT && errno != ENOTDIR)
        return FilePresence::Unknown;

    // The nearest folder above that exists: the system could look inside it
    // and said the rest is missing.
    std::string ancestor = path;
    struct stat ancestorInfo;
    for (;;) {
        const std::size_t slash = ancestor.find_last_of('/');
        if (slash == std::string::npos)
            return FilePresence::Gone;   // a relative name in a folder that exists
        // A slash at position 0 is kept, so "/" itself gets tested instead of an empty name.
        ancestor.resize(slash == 0 ? 1 : slash);
        if (::lstat(ancestor.c_str(), &ancestorInfo) == 0)
            break;
        if (errno != ENOENT && errno != ENOTDIR)
            return FilePresence::Unknown;
        // Cutting "/" gives "/" again, so without this exit the loop would not end.
        if (ancestor == "/")
            return FilePresence::Unknown;
    }

    const std::string full = path;
    for (const std::string& root : removableRoots) {
        if (!isBelow(full, root))
            continue;
        // Below a mount root the answer is sure only inside a mounted volume:
        // the existing folder must lie on another file system than the root.
        struct stat rootInfo;
        // A root that is missing or cannot be read gives no device number to compare with.
        if (::stat(root.c_str(), &rootInfo) != 0)
            return FilePresence::Unknown;
        // With "/mnt/card" left as an empty folder, a lost "/mnt/card/a/b.jpg" stops at
        // "/mnt/card", on the device of "/mnt": Unknown. With a card mounted there the devices
        // differ: Gone.
        return ancestorInfo.st_dev != rootInfo.st_dev ? FilePresence::Gone : FilePresence::Unknown;
    }
    return FilePresence::Gone;
}

FolderPresence::Folder& FolderPresence::FolderOf(std::string_view path)
{
    // Map entries keep their address when the table grows, so both pointers hold until clear(),
    // after which they are set anew below.
    if (lastPath && *lastPath == path)
        return *lastFolder;
    auto found = folders.find(path);
    if (found == folders.end()) {
        // A bound on the folders remembered too: each costs its path.
        if (folders.size() >= kMaxListedNames) {
            folders.clear();
            keptNames = 0;
        }
        found = folders.emplace(std::string(path), Folder()).first;
    }
    lastPath = &found->first;
    lastFolder = &found->second;
    return found->second;
}

void FolderPresence::ListLast()
{
    Folder& folder = *lastFolder;
    if (!List(*lastPath, folder)) {
        folder.listing = Listing::Unreadable;
        return;
    }
    // Sixteen listings of 65536 names just fill kMaxKeptNames; one more name drops the others.
    if (keptNames + folder.names.size() > kMaxKeptNames) {
        // The other listings go; their folders are read again when met again.
        for (auto& [path, other] : folders) {
            if (&other != &folder && other.listing == Listing::Read) {
                other = Folder();
                // Counts as met once, so the next picture from that folder reads the listing again
                // at once.
                other.met = 1;
            }
        }
        keptNames = 0;
    }
    keptNames += folder.names.size();
    folder.listing = Listing::Read;
}

FilePresence FolderPresence::Check(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash)
        return CheckFilePresenceAPI(path, removableRoots);
    // For "/a.jpg" the folder is the slash itself, not an empty string.
    const std::string_view pathFolder(path, slash == path ? 1 : std::size_t(slash - path));
    const std::string_view name(slash + 1);
    Folder& folder = FolderOf(pathFolder);
    // The first picture of a folder is asked about alone: a folder with one
    // registered picture is not worth reading whole.
    if (folder.listing == Listing::NotYet && folder.met++ > 0)
        ListLast();
    if (folder.listing == Listing::Read && std::binary_search(folder.names.cbegin(), folder.names.cend(), name))
        return FilePresence::Present;
    return CheckFilePresenceAPI(path, removableRoots);
}

bool FolderPresence::List(const std::string& path, Folder& folder)
{
    folder.nameBytes.clear();
    folder.names.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool complete = true;
    // The entries are read in place through a dirent64 pointer, so the block needs that type's
    // alignment.
    alignas(dirent64) char block[32 * 1024];
    std::vector<std::size_t> starts;
    for (;;) {
        const ssize_t got = ::getdents64(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero marks the end of the folder; a negative result means the listing broke off and
        // cannot be used.
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block + at);
            at += entry->d_reclen;
            const std::string_view entryName(entry->d_name);
            // "." and ".." are left to the system's own answer.
            if (entryName == "." || entryName == "..")
                continue;
            starts.push_back(folder.nameBytes.size());
            folder.nameBytes.append(entryName);
            // The views made below find their length by this terminator.
            folder.nameBytes.push_back('\0');
        }
        // Tested once per block, so the count may pass the limit by part of a block before the
        // folder is given up.
        if (starts.size() > kMaxListedNames) {
            complete = false;
            break;
        }
    }
    ::close(descriptor);
    if (!complete) {
        folder.nameBytes.clear();
        folder.nameBytes.shrink_to_fit();
        return false;
    }
    // Views only once the bytes have stopped moving.
    folder.names.reserve(starts.size());
    for (const std::size_t start : starts)
        folder.names.emplace_back(folder.nameBytes.data() + start);
    // Check searches the names by halving, which needs them sorted.
    std::sort(folder.names.begin(), folder.names.end());
    return true;
}

std::vector<std::string> RemovableMountRoots()
{
    std::vector<std::string> roots = {"/media", "/run/media", "/mnt"};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string gvfs = runtime;
        // isBelow expects one slash between root and rest, so "/run/user/1000/" must become
        // "/run/user/1000/gvfs".
        while (gvfs.size() > 1 && gvfs.back() == '/')
            gvfs.pop_back();
        roots.push_back(gvfs + "/gvfs");
    }
    return roots;
}

void SleepFunction(std::int32_t)
{
    ::sleep(1);
}

void GetTempFilePath(char* buffer)
{
    if (!buffer)
        return;
    const QByteArray desktop =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // 99 bytes of path, the slash and the terminator fill the 101 bytes exactly.
    if (desktop.isEmpty() || desktop.size() > 99)
        return;
    std::memcpy(buffer, desktop.constData(), static_cast<std::size_t>(desktop.size()));
    buffer[desktop.size()] = '/';
    buffer[desktop.size() + 1] = 0;
}

double GetTime()
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}
