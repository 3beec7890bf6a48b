#pragma once

// What the index library asks of the system, behind names that keep the rest
// of its code free of system calls: the critical regions that guard the
// index database and the scene detector, the file checks the index text
// reader makes, and three helpers without a caller in the application.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A critical region: recursive, so the thread that holds it may enter again
// (each entry needs its own leave).
using CriticalRegionID = std::recursive_mutex*;

void InitializeCriticalSectionAPI(CriticalRegionID* region);
void EnterCriticalSectionAPI(CriticalRegionID* region);
void LeaveCriticalSectionAPI(CriticalRegionID* region);
// Waits for a holder to leave, then deletes the region.
void DeleteCriticalSectionAPI(CriticalRegionID* region);

// Holds a region for a scope.
class CriticalSection {
public:
    explicit CriticalSection(CriticalRegionID* region) : region(region) { EnterCriticalSectionAPI(region); }
    ~CriticalSection() { LeaveCriticalSectionAPI(region); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

private:
    CriticalRegionID* region;
};

// 1 when the path names an existing file-system object (lstat: a dangling
// symbolic link exists), else 0.
std::int32_t IsFileExistAPI(const char* path);

enum class FilePresence {
    Present,
    Gone,      // surely gone: the system said "no such file" inside a mounted volume
    Unknown,   // could not be checked: no permission, I/O error, or a removable volume not mounted
};

// Whether a registered picture still exists. Paths below a removable-mount
// root (RemovableMountRoots) count as gone only when the volume that should
// hold them is mounted, so pictures on an unplugged card or an unmounted
// share keep their filing.
FilePresence CheckFilePresenceAPI(const char* path, const std::vector<std::string>& removableRoots);

// CheckFilePresenceAPI for the pictures of a whole index text, which come
// folder by folder: the second picture met in a row from one folder has the
// folder read once, and a picture named in that listing is not gone without
// a system call of its own. The first picture of a folder, a name the
// listing lacks and a folder that cannot be read or holds more than
// kMaxListedNames entries take CheckFilePresenceAPI, so what counts as gone
// stays the same; only the answer for a listed name is Present where a
// folder readable but not searchable would make it Unknown (neither is
// gone).
class FolderPresence {
public:
    static constexpr std::size_t kMaxListedNames = 65536;

    explicit FolderPresence(const std::vector<std::string>& removableRoots) : removableRoots(removableRoots) {}
    FilePresence Check(const char* path);

private:
    bool List();

    const std::vector<std::string>& removableRoots;
    enum class Listing { NotYet, Read, Unreadable };
    // The previous picture's folder, and whether `names` lists it.
    std::string folder;
    Listing listing = Listing::NotYet;
    std::string nameBytes;
    std::vector<std::string_view> names;
};

// The folders under which other volumes are mounted: /media, /run/media,
// /mnt and $XDG_RUNTIME_DIR/gvfs. A folder walk from "/" passes over what
// lies below them.
std::vector<std::string> RemovableMountRoots();

// Suspends the calling thread for one second, whatever the argument.
void SleepFunction(std::int32_t unused);
// The desktop folder with "/" behind it, into a buffer of 101 bytes; the
// buffer is left alone when the path does not fit.
void GetTempFilePath(char* buffer);
// Seconds since the epoch, with microseconds.
double GetTime();
