#pragma once

// The application's side of an image-fix run. The image-fix window
// (Tessaro.app/lib/libMendpix.so, loaded at the first run) is started on the
// chosen pictures and reaches this controller only through the callback
// table of MXCallBackFunction: it asks for names, pixels, Exif blocks and
// sizes, hands corrected pictures back to be written beside their sources
// as new files, reports its frame and ends the run.
//
// Starting runs on the main thread. The callbacks may come on any thread:
// the run's cache is guarded by a mutex, and whatever touches the lists,
// widgets, preferences or notifications runs on the main thread
// (MainThread::postAndWait).

#include "MendpixAPI.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Posted (main thread) when a run ended.
inline constexpr char kMFPMendpixClose[] = "MFPMendpixClose";
// Preference of the window's last frame: {"x", "y", "Width", "Height"}.
inline constexpr char kMendpixWindowPos[] = "MendpixWindowPos";

class MendpixControler : public QObject {
    Q_OBJECT

public:
    static MendpixControler& sharedMendpixControler();
    static void setSharedForTest(std::unique_ptr<MendpixControler> controller);
    // Runs on each controller as it is made: the application connects its
    // signals there (tests install nothing).
    static void setWiring(std::function<void(MendpixControler&)> wiring);
    // The start function runs instead of the library's; null loads the library again.
    static void setStartUpForTest(ImageProcessStartUpProc startUp);

    MendpixControler();
    virtual ~MendpixControler();
    MendpixControler(const MendpixControler&) = delete;
    MendpixControler& operator=(const MendpixControler&) = delete;

    // Starts a run: true for the checked pictures of the current list, false
    // for the highlighted or selected ones. False when no run started (no
    // window, or the window refused to start; the run ended after an alert).
    virtual bool mendpixAction(bool task);
    void endMendpix();
    // True while a run is active.
    virtual bool isColorCorrectProcessed() const;

    // Run indexes are 0-based. Pictures, their sizes and their Exif blocks
    // are upright, as a viewer honouring the file's orientation shows them
    // (the Exif block's orientation reads 1): saved copies are written with
    // orientation 1, so the window must work on what the user sees.
    std::int32_t numberOfFiles();
    QString imagePathAtIndex(std::int32_t index);
    bool releasePathAtIndex(std::int32_t) { return true; }
    // The picture at least `requiredSize` large (0 in a side: the file's size).
    QImage imageAtIndex(std::int32_t index, QSize requiredSize);
    bool releaseImageAtIndex(std::int32_t index);
    // The APP1 block, kept until released or the run ends; null when none.
    const QByteArray* getExifHeaderAtIndex(std::int32_t index);
    bool releaseExifHeaderAtIndex(std::int32_t index);
    QSize sizeAtIndex(std::int32_t index, QPointF* resolution);

    // A picture of the framework's 3-sample pixels; false when the header
    // and record do not describe a buffer we can read. 8-bit samples are
    // read in place (a read-only picture over `pixels`, which must outlive
    // it: a whole photo copied only to be encoded cost more than encoding
    // it); 16-bit samples are copied out.
    static bool convertDIBtoNSImage(const void* pixels, QImage* outImage, QSize srcSize,
        const MXAPI_BMPINFOHEADER& header, const MXAPI_IMAGEINFO& info);
    // Writes `image` as basePath.jpg (or .tif for type 4), or the first free
    // basePath_NNNN name; result 0, 1 (message set) or 4 (export failed in a
    // writable folder).
    std::int32_t saveImageToPath(
        const QString& basePath, const QImage& image, std::int32_t fileType, bool autoCorrect, std::int32_t index);
    void saveWindowPosition(const QRectF& rectangle);
    QRectF windowRect() const;
    QString errMessage() const;
    // The message as UTF-8, valid until the next save changes it; null when none.
    const char* errMessageUtf8() const;
    std::int32_t errType() const { return _errType; }

    void createPathCacheAtSelectImage(bool task);
    void updateFileList(std::int32_t index, const QString& newFilePath);

    // Pixels and header handed out for a picture; freed by releaseImageAtIndex
    // or at the end of the run.
    void setCachedImageAddr(std::int32_t index, void* pixels, MXAPI_BMPINFOHEADER* header);
    QString cachedPathAt(std::int32_t index);
    std::int32_t cachedFileListIndexAt(std::int32_t index);

signals:
    // A corrected copy of `sources` was written to `copy`: it takes their
    // place in the selected-image list and is ticked in the grid. Main
    // thread.
    void copyWritten(const QStringList& sources, const QString& copy);

private:
    struct Entry {
        std::int32_t fileListIndex = -1;
        QString path;
        QImage image;
        void* imgAddr = nullptr;
        MXAPI_BMPINFOHEADER* header = nullptr;
        std::unique_ptr<QByteArray> app1;
    };

    // Under `mutex`.
    Entry& entryAt(std::int32_t index);
    void freeHandedOut(Entry& entry);
    void clearCache();
    QString resolvePath(std::int32_t index);
    void setError(const QString& message);

    mutable std::mutex mutex;
    std::map<std::int32_t, Entry> cache;
    std::int32_t listCount = 0;
    bool haveList = false;
    QRectF _windowRect;
    std::atomic<bool> runActive { false };
    QString _errMessage;
    QByteArray _errMessageUtf8;
    std::atomic<std::int32_t> _errType { 2 };
};
