#pragma once

// What the index library asks of the system, behind names that keep the rest
// of its code free of system calls: the critical regions that guard the
// index database and the scene detector, the file checks the index text
// reader makes, and three helpers without a caller in the application.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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

// CheckFilePresenceAPI for the pictures of a whole index text. A folder met
// a second time (not necessarily in a row: a text lists a category's
// pictures in the order they were filed, which may go round many folders)
// is read once, and a picture named in its listing is not gone without a
// system call of its own. The first picture of a folder, a name the listing
// lacks and a folder that cannot be read or holds more than kMaxListedNames
// entries take CheckFilePresenceAPI, so what counts as gone stays the same;
// only the answer for a listed name is Present where a folder readable but
// not searchable would make it Unknown (neither is gone). The listings kept
// hold at most kMaxKeptNames names together; past that they are read again.
class FolderPresence {
public:
    static constexpr std::size_t kMaxListedNames = 65536;
    static constexpr std::size_t kMaxKeptNames = 1u << 20;

    explicit FolderPresence(const std::vector<std::string>& removableRoots) : removableRoots(removableRoots) {}
    FilePresence Check(const char* path);

private:
    enum class Listing { NotYet, Read, Unreadable };
    struct Folder {
        // Pictures of the folder asked about, counted up to two.
        int met = 0;
        Listing listing = Listing::NotYet;
        std::string nameBytes;
        std::vector<std::string_view> names;
    };
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    // Reads `path` into `folder`: false when it cannot be listed whole.
    static bool List(const std::string& path, Folder& folder);
    // The previous picture's folder's listing, kept within kMaxKeptNames.
    void ListLast();
    Folder& FolderOf(std::string_view path);

    const std::vector<std::string>& removableRoots;
    std::unordered_map<std::string, Folder, PathHash, std::equal_to<>> folders;
    // The previous picture's folder: pictures often come several from one.
    const std::string* lastPath = nullptr;
    Folder* lastFolder = nullptr;
    std::size_t keptNames = 0;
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
