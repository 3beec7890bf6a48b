// Listing a folder of 10,000 twelve-megapixel JPEGs, each with its own Exif
// date, in the computer panel's chosen-folder view (tessaro-disk-list,
// offscreen, until its first screen is full of thumbnails and every picture
// is listed) against `find <folder> -type f` over the same folder, each as a
// whole process started the same way, on the same two processors. For ours
// it also prints, as the tool measures them, the time to the grid's first
// waiting icons, to the first screen full of thumbnails (and its number of
// cells), to all pictures listed, the longest main-thread stall and the
// longest wait between two thumbnails of the first screen. Runs alternate,
// five of each after one unmeasured run of each; medians of wall and CPU
// time, peak memory and the ratio are printed.
//
// DISK_LISTING_PICTURES=N lists a folder of N pictures instead of 10,000,
// for a machine without the disk or the time for the whole one.
//
// The cold case runs the same rounds again with the folder's file contents
// dropped from the page cache before each of our runs, outside the timing
// (posix_fadvise on each file: only this folder's pages, no root needed, no
// other program's cache touched), as a folder opened for the first time
// since the computer started.
//
// The peer a user would pick to browse the folder is an image viewer, gthumb
// (Debian package gthumb), run on the X display in DISPLAY (Xvfb without a
// window manager) with a home of its own, so no thumbnail of an earlier run
// is kept, and timed from its start to the first frame that shows its first
// screen full of thumbnails: the display is read every 50 ms, the frame's
// coloured pixels counted (the bench's picture is coloured everywhere, the
// viewer's controls and waiting icons are grey), and the first frame with
// the count the window settles at (unchanged for five seconds) ends the
// time. Our side is the whole tool, whose run ends after its screen is full
// and every picture listed. Without a display the viewer's side is not run
// and the bench says so.
//
// The folder is generated into a temporary folder and removed afterwards:
// one 4000 x 3000 picture encoded once, each file that picture behind an
// Exif block of its own (the original date a minute apart, in another order
// than the names), about 2.6 GB in all.

#include "BenchRounds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int gPictures = 10000;
constexpr QSize kPixels(4000, 3000);
constexpr int kRuns = 5;
constexpr int kCpus = 2;

// What the tool measures in one run of ours.
struct Listing {
    qint64 listed = 0, cells = 0;
    double firstMs = 0, fullMs = 0, allMs = 0, stallMs = 0, gapMs = 0;
};

// Drops the folder's file contents from the page cache; false when a file
// could not be opened or its pages not dropped.
bool dropFromPageCache(const QString& folder)
{
    bool all = true;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            all = false;
            continue;
        }
        // Dirty pages are not dropped: written pictures are flushed first.
        all = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && all;
        ::close(fd);
    }
    return all;
}

// One side of ours, warm or cold; its listings are kept in run order.
BenchSide oursSide(const char* name, const QString& folder, const QString& report, bool cold,
                   std::vector<Listing>* listings)
{
    const QStringList command {siblingProgram(QStringLiteral("tessaro-disk-list")), folder, QStringLiteral("--report"),
                               report};
    BenchSide side;
    side.name = name;
    side.run = [=](ProcessRun* run) {
        if (cold && !dropFromPageCache(folder))
            return false;
        QFile::remove(report);
        *run = runProcess(command, kCpus);
        QFile file(report);
        if (!run->ok || !file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() != 7)
            return false;
        listings->push_back({fields[0].toLongLong(), fields[3].toLongLong(), fields[1].toDouble(), fields[2].toDouble(),
                             fields[4].toDouble(), fields[5].toDouble(), fields[6].toDouble()});
        return listings->back().listed == gPictures;
    };
    side.counters = [listings](benchmark::State& state) {
        state.counters["first_icons_ms"] = listings->back().firstMs;
        state.counters["full_screen_ms"] = listings->back().fullMs;
        state.counters["stall_ms"] = listings->back().stallMs;
    };
    return side;
}

