#pragma once

// The importer: facts about picture files read from their headers, the
// temporary folders, and the storage cache of a folder or memory card.
//
// File facts (static): any thread. Results are StatusCode, 0 on success;
// kFnfErr for a missing file, kMemFullErr for a picture over the decoding
// budget, kIoErr for damaged data, kParamErr for a file that is no picture
// we read or a bad argument. Their out arguments may be null.
//
// Storage cache (an object): the picture files (JPEG, TIFF, PNG, BMP, PICT,
// PDF, by content) of a folder, of a folder and its sub-folders, of a card,
// or of a list of paths. Entries are numbered from 1 in a fixed order: a
// folder's own files by name, then each sub-folder the same way. The object
// may be used from several threads; its entries are guarded.
//
// Trim rectangles are fractions 0..1 of the unturned picture with the
// origin at its top-left corner, y growing downwards.

#include "DateTimeRec.h"
#include "IntakeryFileTypes.h"
#include "MacTypes.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CIntakery {
public:
    // Scopes of CardInit.
    static constexpr std::int32_t kScopeFolder = 1; // the folder's own files
    static constexpr std::int32_t kScopeFolderTree = 4; // the folder and its sub-folders
    static constexpr std::int32_t kScopeCard = 256; // the card volume of a reader, whole

    CIntakery();
    virtual ~CIntakery();
    CIntakery(const CIntakery&) = delete;
    CIntakery& operator=(const CIntakery&) = delete;

    // --- temporary folders ---------------------------------------------

    // The importer's temporary folder, or its sub-folder `subFolderName`
    // (a plain name: no "/", not "." or ".."), created with mode 0700 when
    // `create` is non-zero.
    static StatusCode GetTempFolderURL(QUrl* outURL, const Str255* subFolderName = nullptr, std::int32_t create = 1);

    // --- file facts -------------------------------------------------------

    // Pixel bounds (0, 0, width, height; a PDF's first page in points) and byte size.
    static StatusCode GetFileInfoFromURL(const QUrl& url, QRect* outBounds, qint64* outSize);
    // By content, then by name.
    static StatusCode GetFileTypeFromURL(const QUrl& url, FourCharCode* outType);
    // By the name's extension alone.
    static StatusCode GetFileTypeStatic(const Str255& fileName, FourCharCode* outType);
    // Bits per pixel over all samples (1 bilevel, 8 grey, 24 colour, 48 16-bit colour).
    static StatusCode GetImageDepthFromURL(const QUrl& url, std::int32_t* outDepth);
    // Dots per inch; 72 when the file states none.
    static StatusCode GetFileResolutionFromURL(const QUrl& url, double* outHorizontal, double* outVertical);
    // Pixel bounds of the `trimRect` part of the picture (rounded, within the picture).
    static StatusCode GetTrimmingRect(const QUrl& url, const QRectF& trimRect, QRect* outBounds);
    // The extension (dot included) a copy of `url` takes for an application
    // accepting `types`: the file's own kind when listed, else the first
    // listed kind we write; with no list, the file's own extension.
    static QString GetMatchExtentionFromURL(const QUrl& url, const QList<FourCharCode>& types);
    // True when another live process of our executable and user runs whose
    // pid is not in `ignoredPids`.
    static bool FindSameProcessFromOutOfPSNListInAllDomains(const QList<qint64>& ignoredPids);

    // --- the picture of one file -----------------------------------------

    // Reads the picture at `url` into this importer. Width and height above
    // 0 bound the picture (proportions kept, never enlarged); -1 reads it
    // whole. The six flag bytes are accepted as callers pass them and do
    // not change the result.
    StatusCode LoadPhotoURL(const QUrl& url, std::int16_t width, std::int16_t height, std::uint8_t flag1 = 0,
        std::uint8_t flag2 = 1, std::uint8_t flag3 = 1, std::uint8_t flag4 = 1, std::uint8_t flag5 = 1,
        std::uint8_t flag6 = 1);
    // The picture of the last successful LoadPhotoURL.
    QImage image() const;
    // How LoadPhotoURL gives a picture whose orientation (a JPEG's Exif
    // orientation, a TIFF's Orientation) is not 1: as decoded so far (the
    // default: a JPEG's pixels as stored, a TIFF's mirrored top-left), or
    // upright, as a viewer honouring the orientation shows it; the bounding
    // width and height are then upright too.
    enum class PhotoOrientation { AsStored, Upright };
    void setPhotoOrientation(PhotoOrientation orientation);
    // That orientation (1..8); 1 when the file states none, for other
    // kinds and when the file cannot be read.
    static std::int32_t GetPhotoOrientationFromURL(const QUrl& url);
    // The format LoadPhotoURL gives an opaque picture: Format_RGB32 (the
    // default) or Format_RGB888, which a JPEG is decoded into directly.
    // A picture with alpha comes as ARGB32_Premultiplied either way.
    void setPhotoFormat(QImage::Format format);
    // The whole Exif APP1 segment of a JPEG (0xFF 0xE1, big-endian length,
    // "Exif\0\0", TIFF data); empty when the file has none. For the upright
    // picture its orientation reads 1, as the pixels it goes with.
    static QByteArray GetApp1Ptr(const QUrl& url, PhotoOrientation orientation = PhotoOrientation::AsStored);

    // --- storage cache ------------------------------------------------------

    // Fills the cache; returns the entry count, or -1 when no card is found
    // for `productID` (no folder URL). With a folder URL the folder is read
    // with `scope`; without one, the mounted removable volume whose USB
    // reader has `productID` is read whole and its URL given in
    // `outVolumeURL`. The other values are accepted as callers pass them.
    // Virtual so that tests can stand in for a walk too large to lay out.
    virtual std::int32_t CardInit(const QUrl& folderURL, std::int32_t readerFlag, std::int32_t productID, std::int32_t openFlag,
        std::int32_t scope, QUrl* outVolumeURL = nullptr, const QUrl* reservedURL = nullptr,
        std::int32_t networkFlag = 0);
    // CardInit for a folder, shown as it goes: the files are told (and with
    // `readDates` dated from the same read) in the entries' order a batch at
    // a time, `firstBatch` files first and four times as many each time
    // after. After each batch `progress(count, more)` runs on the calling
    // thread with the entries so far, `more` while files remain; false from
    // it stops the listing there. Returns the entry count.
    std::int32_t ListFolder(const QUrl& folderURL, std::int32_t scope, bool readDates, std::int32_t firstBatch,
        const std::function<bool(std::int32_t count, bool more)>& progress);
    // An importer of its own with a copy of the first `count` entries and
    // the dates already read of them.
    std::unique_ptr<CIntakery> CopyFirst(std::int32_t count) const;
    // Fills the cache with the picture files of `paths` in their order;
    // returns the entry count.
    std::int32_t initFromPaths(const QStringList& paths);
    // The card poll of the idle tick: the entry count (at most 32,767), or
    // -1 once the card or folder the cache was read from is gone.
    std::int16_t pollCard() const;
    std::int32_t entryCount() const;

    StatusCode GetFileURLAt(
        QUrl* outURL, std::int32_t entry, const void* reserved = nullptr, std::int32_t flag = 1) const;
    // kBadNameErr when the path's UTF-8 form and its terminating zero do not
    // fit `bufferSize` bytes.
    StatusCode GetFilePathAt(QString* outPath, std::int32_t bufferSize, std::int32_t entry) const;
    StatusCode GetFileNameAt(std::int32_t entry, Str255* outName) const;
    // The Exif shooting date when the file has one, else its modification date.
    StatusCode GetFileDateAt(std::int32_t entry, DateTimeRec* outDate) const;
    // That date as seconds since 1970, the instant its local time names
    // (dateTimeFromDateTimeRec(date).toSecsSinceEpoch()); nullopt when that
    // time is invalid. A listing with dates has them at hand.
    StatusCode GetFileSecondsAt(std::int32_t entry, std::optional<qint64>* outSeconds) const;
    StatusCode GetFileSizeAt(std::int32_t entry, qint64* outSize) const;
    StatusCode GetImageBoundsAt(std::int32_t entry, QRect* outBounds) const;
    // Appends the file when it is a picture we read; returns its entry
    // number, 0 when it was not taken. The same path may be taken twice.
    std::int32_t AddFilePath(const QString& path);
    // Tells `paths` as AddFilePath would, with each picture's date from the
    // same read, without touching a cache: for a worker, so that the thread
    // that owns the cache reads no file. Nothing for a path that is no picture.
    static std::vector<std::optional<DateTimeRec>> TellPictures(const QStringList& paths);
    // AddFilePath for a picture TellPictures has told: no file is read.
    std::int32_t AddToldPicture(const QString& path, const DateTimeRec& date);
    // The entry follows its file's new name.
    StatusCode SetFilePathAt(const QString& newPath, std::int32_t entry);

private:
    struct Entry {
        QString path;
        bool dateKnown = false;
        DateTimeRec date;
        // With a date read from the file: its seconds (GetFileSecondsAt).
        bool secondsKnown = false;
        std::optional<qint64> seconds;
    };

    // The entry's index into `entries`, or -1.
    qsizetype indexOf(std::int32_t entry) const;
    void setEntries(std::vector<Entry> found, const QString& root, bool cardVolume = false);
    std::int32_t listRoot(const QString& root, bool cardVolume, std::int32_t scope, bool readDates,
        std::int32_t firstBatch, const std::function<bool(std::int32_t, bool)>& progress);

    mutable std::mutex mutex;
    mutable std::vector<Entry> entries; // dates are filled in when first asked for
    QString rootFolder; // what pollCard watches; empty for a list of paths
    bool rootIsCardVolume = false; // rootFolder is a removable volume's root
    QImage photo;
    QImage::Format photoFormat = QImage::Format_RGB32;
    PhotoOrientation photoOrientation = PhotoOrientation::AsStored;
};
