#pragma once

// The engine's work for the image-fix window, on a worker thread of its own:
// previews of the shown picture while the user moves a control, and the whole
// picture corrected for a save. A newer preview request replaces an older one
// that has not started, and the window drops the result of one that is
// superseded while it runs. Results are handed to the main thread.

#include "MendpixCorrections.h"

#include <QImage>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

class MendpixRenderer {
public:
    struct Result {
        std::uint64_t serial = 0;
        QImage image;          // null when the engine refused
        std::int32_t result = kMendpixDone;
        std::int32_t faces = -1;   // faces found, when the recipe has a face tool
    };
    using Delivery = std::function<void(const Result&)>;

    // Results arrive through the callbacks on the main thread, while
    // `context` (a main-thread object) lives.
    MendpixRenderer(MendpixCorrections* engine, QObject* context, Delivery previews, Delivery wholes);
    ~MendpixRenderer();
    MendpixRenderer(const MendpixRenderer&) = delete;
    MendpixRenderer& operator=(const MendpixRenderer&) = delete;

    // The whole picture as shown (turned); the engine opens a session on it
    // before the next request runs.
    void setPicture(const QImage& picture);
    // The serial of the request.
    std::uint64_t requestPreview(const MendpixRecipe& recipe);
    std::uint64_t requestWhole(const MendpixRecipe& recipe);

private:
    struct Request {
        std::uint64_t serial;
        MendpixRecipe recipe;
    };

    std::uint64_t request(std::optional<Request>& slot, const MendpixRecipe& recipe);
    void run();
    void openSession(const QImage& picture);
    Result preview(const Request& request);
    Result whole(const Request& request, const QImage& picture);

    MendpixCorrections* engine;
    QPointer<QObject> context;   // made on the context's thread, copied by the worker
    Delivery previews;
    Delivery wholes;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::uint64_t lastSerial = 0;
    QImage picture;
    bool pictureChanged = false;
    std::optional<Request> pendingPreview;
    std::optional<Request> pendingWhole;

    // The worker's own.
    std::unique_ptr<MendpixCorrectionSession> session;
    std::int32_t openResult = kMendpixRefused;
    QImage sessionPicture;
    // Result buffers kept from request to request and written again once
    // the window has let go of them: the fresh pages of a new buffer cost
    // more than the preview itself on a busy machine.
    std::vector<QImage> previewBuffers;
    std::vector<QImage> wholeBuffers;
    std::thread worker;
};
