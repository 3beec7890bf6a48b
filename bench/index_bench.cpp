// The image index with 100,000 pictures in 2,000 folders: registering them,
// enumerating them, writing the store and reading it back into a fresh
// index, against std::unordered_map doing the same on the same paths in the
// same run (inserting, iterating with a copy of each path, writing the same
// lines to a file replaced atomically, and reading them back with a file
// check per picture, as the index does). The index's write is the call the
// program makes, both keys in one replacement of the store with one sync;
// the map's is one replacement with one sync. Five runs of each, alternating;
// prints the median of each step, the ratios, the store's size beside the
// 16 MiB a store may have, and a digest of the store's bytes. For the
// register step it also prints, per picture, the page faults and the heap
// bytes each side took, since fresh memory is much of that step's cost.
//
// The picture files (empty) are made once under
// $XDG_CACHE_HOME/tessaro-bench/index-pictures and reused by later runs.

#include "PropertyList.h"
#include "Shelfwright.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPictures = 100000;
constexpr int kFolders = 2000;
constexpr std::array<std::int32_t, 7> kCategories = {1010000, 1090000, 2010000, 2020000, 2030000, 2040000, 2090000};
constexpr std::array<const char*, 7> kCategoryPaths = {"1/1", "1/9", "2/1", "2/2", "2/3", "2/4", "2/9"};

enum Step { Register, Enumerate, Write, Read, kSteps };
constexpr const char* kStepNames[kSteps] = {"register", "enumerate", "write store", "read store"};

struct Times {
    std::vector<double> ms[kSteps];
    // Register step: minor page faults and heap bytes taken, per run.
    std::vector<double> faults;
    std::vector<double> heapBytes;
};
Times ours;
Times peer;
qint64 storeBytes = 0;
// FNV-1a of the store file: a faster index must write the same bytes.
std::uint64_t storeDigest = 0;

