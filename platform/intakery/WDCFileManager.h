#pragma once

// Prepares the data an image-file item shows (thumbnail, pixel size, date,
// byte size) in the background and answers each request exactly once on
// the main thread, unless the requesting object unregistered first.
//
// Requests and unregistering happen on the main thread. Plain requests are
// read on a thread pool. A request with a rendering step (PDF pages) runs
// that step on the main thread, queued, since it renders through
// main-thread objects; its reply follows right after it.
//
// Reply keys: "result" (int, 0 or a StatusCode), and on success
// "thumbnail" (QImage, fitting kThumbnailSize), "width", "height" (pixel
// size of the picture; a PDF's first page in points), "date" (QByteArray
// holding the file's modification date as a 14-byte DateTimeRec),
// "fileSize" (int, bytes, capped at 2^31 - 1).

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class WDCFileManager {
public:
    static constexpr int kThumbnailSize = 120;

    using Prepared = std::function<void(const QVariantMap& reply)>;
    // Fills the dictionary it is given ("path" holds the request's path argument).
    using Require = std::function<void(QVariantMap& data)>;

    static WDCFileManager& defaultManager();
    // Ends the shared manager at quit: waits for running reads and drops
    // their replies.
    static void releaseDefaultManager();
    static void setSharedForTest(std::unique_ptr<WDCFileManager> manager);

    WDCFileManager();
    ~WDCFileManager();
    WDCFileManager(const WDCFileManager&) = delete;
    WDCFileManager& operator=(const WDCFileManager&) = delete;

    void requireData(const void* object, Prepared prepared, const QString& path);
    void requireData(const void* object, Prepared prepared, Require require, const QString& path);
    // Drops every pending reply to `object`.
    void unregisterObject(const void* object);
    // Blocks until every background read has finished; their replies are
    // still queued for the main thread.
    void waitForDone();

    // A picture file the importer reads (by content, then by name).
    static bool isSupportedFile(const QString& path);

private:
    struct State;
    std::shared_ptr<State> state;
};