BenchSide findSide(const QString& folder)
{
    const QStringList command {QStringLiteral("find"), folder, QStringLiteral("-type"), QStringLiteral("f")};
    return {"find -type f", [command](ProcessRun* run) {
                *run = runProcess(command, kCpus);
                return run->ok;
            },
            {}, {}};
}

// The display the viewer is watched on.
struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    quint16 width = 0, height = 0;
};

// Whether a pixel's colour is far from grey: a pixel of a thumbnail of the
// bench's picture.
bool coloured(const uint8_t* pixel)
{
    const int b = pixel[0], g = pixel[1], r = pixel[2];
    return std::max({r, g, b}) - std::min({r, g, b}) > 48;
}

// The thumbnails on the screen: coloured areas at least 40 pixels wide and
// high, found on every fourth pixel.
int thumbnailsOnScreen(const Display& display)
{
    const xcb_get_image_cookie_t cookie = xcb_get_image(display.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, display.root, 0,
                                                        0, display.width, display.height, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(display.connection, cookie, nullptr);
    if (!reply)
        return 0;
    const uint8_t* data = xcb_get_image_data(reply);
    constexpr int kStep = 4;
    const int columns = display.width / kStep, rows = display.height / kStep;
    std::vector<char> mask(std::size_t(columns) * rows, 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            mask[std::size_t(y) * columns + x] = coloured(data + (std::size_t(y * kStep) * display.width + x * kStep) * 4);
    std::free(reply);
    int thumbnails = 0;
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (!mask[start])
            continue;
        int left = columns, right = -1, top = rows, bottom = -1;
        mask[start] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % columns, y = at / columns;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            for (const int next : {at - 1, at + 1, at - columns, at + columns}) {
                const bool inside = next >= 0 && next < columns * rows && (next / columns == y || next % columns == x);
                if (inside && mask[next]) {
                    mask[next] = 0;
                    stack.push_back(next);
                }
            }
        }
        thumbnails += (right - left + 1) * kStep >= 40 && (bottom - top + 1) * kStep >= 40 ? 1 : 0;
    }
    return thumbnails;
}

// Pixels of the screen whose colour is far from grey: thumbnails of the
// bench's picture. -1 when the screen cannot be read.
qint64 colouredPixels(const Display& display)
{
    const xcb_get_image_cookie_t cookie = xcb_get_image(display.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, display.root, 0,
                                                        0, display.width, display.height, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(display.connection, cookie, nullptr);
    if (!reply)
        return -1;
    const uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    qint64 count = 0;
    // 24-bit depth: four bytes a pixel.
    for (int i = 0; i + 3 < length; i += 4)
        count += coloured(data + i) ? 1 : 0;
    std::free(reply);
    return count;
}

// Keeps the calling process on the first `cpus` processors it may use, as
// tessaro-bench-run keeps ours.
bool keepFirstCpus(int cpus)
{
    cpu_set_t allowed, kept;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    }
    return ::sched_setaffinity(0, sizeof kept, &kept) == 0;
}

// CPU time of all the process's threads and its peak resident memory, read
// while it runs.
void readUsage(pid_t pid, ProcessRun* run)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The fields after the command's closing parenthesis; utime and stime are 14th and 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            run->cpuMs = double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                run->peakRssMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
}

