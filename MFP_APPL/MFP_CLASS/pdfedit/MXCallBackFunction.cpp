/*
 * Translates between a C callback interface and the MendpixControler singleton. createFuncList
 * gives out a table of the callbacks; they check the arguments, lower the picture index by one for
 * the controller and turn its answers into kMXResult codes. Memory has three owners: name copies
 * belong to the caller until the matching release, pixel and header blocks pass to the controller
 * as they are handed out, and EXIF bytes and error text are lent from the controller's own
 * storage. Pictures travel back through MXAPI_SaveImage, which checks the header before it reads a
 * pixel.
 */
#include "MXCallBackFunction.h"

#include "DecodeBudget.h"
#include "FixedRecord.h"
#include "LargeBlock.h"
#include "MendpixControler.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>
#include <cstring>

namespace {

// Static storage keeps the pointer from createFuncList valid for as long as the window's library
// may call through it.
MXAPI_FUNCLIST gMXAPIFuncList {};

MendpixControler& controller()
{
    return MendpixControler::sharedMendpixControler();
}

// Takes its memory from malloc because the release callbacks use free(). The extra byte carries
// the closing zero: "ab" takes 3 bytes. The answer is null when memory runs out.
char* copyString(const QByteArray& text)
{
    auto* copy = static_cast<char*>(std::malloc(std::size_t(text.size()) + 1));
    if (copy)
        std::memcpy(copy, text.constData(), std::size_t(text.size()) + 1);
    return copy;
}

// One name in the folder: no separator, not "." or "..", not empty.
bool isPlainName(const QByteArray& name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains('/') && name != "." && name != "..";
}

// What a saved picture's header and record must say before its pixels are read.
bool isReadableBitmap(const MXAPI_BMPINFOHEADER& header, const MXAPI_IMAGEINFO& info)
{
    // The size field must equal our own struct's size, which shows that both sides mean the same
    // header layout.
    if (header.size != sizeof(MXAPI_BMPINFOHEADER) || header.planes != 1)
        return false;
    if (info.bitsPerSample != 8 && info.bitsPerSample != 16)
        return false;
    // Three samples per pixel are required: 24 bits for 8-bit samples, 48 for 16-bit ones.
    if (header.bitsPerPixel != 3 * info.bitsPerSample)
        return false;
    // The sides are compared while still unsigned 64-bit, since a huge value could turn negative
    // in the cast to qint64. This test has to stay ahead of the division by the height.
    if (header.width > quint64(kMaxDecodePixels) || header.height > quint64(kMaxDecodePixels)
        || !isDecodableSize(qint64(header.width), qint64(header.height)))
        return false;
    // The row length is not in the header, so it is derived and must divide evenly. For 100 x 50
    // at 24 bits a row needs 300 bytes: an imageSize of 15000 gives 300 and passes, 15200 gives
    // 304 with padding and passes, 15010 leaves a remainder and is refused.
    const quint64 rowBytes = header.imageSize / header.height;
    return rowBytes * header.height == header.imageSize && rowBytes >= header.width * (header.bitsPerPixel / 8);
}

} // namespace

const MXAPI_FUNCLIST* MXCallBackFunction::createFuncList()
{
    // The entries are matched by position, so their order must be that of the fields in
    // MXAPI_FUNCLIST. Some callbacks share a signature, such as MXAPI_ReleaseImage and
    // MXAPI_ReleaseExifHeader, and swapping those would still compile.
    gMXAPIFuncList = MXAPI_FUNCLIST {
        MXAPI_GetImageCount,
        MXAPI_GetImageFileName,
        MXAPI_ReleaseImageFileName,
        MXAPI_GetImage,
        MXAPI_SaveImage,
        MXAPI_ReleaseImage,
        MXAPI_GetSourceProfileName,
        MXAPI_ReleaseSourceProfileName,
        MXAPI_GetExifHeader,
        MXAPI_ReleaseExifHeader,
        MXAPI_GetImageSize,
        MXAPI_ImageProcess_End,
        MXAPI_ProcessEvent,
        MXAPI_SaveWindowPos,
        MXAPI_GetErrorStatus,
        MXAPI_GetDefaultSavePath,
        MXAPI_ReleaseDefaultSavePath,
    };
    return &gMXAPIFuncList;
}

