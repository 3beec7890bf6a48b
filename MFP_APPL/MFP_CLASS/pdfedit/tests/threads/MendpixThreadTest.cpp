// A run whose window calls back from a thread of its own: the lists, the
// preferences and the notice still change on the main thread only.

#include "BridgeFixture.h"
#include "MainThread.h"

#include <QFile>
#include <QTest>

#include <thread>

namespace {

class BridgeFromAThread : public BridgeFixture {};

// The worker goes through the callbacks in the order a window would: names, picture, Exif, size,
// save, window position, end. Meanwhile the main thread only waits and serves events.
TEST_F(BridgeFromAThread, EverySlotFromAWorkerEndsTheRunOnTheMainThread)
{
    const QString photo = writeJpegWithExif(QStringLiteral("p/photo.jpg"), QSize(48, 32), Qt::red, QStringLiteral("C"));
    makeList({ photo }, { true });
    std::thread worker;
    // The main thread polls `done` while the worker runs, so it must be atomic.
    std::atomic<bool> done { false };
    std::atomic<std::int32_t> saved { -1 };
    bool announcedOnMain = false;
    QObject::connect(&MendpixControler::sharedMendpixControler(), &MendpixControler::copyWritten, &observer,
        [&] { announcedOnMain = MainThread::isMainThread(); });
    // The worker goes on after this script has returned, so it takes its own copy of the function
    // table instead of a reference to the parameter.
    const bool started = run(true, [&](const MXAPI_FUNCLIST& table) {
        // The window returns at once and works from its own thread.
        worker = std::thread([&, f = table] {
            std::int32_t count = 0;
            f.GetImageCount(&count);
            char* name = nullptr;
            char* full = nullptr;
            f.GetImageFileName(1, &name, &full);
            f.ReleaseImageFileName(1, name, full);
            MXAPI_IMAGEINFO info {};
            MXAPI_BMPINFOHEADER* header = nullptr;
            void* pixels = nullptr;
            f.GetImage(1, &info, &header, &pixels);
            // The bitmap has to be built before ReleaseImage, because it is made from the header
            // and pixels lent by GetImage and is needed again for SaveImage.
            FakeMendpix::Bitmap bitmap = FakeMendpix::bitmapOf(FakeMendpix::imageOf(*header, pixels));
            f.ReleaseImage(1);
            void* exif = nullptr;
            std::int32_t length = 0;
            f.GetExifHeader(1, &exif, &length);
            f.ReleaseExifHeader(1);
            std::int32_t w = 0, h = 0, xr = 0, yr = 0;
            f.GetImageSize(1, &w, &h, &xr, &yr);
            saved = f.SaveImage(1, "photo", QFile::encodeName(path(QStringLiteral("p"))).constData(), kMXFileTypeJPEG,
                &bitmap.info, &bitmap.header, bitmap.pixels.data());
            const std::int32_t frame[4] { 1, 2, 300, 200 };
            f.SaveWindowPos(frame);
            // Handed out and never released: the end frees it.
            f.GetImage(1, &info, &header, &pixels);
            f.ImageProcess_End();
            // Set after ImageProcess_End has returned, so the wait below cannot finish before the
            // run's last call.
            done = true;
        });
        return kMXResultOK;
    });
    ASSERT_TRUE(started);
    // qWaitFor keeps handling events, for at most 60 seconds. Joining right away would block the
    // main thread and leave the work handed to it undone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    worker.join();
    EXPECT_EQ(saved.load(), kMXResultOK);
    EXPECT_TRUE(announcedOnMain);
    EXPECT_EQ(copies.size(), 1);
    EXPECT_EQ(closeNotices(), 1);
    EXPECT_FALSE(MendpixControler::sharedMendpixControler().isColorCorrectProcessed());
    // photo.jpg already has the plain name in this folder, so the copy is numbered.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("p/photo_0001.jpg"))));
}

} // namespace