// One run of the viewer on the folder, timed to its first full screen.
bool viewerRun(const Display& display, const QString& folder, const QString& homes, bool cold, ProcessRun* run,
               std::vector<double>* thumbnails)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kPoll = std::chrono::milliseconds(50);
    constexpr auto kSettled = std::chrono::seconds(5);
    constexpr auto kGiveUp = std::chrono::seconds(300);
    if (cold && !dropFromPageCache(folder))
        return false;
    // A home of its own: no thumbnail kept from an earlier run.
    QTemporaryDir home(homes + QStringLiteral("/viewer-XXXXXX"));
    const QByteArray homePath = QFile::encodeName(home.path());
    const QByteArray folderPath = QFile::encodeName(folder);
    const auto begin = Clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!keepFirstCpus(kCpus))
            ::_exit(127);
        ::setenv("HOME", homePath.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (homePath + "/.config").constData(), 1);
        ::setenv("XDG_CACHE_HOME", (homePath + "/.cache").constData(), 1);
        ::setenv("XDG_DATA_HOME", (homePath + "/.local/share").constData(), 1);
        // No session bus, accessibility bus or settings daemon: the viewer
        // runs alone, as ours does.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("gthumb", "gthumb", folderPath.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    qint64 settledCount = -1;
    Clock::time_point settledSince = begin, reachedAt = begin;
    bool alive = true;
    while (Clock::now() - begin < kGiveUp) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            alive = false;
            break;
        }
        const qint64 count = colouredPixels(display);
        const auto now = Clock::now();
        if (count != settledCount) {
            settledCount = count;
            settledSince = reachedAt = now;
            readUsage(child, run);
        } else if (count > 0 && now - settledSince >= kSettled) {
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    const bool settled = alive && settledCount > 0 && Clock::now() - settledSince >= kSettled;
    if (settled)
        thumbnails->push_back(thumbnailsOnScreen(display));
    if (alive) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    run->ok = settled;
    run->wallMs = std::chrono::duration<double, std::milli>(reachedAt - begin).count();
    return settled;
}

BenchSide viewerSide(const char* name, const Display& display, const QString& folder, const QString& homes, bool cold,
                     std::vector<double>* thumbnails)
{
    return {name, [=](ProcessRun* run) { return viewerRun(display, folder, homes, cold, run, thumbnails); }, {}, {}};
}

void printListings(const char* label, std::vector<Listing> listings)
{
    // The first listing is the unmeasured run's.
    if (!listings.empty())
        listings.erase(listings.begin());
    std::vector<double> first, full, cells, all, stall, gap;
    for (const Listing& listing : listings) {
        first.push_back(listing.firstMs);
        full.push_back(listing.fullMs);
        cells.push_back(double(listing.cells));
        all.push_back(listing.allMs);
        stall.push_back(listing.stallMs);
        gap.push_back(listing.gapMs);
    }
    std::printf("  %s, as the tool measures it: first waiting icons %.1f ms, first screen full of thumbnails (%.0f "
                "cells) %.1f ms, all listed %.1f ms, longest main-thread stall %.1f ms, longest wait between two "
                "thumbnails %.1f ms\n",
                label, median(first), median(cells), median(full), median(all), median(stall), median(gap));
}

// A smooth photo-like picture, its JPEG bytes at the usual quality.
QByteArray pictureJpeg()
{
    QImage image(kPixels, QImage::Format_RGB32);
    for (int y = 0; y < kPixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPixels.width(); ++x)
            row[x] = qRgb(x * 255 / kPixels.width(), y * 255 / kPixels.height(), (x / 7 + y / 5) % 256);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 75);
    return jpeg;
}

void putLittle16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void putLittle32(QByteArray& out, quint32 value)
{
    putLittle16(out, quint16(value & 0xFFFF));
    putLittle16(out, quint16(value >> 16));
}

