/*
 * Builds a callback table whose lambdas capture nothing, as plain function pointers require, and
 * so reach the recorded application through one file-level pointer. A test fills in pictures and
 * paths, gives the table to a window, runs the event loop until the window is idle, and then reads
 * what the callbacks recorded. A later call for a table redirects the earlier ones too.
 */
#include "WindowRun.h"

#include "FakeMendpix.h"
#include "MendpixWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {
RecordedApplication* app = nullptr;
} // namespace

MXAPI_FUNCLIST recordingTable(RecordedApplication& application)
{
    app = &application;
    MXAPI_FUNCLIST table {};
    table.GetImageCount = [](std::int32_t* count) {
        *count = std::int32_t(app->pictures.size());
        return kMXResultOK;
    };
    // Indexes count from 1, so index 1 reads paths[0]. Both strings are malloc copies that the
    // caller owns until it passes them to ReleaseImageFileName, which frees them.
    table.GetImageFileName = [](std::uint32_t index, char** name, char** path) {
        *name = strdup(QFileInfo(app->paths[int(index - 1)]).fileName().toUtf8().constData());
        *path = strdup(app->paths[int(index - 1)].toUtf8().constData());
        return kMXResultOK;
    };
    table.ReleaseImageFileName = [](std::uint32_t, char* name, char* path) {
        std::free(name);
        std::free(path);
        return kMXResultOK;
    };
    table.GetImage = [](std::uint32_t index, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels) {
        // Static, so the header and pixels stay valid after the callback returns; the next
        // GetImage overwrites them, which means one picture can be held at a time.
        static FakeMendpix::Bitmap bitmap;
        bitmap = FakeMendpix::bitmapOf(app->pictures[int(index - 1)]);
        *header = &bitmap.header;
        *pixels = bitmap.pixels.data();
        info->bitsPerSample = 8;
        info->index = std::int32_t(index);
        ++app->handedOut;
        return kMXResultOK;
    };
    table.ReleaseImage = [](std::uint32_t) {
        ++app->released;
        return kMXResultOK;
    };
    table.SaveImage = [](std::int32_t index, const char* name, const char* folder, std::int32_t type,
                          MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER* header, void* pixels) {
        app->saved.append({ index, QString::fromUtf8(name), QString::fromUtf8(folder), type,
            FakeMendpix::imageOf(*header, pixels).copy(), info->autoCorrected != 0 });
        return app->saveResult;
    };
    // The message points into the application's own byte array and holds only while that array is
    // unchanged. An empty message answers failed with a null pointer.
    table.GetErrorStatus = [](void*, std::int32_t* type, const char** message) {
        *type = 2;
        *message = app->message.isEmpty() ? nullptr : app->message.constData();
        return app->message.isEmpty() ? kMXResultFailed : kMXResultOK;
    };
    table.SaveWindowPos = [](const std::int32_t rectangle[4]) {
        std::memcpy(app->frame.data(), rectangle, sizeof app->frame);
        return kMXResultOK;
    };
    table.ImageProcess_End = [] {
        ++app->ends;
        return kMXResultOK;
    };
    return table;
}

bool serveUntil(const std::function<bool()>& done)
{
    // The engine's work on a photo takes well under a second; the bound is
    // for a loaded machine and the sanitizer builds.
    const QDeadlineTimer deadline(240'000);
    // Wakes the wait below even when no result comes.
    QTimer tick;
    // WaitForMoreEvents blocks until something arrives, so without this timer the deadline might
    // never be looked at.
    tick.start(200);
    while (!done()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the window did not finish its work";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool settle(const MendpixWindow& window)
{
    return serveUntil([&] { return !window.working(); });
}

void WindowRun::SetUp()
{
    TempHome::SetUp();
}

void WindowRun::TearDown()
{
    // The recorded state is a member of the fixture and goes away with it, so the pointer must not
    // outlive the test.
    app = nullptr;
    TempHome::TearDown();
}