std::vector<std::string>& pictures()
{
    static std::vector<std::string> paths;
    if (!paths.empty())
        return paths;
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tessaro-bench/index-pictures");
    const bool made = QFileInfo::exists(root + QStringLiteral("/complete"));
    if (!made)
        std::fprintf(stderr, "making %d empty picture files in %d folders under %s (once)\n", kPictures, kFolders,
            qPrintable(root));
    for (int i = 0; i < kPictures; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "/f%04d/IMG_%06d.jpg", i % kFolders, i);
        paths.push_back(QFile::encodeName(root).toStdString() + name);
        if (!made) {
            QDir().mkpath(QFileInfo(QString::fromStdString(paths.back())).absolutePath());
            const int fd = ::open(paths.back().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (!made)
        QFile(root + QStringLiteral("/complete")).open(QIODevice::WriteOnly);
    return paths;
}

// Minor page faults so far and the heap bytes in use (small blocks and
// mapped ones).
struct MemoryMark {
    long faults = 0;
    std::size_t heap = 0;
    static MemoryMark now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const struct mallinfo2 info = mallinfo2();
        return {usage.ru_minflt, info.uordblks + info.hblkhd};
    }
};

void noteRegister(Times& side, const MemoryMark& before)
{
    const MemoryMark after = MemoryMark::now();
    side.faults.push_back(double(after.faults - before.faults));
    side.heapBytes.push_back(double(after.heap) - double(before.heap));
}

struct Clock {
    QElapsedTimer timer;
    Clock() { timer.start(); }
    double lap()
    {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        return ms;
    }
};

IDXRESULT withString(IDXRESULT (*call)(IDXSTR), const std::string& text)
{
    IDXStringRef string = IDXStringCreate(text.data(), text.size());
    IDXStringRef slot = string;
    const IDXRESULT result = call(&slot);
    IDXStringRelease(string);
    return result;
}

double runIndex(benchmark::State& state)
{
    const std::vector<std::string>& paths = pictures();
    {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/index-bench-XXXXXX"));
        const std::string store = "index.plist";
        IDXInitialize();
        withString(IDXSetFilePath, QFile::encodeName(folder.path()).toStdString());
        const MemoryMark before = MemoryMark::now();
        Clock clock;
        double total = 0;

        for (int i = 0; i < kPictures; ++i) {
            IDXStringRef name = IDXStringCreate(paths[i].data(), paths[i].size());
            IDXITEM item {};
            item.name = &name;
            item.index = kCategories[i % kCategories.size()];
            item.valid = kIDXValidName | kIDXValidIndex;
            if (IDXAddImage(&item) != kIDXNoErr)
                state.SkipWithError("a picture was not registered");
            IDXStringRelease(name);
        }
        total += ours.ms[Register].emplace_back(clock.lap());
        noteRegister(ours, before);
        clock.lap();

        IDXStringRef found = nullptr;
        IDXITEM walk {};
        walk.operation = kIDXOperationFill;
        walk.name = &found;
        walk.valid = kIDXValidName | kIDXValidIndex;
        IDXRESULT result = kIDXNoErr;
        int count = 0;
        SearchHandle handle = IDXFindFirstImage(&walk, &result);
        while (result == kIDXNoErr) {
            ++count;
            IDXStringRelease(found);
            found = nullptr;
            result = IDXFindNextImage(handle, &walk);
        }
        IDXCloseFind(handle);
        total += ours.ms[Enumerate].emplace_back(clock.lap());
        if (count != kPictures)
            state.SkipWithError("the enumeration missed pictures");

        if (withString(IDXWriteStoreFile, store) != kIDXNoErr)
            state.SkipWithError("the store was not written");
        total += ours.ms[Write].emplace_back(clock.lap());
        storeBytes = QFileInfo(folder.filePath(QString::fromStdString(store))).size();
        QFile written(folder.filePath(QString::fromStdString(store)));
        if (written.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = written.readAll();
            storeDigest = 1469598103934665603ull;
            for (const char byte : bytes)
                storeDigest = (storeDigest ^ std::uint8_t(byte)) * 1099511628211ull;
        }

        IDXInitialize();
        withString(IDXSetFilePath, QFile::encodeName(folder.path()).toStdString());
        clock.lap();
        if (withString(IDXLoadIndexFile, store) != kIDXNoErr || withString(IDXLoadImageFile, store) != kIDXNoErr)
            state.SkipWithError("the store was not read");
        total += ours.ms[Read].emplace_back(clock.lap());
        IDXUninitialize();
        return total;
    }
}

double runMap(benchmark::State& state)
{
    const std::vector<std::string>& paths = pictures();
    {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/map-bench-XXXXXX"));
        const std::string file = QFile::encodeName(folder.filePath(QStringLiteral("map.txt"))).toStdString();
        const MemoryMark before = MemoryMark::now();
        Clock clock;
        double total = 0;

        std::unordered_map<std::string, std::int32_t> map;
        for (int i = 0; i < kPictures; ++i)
            map.emplace(paths[i], std::int32_t(i % kCategories.size()));
        total += peer.ms[Register].emplace_back(clock.lap());
        noteRegister(peer, before);
        clock.lap();

        std::size_t count = 0;
        for (const auto& [path, category] : map) {
            std::string copy = path;
            benchmark::DoNotOptimize(copy);
            ++count;
        }
        total += peer.ms[Enumerate].emplace_back(clock.lap());
        if (count != std::size_t(kPictures))
            state.SkipWithError("the iteration missed pictures");

        std::string text = "ShelfwrightVer2.0\n";
        for (const auto& [path, category] : map) {
            text += kCategoryPaths[std::size_t(category)];
            text += ",0,";
            text += path;
            text += '\n';
        }
        const std::string temporary = file + ".new";
        const int fd = ::open(temporary.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0
            || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0)
            state.SkipWithError("the file was not written");
        total += peer.ms[Write].emplace_back(clock.lap());

        std::unordered_map<std::string, std::int32_t> read;
        std::ifstream input(file);
        std::string line;
        std::getline(input, line);
        while (std::getline(input, line)) {
            const std::size_t first = line.find(',');
            const std::size_t second = line.find(',', first + 1);
            std::string path = line.substr(second + 1);
            struct stat info;
            if (::lstat(path.c_str(), &info) != 0)
                continue;
            const std::string category = line.substr(0, first);
            const auto known = std::find(kCategoryPaths.begin(), kCategoryPaths.end(), category);
            read.emplace(std::move(path), std::int32_t(known - kCategoryPaths.begin()));
        }
        total += peer.ms[Read].emplace_back(clock.lap());
        if (read.size() != std::size_t(kPictures))
            state.SkipWithError("the file was not read back");
        return total;
    }
}

// Each iteration runs both, alternating which goes first; the time reported
// to the framework is the index's.
void BM_IndexAgainstUnorderedMap(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        double index = 0;
        if (round++ % 2) {
            runMap(state);
            index = runIndex(state);
        } else {
            index = runIndex(state);
            runMap(state);
        }
        state.SetIterationTime(index / 1000);
    }
}

BENCHMARK(BM_IndexAgainstUnorderedMap)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%d pictures in %d folders, median of %zu runs each (ms):\n", kPictures, kFolders,
        ours.ms[Register].size());
    std::printf("  %-12s %10s %16s %8s\n", "step", "index", "unordered_map", "ratio");
    double oursTotal = 0;
    double peerTotal = 0;
    for (int step = 0; step < kSteps; ++step) {
        const double a = median(ours.ms[step]);
        const double b = median(peer.ms[step]);
        oursTotal += a;
        peerTotal += b;
        std::printf("  %-12s %10.1f %16.1f %8.2f\n", kStepNames[step], a, b, b > 0 ? a / b : 0.0);
    }
    std::printf("  %-12s %10.1f %16.1f %8.2f\n", "all", oursTotal, peerTotal, peerTotal > 0 ? oursTotal / peerTotal : 0.0);
    std::printf("register, per picture (median): %.3f page faults and %.0f heap bytes against %.3f and %.0f\n",
        median(ours.faults) / kPictures, median(ours.heapBytes) / kPictures, median(peer.faults) / kPictures,
        median(peer.heapBytes) / kPictures);
    std::printf("  index: a string made from the path and released, the picture added under its category code\n"
                "  unordered_map: the path copied in with its category number\n");
    std::printf("store: %lld bytes (%.1f MiB, digest %016llx), %.0f %% of the %lld-byte limit of a property list\n",
        static_cast<long long>(storeBytes), double(storeBytes) / (1024 * 1024), static_cast<unsigned long long>(storeDigest),
        100.0 * double(storeBytes) / double(PropertyList::kMaxFileBytes),
        static_cast<long long>(PropertyList::kMaxFileBytes));
    return 0;
}