// An APP1 segment whose Exif holds only the original date, "YYYY:MM:DD HH:MM:SS".
QByteArray exifSegment(const QByteArray& date)
{
    QByteArray tiff("II*\0", 4);
    putLittle32(tiff, 8);
    // The first directory: one entry pointing at the Exif directory (at 26).
    putLittle16(tiff, 1);
    putLittle16(tiff, 0x8769);
    putLittle16(tiff, 4);
    putLittle32(tiff, 1);
    putLittle32(tiff, 26);
    putLittle32(tiff, 0);
    // The Exif directory: the original date, its 20 bytes at 44.
    putLittle16(tiff, 1);
    putLittle16(tiff, 0x9003);
    putLittle16(tiff, 2);
    putLittle32(tiff, 20);
    putLittle32(tiff, 44);
    putLittle32(tiff, 0);
    tiff.append(date.left(19)).append('\0');
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(body.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    return segment + body;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (const int asked = qEnvironmentVariableIntValue("DISK_LISTING_PICTURES"); asked > 0)
        gPictures = asked;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/photos");
    const QString report = dir.path() + QStringLiteral("/listing.txt");
    QDir().mkpath(folder);
    const QByteArray jpeg = pictureJpeg();
    const QDateTime firstDate(QDate(2026, 3, 1), QTime(8, 0));
    qint64 bytes = 0;
    for (int i = 0; i < gPictures; ++i) {
        // The dates follow another order than the names.
        const int minute = (i * 7919) % gPictures;
        const QByteArray date = firstDate.addSecs(60LL * minute).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        const QByteArray file = jpeg.left(2) + exifSegment(date) + jpeg.mid(2);
        QFile out(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return 1;
        bytes += file.size();
    }
    std::printf("%d pictures of %d x %d, %.2f GB\n", gPictures, kPixels.width(), kPixels.height(), double(bytes) / 1e9);

    // One set of rounds, each running every side once in turn: the measuring
    // loop ends the benchmark library when it is done.
    std::vector<Listing> warmListings, coldListings;
    std::vector<BenchSide> sides {oursSide("tessaro-disk-list", folder, report, false, &warmListings),
                                  findSide(folder),
                                  oursSide("tessaro-disk-list-cold", folder, report, true, &coldListings)};
    // The viewer is watched on the display, which must have no window
    // manager: every pixel on it is the viewer's.
    Display display;
    QString noViewer;
    std::vector<double> viewerThumbnails;
    if (!std::getenv("DISPLAY")) {
        noViewer = QStringLiteral("no X display in DISPLAY (run on Xvfb without a window manager)");
    } else {
        display.connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(display.connection)) {
            noViewer = QStringLiteral("the display in DISPLAY cannot be opened");
        } else {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(display.connection)).data;
            display.root = screen->root;
            display.width = screen->width_in_pixels;
            display.height = screen->height_in_pixels;
            if (screen->root_depth != 24)
                noViewer = QStringLiteral("the display's depth is not 24 bits");
        }
    }
    if (noViewer.isEmpty()) {
        sides.push_back(viewerSide("gthumb", display, folder, dir.path(), false, &viewerThumbnails));
        sides.push_back(viewerSide("gthumb-cold", display, folder, dir.path(), true, &viewerThumbnails));
    }
    if (!runRounds(sides, kRuns, "find: Debian package findutils; gthumb: Debian package gthumb"))
        return 1;

    std::printf("\nListing a folder of %d JPEGs of %d x %d with Exif dates, whole processes on %d processors, %d "
                "alternating runs:\n",
                gPictures, kPixels.width(), kPixels.height(), kCpus, kRuns);
    for (const BenchSide& side : sides)
        printRuns(side.name.c_str(), side.summary);
    printRatio("ours", sides[0].summary, "find", sides[1].summary);
    printListings("warm", warmListings);
    std::printf("Cold: the folder's contents dropped from the page cache before each of those runs of ours\n");
    printRatio("ours cold", sides[2].summary, "find", sides[1].summary);
    printListings("cold", coldListings);
    std::printf("\nThe image viewer gthumb on the same folder, from its start to its first screen full of thumbnails "
                "(read from the display every 50 ms); ours to the end of its run, after its first screen is full and "
                "every picture listed:\n");
    if (!noViewer.isEmpty()) {
        std::printf("  gthumb not run: %s\n", qPrintable(noViewer));
    } else {
        printRuns("gthumb", sides[3].summary);
        printRuns("gthumb-cold", sides[4].summary);
        const double thumbnails = median(viewerThumbnails);
        std::printf("  gthumb's first screen (its own window size): %.0f whole thumbnails, %.0f ms each from its "
                    "start (warm)\n",
                    thumbnails, thumbnails > 0 ? sides[3].summary.wallMs() / thumbnails : 0.0);
        printRatio("ours", sides[0].summary, "gthumb", sides[3].summary);
        printRatio("ours cold", sides[2].summary, "gthumb cold", sides[4].summary);
    }
    if (display.connection)
        xcb_disconnect(display.connection);
    return 0;
}
