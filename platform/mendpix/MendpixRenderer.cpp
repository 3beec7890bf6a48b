#include "MendpixRenderer.h"

#include "MainThread.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <malloc.h>

namespace {

// A picture's pixels as the engine takes them; the picture must be RGB888.
MendpixPixels pixelsOf(QImage& image)
{
    return MendpixPixels { image.bits(), image.width(), image.height(), std::int32_t(image.bytesPerLine()) };
}

MendpixPixels pixelsOf(const QImage& image)
{
    return MendpixPixels { const_cast<std::uint8_t*>(image.constBits()), image.width(), image.height(),
        std::int32_t(image.bytesPerLine()) };
}

// How many preview buffers are kept: one shown, one being made, one spare.
constexpr std::size_t kPreviewBuffers = 3;

// A buffer nobody but `kept` holds any more, of `size` (RGB888); a new one,
// kept in place of an older one, when none is free. Null without memory.
QImage& freeBuffer(std::vector<QImage>& kept, QSize size, std::size_t most)
{
    for (QImage& image : kept) {
        if (image.size() == size && image.isDetached()) {
            // The window's last reads of these pixels come before its release.
            std::atomic_thread_fence(std::memory_order_acquire);
            return image;
        }
    }
    QImage fresh(size, QImage::Format_RGB888);
    if (kept.size() < most) {
        kept.push_back(fresh);
        return kept.back();
    }
    // Replaces one the window still holds, or one of another size.
    auto replaced = std::find_if(kept.begin(), kept.end(), [size](const QImage& image) { return image.size() != size; });
    if (replaced == kept.end())
        replaced = kept.begin();
    *replaced = fresh;
    return *replaced;
}

// The engine's working images of a preview are a few megabytes each. Above
// the allocator's default threshold every one is a fresh mapping, its pages
// faulted in (and zeroed by the kernel) again on every preview, which on
// the worker's thread cost as much as a third of the engine's own time. A
// fixed threshold above them keeps them in the allocator's reused heap.
// A fixed threshold also fixes the trim threshold, which the allocator
// would otherwise raise along with it: kept at its default, every free at
// the heap's top would hand the pages back and the next allocation fault
// them in again (the whole process's, not only the engine's). Twice the
// mapping threshold, as the allocator itself sets it.
void keepWorkingMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

// The tools that work on the faces the engine finds.
bool hasFaceTool(const MendpixRecipe& recipe)
{
    return recipe.skin != 0 || recipe.faceSharpness != 0 || recipe.backlight != 0;
}

} // namespace

MendpixRenderer::MendpixRenderer(MendpixCorrections* engine, QObject* context, Delivery previews, Delivery wholes)
    : engine((keepWorkingMemory(), engine))
    , context(context)
    , previews(std::move(previews))
    , wholes(std::move(wholes))
    , worker([this] { run(); })
{
}

MendpixRenderer::~MendpixRenderer()
{
    {
        std::scoped_lock lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void MendpixRenderer::setPicture(const QImage& shown)
{
    {
        std::scoped_lock lock(mutex);
        picture = shown.convertToFormat(QImage::Format_RGB888);
        pictureChanged = true;
        pendingPreview.reset();
    }
    wake.notify_all();
}

std::uint64_t MendpixRenderer::requestPreview(const MendpixRecipe& recipe)
{
    return request(pendingPreview, recipe);
}

std::uint64_t MendpixRenderer::requestWhole(const MendpixRecipe& recipe)
{
    return request(pendingWhole, recipe);
}

std::uint64_t MendpixRenderer::request(std::optional<Request>& slot, const MendpixRecipe& recipe)
{
    std::uint64_t serial = 0;
    {
        std::scoped_lock lock(mutex);
        serial = ++lastSerial;
        // A request not yet started is replaced.
        slot = Request { serial, recipe };
    }
    wake.notify_all();
    return serial;
}

void MendpixRenderer::run()
{
    for (;;) {
        std::optional<Request> previewRequest, wholeRequest;
        std::optional<QImage> newPicture;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || pictureChanged || pendingPreview || pendingWhole; });
            if (stopping)
                return;
            if (pictureChanged) {
                newPicture = picture;
                pictureChanged = false;
            }
            // A save goes first; the preview waits for the next round.
            if (pendingWhole)
                std::swap(wholeRequest, pendingWhole);
            else
                std::swap(previewRequest, pendingPreview);
        }
        if (newPicture)
            openSession(*newPicture);
        Result result;
        Delivery delivery;
        if (wholeRequest) {
            result = whole(*wholeRequest, sessionPicture);
            delivery = wholes;
        } else if (previewRequest) {
            result = preview(*previewRequest);
            delivery = previews;
        } else {
            continue;
        }
        // A result still queued when the context has gone is dropped.
        MainThread::post([guard = context, delivery, result] {
            if (guard)
                delivery(result);
        });
    }
}

void MendpixRenderer::openSession(const QImage& shown)
{
    session.reset();
    sessionPicture = shown;
    openResult = kMendpixRefused;
    if (engine && !shown.isNull())
        session = engine->open(pixelsOf(shown), 1280, &openResult);
}

MendpixRenderer::Result MendpixRenderer::preview(const Request& request)
{
    Result result;
    result.serial = request.serial;
    if (!session) {
        result.result = openResult;
        return result;
    }
    QImage& image
        = freeBuffer(previewBuffers, QSize(session->previewWidth(), session->previewHeight()), kPreviewBuffers);
    if (image.isNull()) {
        result.result = kMendpixNoMemory;
        return result;
    }
    result.result = session->preview(request.recipe, pixelsOf(image));
    if (result.result == kMendpixDone) {
        result.image = image;
        if (hasFaceTool(request.recipe))
            result.faces = session->faceCount();
    }
    return result;
}

MendpixRenderer::Result MendpixRenderer::whole(const Request& request, const QImage& shown)
{
    Result result;
    result.serial = request.serial;
    if (!session) {
        result.result = openResult;
        return result;
    }
    QImage& image = freeBuffer(wholeBuffers, shown.size(), 1);
    if (image.isNull()) {
        result.result = kMendpixNoMemory;
        return result;
    }
    result.result = session->correct(request.recipe, pixelsOf(shown), pixelsOf(image));
    if (result.result == kMendpixDone)
        result.image = image;
    return result;
}