extern "C" {

std::int32_t MXAPI_GetImageCount(std::int32_t* count)
{
    return guarded(kMXResultFailed, [&] {
        if (count)
            *count = controller().numberOfFiles();
        return kMXResultOK;
    });
}

std::int32_t MXAPI_GetImageFileName(std::uint32_t index, char** name, char** path)
{
    return guarded(kMXResultFailed, [&] {
        if (index == 0)
            return kMXResultIndexZero;
        // The controller takes a signed index, so anything above 2147483647 is turned away before
        // the cast.
        if (index > quint32(std::numeric_limits<std::int32_t>::max()) || !name || !path)
            return kMXResultFailed;
        const QString full = controller().imagePathAtIndex(std::int32_t(index - 1));
        if (full.isEmpty())
            return kMXResultFailed;
        char* nameCopy = copyString(QFileInfo(full).fileName().toUtf8());
        char* pathCopy = copyString(full.toUtf8());
        // Both copies or neither: the caller's pointers are written only once both exist. free()
        // accepts null, so the one that failed needs no test.
        if (!nameCopy || !pathCopy) {
            std::free(nameCopy);
            std::free(pathCopy);
            return kMXResultNoMemory;
        }
        *name = nameCopy;
        *path = pathCopy;
        return kMXResultOK;
    });
}

// Frees what MXAPI_GetImageFileName gave out. The index only has to be nonzero; the pointers alone
// decide what is freed.
std::int32_t MXAPI_ReleaseImageFileName(std::uint32_t index, char* name, char* path)
{
    if (index == 0)
        return kMXResultIndexZero;
    std::free(name);
    std::free(path);
    return kMXResultOK;
}

// info works both ways: the wanted size comes in, the sample depth and index go out. The header
// and pixel blocks stay the controller's, and the window gives them back by index through
// MXAPI_ReleaseImage.
std::int32_t MXAPI_GetImage(std::uint32_t index, MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER** header, void** pixels)
{
    return guarded(kMXResultFailed, [&] {
        if (index == 0)
            return kMXResultIndexZero;
        if (index > quint32(std::numeric_limits<std::int32_t>::max()) || !info || !header || !pixels)
            return kMXResultFailed;
        const std::int32_t runIndex = std::int32_t(index - 1);
        // QSize holds signed ints, so a request such as 4000000000 is held to 2147483647 and does
        // not wrap. A side of 0 makes the controller take the file's own size.
        const QSize required(int(std::min<quint32>(info->requiredWidth, quint32(std::numeric_limits<int>::max()))),
            int(std::min<quint32>(info->requiredHeight, quint32(std::numeric_limits<int>::max()))));
        QImage image = controller().imageAtIndex(runIndex, required);
        if (image.isNull())
            return kMXResultFailed;
        // Out go 8-bit samples: three for colour, one for grey with 0 as
        // black (a white-is-zero picture is turned the right way here), and
        // 16-bit pictures are drawn down to 8 bits.
        image = image.isGrayscale() && image.depth() <= 8 ? image.convertToFormat(QImage::Format_Grayscale8)
                                                          : image.convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            return kMXResultNoMemory;
        // Rows go out with QImage's padding. Where it rounds to 4 bytes, a colour row of 101
        // pixels takes 304 bytes, not 303, and the receiver finds that as imageSize divided by
        // height.
        const qsizetype rowBytes = image.bytesPerLine();
        const std::size_t total = std::size_t(rowBytes) * std::size_t(image.height());
        void* buffer = allocateLargeBlock(total);
        auto* bitmap = static_cast<MXAPI_BMPINFOHEADER*>(std::calloc(1, sizeof(MXAPI_BMPINFOHEADER)));
        // imageSize has 32 bits, so a picture of more than 4294967295 bytes cannot be described
        // and is refused. The two blocks are not yet registered with the controller, so they are
        // freed here.
        if (!buffer || !bitmap || total > std::numeric_limits<std::uint32_t>::max()) {
            std::free(buffer);
            std::free(bitmap);
            controller().releaseImageAtIndex(runIndex);
            return kMXResultNoMemory;
        }
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(static_cast<char*>(buffer) + y * rowBytes, image.constScanLine(y), std::size_t(rowBytes));
        bitmap->size = sizeof(MXAPI_BMPINFOHEADER);
        bitmap->width = std::uint64_t(image.width());
        bitmap->height = std::uint64_t(image.height());
        bitmap->planes = 1;
        // 8 for the grey format and 24 for the colour one, the two formats that can arrive here.
        bitmap->bitsPerPixel = std::uint16_t(image.depth());
        bitmap->compression = 0;
        bitmap->imageSize = std::uint32_t(total);
        // Each hand-out keeps its own header, freed with its own release.
        controller().setCachedImageAddr(runIndex, buffer, bitmap);
        *header = bitmap;
        *pixels = buffer;
        info->bitsPerSample = 8;
        info->reserved = 0;
        info->index = std::int32_t(index);
        return kMXResultOK;
    });
}

std::int32_t MXAPI_SaveImage(std::int32_t index, const char* fileName, const char* folder, std::int32_t fileType,
    MXAPI_IMAGEINFO* info, MXAPI_BMPINFOHEADER* header, void* pixels)
{
    return guarded(kMXResultFailed, [&] {
        if (!fileName || !folder || !info || !header || !pixels)
            return kMXResultFailed;
        const QByteArray name(fileName);
        const QString folderPath = QString::fromUtf8(folder);
        // The name and header are settled before anything is created on disk or any pixel is read.
        if (!isPlainName(name) || folderPath.isEmpty() || !isReadableBitmap(*header, *info))
            return kMXResultFailed;
        // mkdir() makes just the last level, so the parent folder has to exist.
        if (!QFileInfo::exists(folderPath))
            QDir().mkdir(folderPath);
        QImage image;
        // An 8-bit result still points into the window's pixels, so the save below must be
        // finished before this callback returns.
        if (!MendpixControler::convertDIBtoNSImage(pixels, &image, QSize(int(header->width), int(header->height)),
                *header, *info))
            return kMXResultFailed;
        // The path goes on without an extension; the controller adds one to suit fileType. An
        // index of 0 becomes -1, which belongs to no picture of the run.
        return controller().saveImageToPath(folderPath + QLatin1Char('/') + QString::fromUtf8(name), image, fileType,
            info->autoCorrected != 0, index - 1);
    });
}

std::int32_t MXAPI_ReleaseImage(std::uint32_t index)
{
    return guarded(kMXResultFailed, [&] {
        if (index == 0)
            return kMXResultIndexZero;
        // Drops the controller's decoded picture together with the blocks handed out. An index
        // with no entry is still answered with OK.
        controller().releaseImageAtIndex(std::int32_t(index - 1));
        return kMXResultOK;
    });
}

std::int32_t MXAPI_GetSourceProfileName(void*)
{
    return kMXResultOK;
}

std::int32_t MXAPI_ReleaseSourceProfileName(void*)
{
    return kMXResultOK;
}

// The bytes are the controller's own, not a copy: they must not be freed by the caller, and they
// last until MXAPI_ReleaseExifHeader or the end of the run.
std::int32_t MXAPI_GetExifHeader(std::uint32_t index, void** bytes, std::int32_t* length)
{
    return guarded(kMXResultFailed, [&] {
        if (index == 0 || index > quint32(std::numeric_limits<std::int32_t>::max()) || !bytes || !length)
            return kMXResultFailed;
        const QByteArray* block = controller().getExifHeaderAtIndex(std::int32_t(index - 1));
        if (!block)
            return kMXResultFailed;
        *bytes = const_cast<char*>(block->constData());
        *length = std::int32_t(block->size());
        return kMXResultOK;
    });
}

std::int32_t MXAPI_ReleaseExifHeader(std::uint32_t index)
{
    return guarded(kMXResultFailed, [&] {
        if (index == 0 || index > quint32(std::numeric_limits<std::int32_t>::max()))
            return kMXResultFailed;
        return controller().releaseExifHeaderAtIndex(std::int32_t(index - 1)) ? kMXResultOK : kMXResultFailed;
    });
}

std::int32_t MXAPI_GetImageSize(std::uint32_t index, std::int32_t* width, std::int32_t* height,
    std::int32_t* xResolution, std::int32_t* yResolution)
{
    return guarded(kMXResultFailed, [&] {
        QSize size;
        QPointF resolution;
        if (index != 0 && index <= quint32(std::numeric_limits<std::int32_t>::max()))
            size = controller().sizeAtIndex(std::int32_t(index - 1), &resolution);
        // A default QSize is -1 x -1 and so invalid. An unknown picture therefore reports zeros
        // with OK, not an error code.
        if (!size.isValid()) {
            size = QSize(0, 0);
            resolution = QPointF();
        }
        if (width)
            *width = size.width();
        if (height)
            *height = size.height();
        // The cast cuts the fraction off: 299.9 is reported as 299.
        if (xResolution)
            *xResolution = std::int32_t(resolution.x());
        if (yResolution)
            *yResolution = std::int32_t(resolution.y());
        return kMXResultOK;
    });
}

std::int32_t MXAPI_ImageProcess_End()
{
    return guarded(kMXResultFailed, [&] {
        // Frees all blocks still handed out, so no picture or EXIF pointer may be used after this
        // call.
        controller().endMendpix();
        return kMXResultOK;
    });
}

std::int32_t MXAPI_ProcessEvent(void*)
{
    return kMXResultOK;
}

std::int32_t MXAPI_SaveWindowPos(const std::int32_t rectangle[4])
{
    return guarded(kMXResultFailed, [&] {
        if (!rectangle)
            return kMXResultFailed;
        controller().saveWindowPosition(QRectF(rectangle[0], rectangle[1], rectangle[2], rectangle[3]));
        return kMXResultOK;
    });
}

// The text is lent and stays valid until the controller's message next changes. Failure here means
// that no message is stored.
std::int32_t MXAPI_GetErrorStatus(void*, std::int32_t* type, const char** message)
{
    return guarded(kMXResultFailed, [&] {
        if (type)
            *type = controller().errType();
        const char* text = controller().errMessageUtf8();
        if (message)
            *message = text;
        return text ? kMXResultOK : kMXResultFailed;
    });
}

// Both answers are null, which the matching release can pass to free() without effect.
std::int32_t MXAPI_GetDefaultSavePath(void*, char** first, char** second)
{
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    return kMXResultOK;
}

std::int32_t MXAPI_ReleaseDefaultSavePath(void*, char* first, char* second)
{
    std::free(first);
    std::free(second);
    return kMXResultOK;
}

} // extern "C"
