/*
 * Keeps the settings of the next scan and owns the one open SANE device together with its lock
 * between processes. The setters write into the shared Impl, from which pushedSettings, the size
 * estimate and the limits query read. OpenScanner takes the lock before the device, and
 * closeDevice stops the device's users before it gives up both. The int methods return 0 for
 * success, -50 for a null or unusable argument and other codes for a busy or failing device.
 */
#include "CPlatenry.h"

#include "CPlatenry_p.h"
#include "DeviceLock_p.h"
#include "PlatenryLog_p.h"
#include "PlatformPaths.h"
#include "SaneStatus_p.h"
#include "ScanDriverDialog_p.h"
#include "ScanProgressWindow_p.h"
#include "SizeCodeTable.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

Q_LOGGING_CATEGORY(lcPlatenry, "tessaro.platenry")

namespace {
constexpr float kFixedMinimumTenths = 100;      // 10 mm, when the device gives no minimum
// In tenths of a millimetre, so the largest area is 215.9 by 297 mm. GetCustomMaxMinimum reports
// these until a device's own ranges have been read.
constexpr CustomLimits kFallbackLimits = {kFixedMinimumTenths, kFixedMinimumTenths, 2159, 2970};

// High-speed transfer is compressed transfer: a device offers it through a
// "compression" option that can send JPEG.
bool offersHighSpeed(const SaneDevice& device)
{
    // A choice only has to contain the word, in any case. A device without the option has no
    // choices to match and so offers no high speed.
    for (const QString& choice : device.stringChoices(QStringLiteral("compression"))) {
        if (choice.contains(QLatin1String("JPEG"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The colour mode a document sheet type scans in (0 colour, 1 grey, 2 black
// and white): the black-and-white document types as line art, the
// black-and-white photo and the text types in grey (recognition reads grey
// better than line art), every other type in colour. Film scans in colour.
int colorModeOfSheetType(int scanType, int sheetType)
{
    if (scanType == 2)
        return 0;
    switch (sheetType) {
    case 2: case 7:
        return 2;
    case 3: case 5: case 8:
        return 1;
    default:
        return 0;
    }
}

bool sensorIsOn(const SaneDevice& device, const QString& name)
{
    // A device without this sensor gives no value, which counts as off, so a missing sensor does
    // not keep the scanner from opening.
    const auto value = device.numberValue(name);
    return value && *value != 0;
}
} // namespace

// Held by shared_ptr, so a copy kept elsewhere still finds a valid Impl, with ownerAlive false,
// after this object is gone.
CPlatenry::CPlatenry() : impl(std::make_shared<Impl>()) {}

CPlatenry::~CPlatenry()
{
    // A callback may delete the object while later events wait in the queue.
    impl->ownerAlive = false;
    impl->pending.clear();
    impl->closeDevice();
    // closeDevice only closes the window, so it is deleted here; deleting a null pointer does
    // nothing.
    delete impl->progressWindow.data();
}

// Stops the driver dialog and the worker first, since both may be using the device, then closes
// the device. The lock goes last, so another process cannot get it while the device is still open
// here. Absent parts are skipped, so calling this with nothing open is fine.
void CPlatenry::Impl::closeDevice()
{
    if (driverDialog) {
        driverDialog->stopAndClose();
        driverDialog.clear();
    }
    if (worker) {
        worker->cancel();
        // Has to finish before the device is reset below, or the worker could still be using it.
        worker->join();
        worker.reset();
    }
    if (progressWindow)
        progressWindow->close();
    device.reset();
    deviceLock.reset();
}

void CPlatenry::SetDriverName(const Str255& dataSourceName)
{
    const QString name = dataSourceName.toString();
    // The cached limits describe the old device. A device that is already open stays open until
    // OpenScanner notices the different name.
    if (name != impl->settings.deviceName)
        impl->limitsCache.clear();
    impl->settings.deviceName = name;
}

void CPlatenry::SetSavedFileInfo(const Str255& baseName, const QUrl& folder)
{
    // The base name becomes part of a file name inside the page folder: no
    // separators, never empty.
    QString base = baseName.toString();
    // For example "scan/1" becomes "scan_1".
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    // "." and ".." name folders, so they cannot serve as the base of a file name.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("IMG");
    impl->settings.baseName = base;
    // A URL that is not local leaves the folder empty.
    impl->settings.folder = folder.isLocalFile() ? QFileInfo(folder.toLocalFile()).absoluteFilePath() : QString();
}

QString CPlatenry::SavedFolder() const
{
    return impl->settings.folder;
}

// Returns 0 when the device is open, 1 without a device name or a ready runtime, and 2 when it is
// in use; other codes come from the SANE status or the high-speed check. A device already open
// under the same name is kept.
int CPlatenry::OpenScanner(int highSpeed)
{
    const QString name = impl->settings.deviceName;
    if (impl->device) {
        // Tested before the names are compared, so a running scan or an open driver dialog gives 2
        // even for the same device.
        if (impl->isScanning() || impl->driverDialog)
            return 2;
        if (impl->device->name() == name)
            return 0;
        impl->closeDevice();   // another device was chosen without closing the last one
    }
    // Passed only when a device is about to be opened, so reopening the current one keeps its
    // mode.
    impl->deviceMode = 0;
    if (name.isEmpty() || !impl->runtime.isReady())
        return 1;
    const QString lockPath = DeviceLock::pathFor(name);
    // Without a lock path the device is opened unlocked.
    if (!lockPath.isEmpty()) {
        auto lock = std::make_unique<FileOps::FileLock>(lockPath, FileOps::FileLock::Wait::DontBlock);
        if (!lock->isLocked()) {
            qCInfo(lcPlatenry) << name << "is in use by another process";
            return 2;
        }
        impl->deviceLock = std::move(lock);
    }
    SANE_Status status = SANE_STATUS_GOOD;
    auto device = SaneDevice::open(name, &status);
    if (!device) {
        qCWarning(lcPlatenry) << "cannot open" << name << sane_strstatus(status);
        // A lock left behind would make IsScannerBusy report a device that never opened.
        impl->deviceLock.reset();
        return saneStatusCodes(status).openCode;
    }
    int result = 0;
    // The cover is tested first, so an open cover is reported even where high speed is missing
    // too.
    if (sensorIsOn(*device, QStringLiteral("cover-open")))
        result = saneStatusCodes(SANE_STATUS_COVER_OPEN).openCode;
    else if (highSpeed != 0 && !offersHighSpeed(*device))
        result = kOpenHighSpeedUnavailable;
    if (result != 0) {
        impl->deviceLock.reset();
        return result;
    }
    // 0 stands for unknown; GetScanImageFileSize then falls back to 300 dpi.
    impl->settings.deviceDefaultResolution = device->numberValue(QStringLiteral("resolution")).value_or(0);
    impl->device = std::move(device);
    return 0;
}

// Also gives 0 when nothing was open.
int CPlatenry::CloseScanner()
{
    impl->closeDevice();
    return 0;
}

int CPlatenry::GetDocumentInfo(TSR_DOCUMENT_INFO* info)
{
    if (!info)
        return -50;
    *info = TSR_DOCUMENT_INFO {};
    return 0;
}

int CPlatenry::GetLightPath(int* lightPath)
{
    if (!lightPath)
        return -50;
    *lightPath = impl->currentLightPath;
    return 0;
}

int CPlatenry::GetSourceType(int* sourceType)
{
    if (!sourceType)
        return -50;
    *sourceType = impl->currentSourceType;
    return 0;
}

// Answers from the value kept in Impl, without asking the device.
int CPlatenry::getFeederLoadedResult(int* loaded)
{
    if (!loaded)
        return -50;
    *loaded = impl->feederLoaded;
    return 0;
}

int CPlatenry::getDeviceMode()
{
    // Kept after CloseScanner: the scan engine closes the scanner before it
    // asks which kinds a save dialog offers.
    return impl->deviceMode;
}

bool CPlatenry::IsScannerBusy()
{
    // A device this object holds counts as busy too; the second test asks about the lock by device
    // name.
    if (impl->deviceLock && impl->deviceLock->isLocked())
        return true;
    return DeviceLock::isHeld(impl->settings.deviceName);
}

bool CPlatenry::IsDeviceBusy(const Str255& dataSourceName)
{
    const QString name = dataSourceName.toString();
    // Without a name there is no device to ask about, so the answer is false.
    return !name.isEmpty() && DeviceLock::isHeld(name);
}

int CPlatenry::AddVXSTemporaryFileAtPath(const QString& path)
{
    // Made absolute so that one file given in two spellings is listed once, and a later change of
    // the working directory does not redirect the deletion.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!impl->temporaryPages.contains(absolute))
        impl->temporaryPages.append(absolute);
    return 0;
}

int CPlatenry::ClearVXSTemproraryFolder()
{
    const QString workFolder = PlatformPaths::tempDir();
    for (const QString& path : std::as_const(impl->temporaryPages)) {
        // isFile follows links, so a broken link or one to a folder is no file; isSymLink is asked
        // as well so that these are removed too.
        const QFileInfo info(path);
        // Only pages inside the work folder; a link is removed, never followed.
        if (!info.isSymLink() && !info.isFile())
            continue;
        // With no work folder nothing is deleted. absolutePath is the folder that holds the entry,
        // so a link is judged by where it lies, not by where it points.
        if (workFolder.isEmpty() || !FileOps::isInsideFolder(info.absolutePath(), workFolder)) {
            qCWarning(lcPlatenry) << "not deleting" << path << "outside the work folder";
            continue;
        }
        QFile::remove(path);
    }
    // Paths that were skipped or could not be removed are forgotten too, so the next call does not
    // try them again.
    impl->temporaryPages.clear();
    return 0;
}

int CPlatenry::GetCustomMaxMinimum(int scanType, float* minWidth, float* minHeight, float* maxWidth, float* maxHeight)
{
    if (!minWidth || !minHeight || !maxWidth || !maxHeight)
        return -50;
    auto fill = [&](const CustomLimits& limits) {
        *minWidth = limits.minWidth;
        *minHeight = limits.minHeight;
        *maxWidth = limits.maxWidth;
        *maxHeight = limits.maxHeight;
    };
    // The limits are kept per scan type, as each may use another source. SetDriverName empties the
    // cache when the device changes.
    if (const auto it = impl->limitsCache.find(scanType); it != impl->limitsCache.end()) {
        fill(it->second);
        return 0;
    }
    // Filled before anything can fail, so a caller that gets 2 or an open error still has limits
    // to work with.
    fill(kFallbackLimits);
    if (impl->isScanning() || impl->driverDialog)
        return 2;
    // Holds a device opened only for this question; it goes away on every return, while one opened
    // by OpenScanner is merely borrowed.
    std::unique_ptr<SaneDevice> temporary;
    SaneDevice* device = impl->device.get();
    if (!device) {
        if (impl->settings.deviceName.isEmpty() || IsScannerBusy())
            return 2;
        SANE_Status status = SANE_STATUS_GOOD;
        temporary = SaneDevice::open(impl->settings.deviceName, &status);
        device = temporary.get();
        if (!device)
            return saneStatusCodes(status).openCode;
    }
    // The ranges depend on the source; the next scan sets its own again.
    const QString source = ScanOptions::sourceFor(*device, scanType, false);
    if (!source.isEmpty())
        device->setString(QStringLiteral("source"), source);
    const auto left = device->numberRange(QStringLiteral("tl-x"));
    const auto top = device->numberRange(QStringLiteral("tl-y"));
    const auto right = device->numberRange(QStringLiteral("br-x"));
    const auto bottom = device->numberRange(QStringLiteral("br-y"));
    // With a range missing, the fallback values stand and nothing is cached, so the next call asks
    // the device again.
    if (!left || !top || !right || !bottom)
        return 2;
    // Rounded, not cut, so a product such as 2158.9999 becomes 2159.
    auto tenths = [](double mm) { return static_cast<float>(std::round(mm * 10)); };
    CustomLimits limits;
    // The largest area runs from the smallest left edge to the largest right edge: 0 and 215.9 mm
    // give 2159.
    limits.maxWidth = tenths(right->second - left->first);
    limits.maxHeight = tenths(bottom->second - top->first);
    // Many ranges start at 0 on both sides, which would allow an empty area; such a 0 is raised to
    // 100.
    limits.minWidth = std::max(tenths(right->first - left->first), kFixedMinimumTenths);
    limits.minHeight = std::max(tenths(bottom->first - top->first), kFixedMinimumTenths);
    // Keeps the minimum from passing the maximum: if the device is only 8 mm wide, the 100 from
    // above comes down to 80.
    limits.minWidth = std::min(limits.minWidth, limits.maxWidth);
    limits.minHeight = std::min(limits.minHeight, limits.maxHeight);
    impl->limitsCache[scanType] = limits;
    fill(limits);
    return 0;
}

// Estimates the uncompressed image in bytes. For 210 by 297 mm at 300 dpi the sides are 2480 and
// 3508 pixels, which gives 8699840 bytes in grey, three times that in colour and an eighth of it
// in black and white.
int CPlatenry::GetScanImageFileSize(int sheetType, int sizeCode, int dpi, const Rect* customRect, float* fileSize,
                                    int colorMode)
{
    Q_UNUSED(sheetType)   // the colour mode decides the bytes per pixel, not the sheet type
    if (!fileSize)
        return -50;
    const SizeCode* size = SizeCodeTable::shared().find(sizeCode);
    if (!size)
        return -50;
    double widthMM = size->widthMM;
    double heightMM = size->heightMM;
    if (size->area == SizeCode::Area::Custom) {
        if (customRect) {
            // The rectangle is in tenths of a millimetre, so 0 to 2100 is 210 mm; the stored
            // custom edges are in millimetres already.
            widthMM = (customRect->right - customRect->left) / 10.0;
            heightMM = (customRect->bottom - customRect->top) / 10.0;
        } else {
            widthMM = impl->settings.customRight - impl->settings.customLeft;
            heightMM = impl->settings.customBottom - impl->settings.customTop;
        }
        if (widthMM <= 0 || heightMM <= 0)
            return -50;
    }
    // The caller's dpi comes first, then the device's default from OpenScanner, then 300.
    double resolution = dpi > 0 ? dpi : impl->settings.deviceDefaultResolution;
    if (resolution <= 0)
        resolution = 300;
    // A mode outside 0 to 2 asks for the one set earlier.
    const int mode = colorMode >= 0 && colorMode <= 2 ? colorMode : impl->settings.colorMode;
    const double bytesPerPixel = mode == 0 ? 3.0 : mode == 1 ? 1.0 : 1.0 / 8.0;
    // Each side is rounded to whole pixels before the two are multiplied.
    const double pixels = std::round(widthMM / 25.4 * resolution) * std::round(heightMM / 25.4 * resolution);
    *fileSize = static_cast<float>(pixels * bytesPerPixel);
    return 0;
}

const ScanSettings& CPlatenry::pushedSettings() const
{
    // A reference, not a copy: later setter calls show through it.
    return impl->settings;
}

void CPlatenry::SetScanType(int scanType)
{
    impl->settings.scanType = scanType;
}

// Derives the colour mode from the scan type stored at this moment, so SetScanType has to come
// first; changing it later does not derive the mode again.
void CPlatenry::SetManuscriptType(int sheetType)
{
    impl->settings.manuscriptType = sheetType;
    // A later SetColorMode (the one-click records choose their own) wins.
    impl->settings.colorMode = colorModeOfSheetType(impl->settings.scanType, sheetType);
}

void CPlatenry::SetSize(int sizeCode, const Rect* customRect)
{
    impl->settings.sizeCode = sizeCode;
    // Converts tenths to millimetres, 2100 to 210. Any other size code leaves the stored rectangle
    // as it was.
    if (sizeCode == 24 && customRect) {
        impl->settings.hasCustomRect = true;
        impl->settings.customLeft = customRect->left / 10.0f;
        impl->settings.customTop = customRect->top / 10.0f;
        impl->settings.customRight = customRect->right / 10.0f;
        impl->settings.customBottom = customRect->bottom / 10.0f;
    }
}

// Takes millimetres and stores them as they come, unlike the tenths in SetSize.
void CPlatenry::SetCustomRect(float left, float top, float right, float bottom)
{
    impl->settings.hasCustomRect = true;
    impl->settings.customLeft = left;
    impl->settings.customTop = top;
    impl->settings.customRight = right;
    impl->settings.customBottom = bottom;
}

// The setters from here on only store their value; nothing is sent to the device. SetColorMode
// alone checks its range.
void CPlatenry::SetResolution(int dpi) { impl->settings.resolution = dpi; }
void CPlatenry::SetMoire(std::uint8_t option) { impl->settings.moire = option; }
void CPlatenry::SetOutline(std::uint8_t option) { impl->settings.outline = option; }
void CPlatenry::SetPreview(std::uint8_t option) { impl->settings.preview = option; }
void CPlatenry::SetCUBS(std::uint8_t option) { impl->settings.cubs = option; }
void CPlatenry::SetAutoImageProcess(std::uint8_t option) { impl->settings.autoImageProcess = option; }
void CPlatenry::SetRemoveBackGround(int value) { impl->settings.removeBackground = value; }
// Anything outside 0 to 2 becomes colour.
void CPlatenry::SetColorMode(int colorMode) { impl->settings.colorMode = colorMode >= 0 && colorMode <= 2 ? colorMode : 0; }
void CPlatenry::SetBrightness(int value)
{
    // Tells a brightness of 0 that was set from one that never was.
    impl->settings.brightnessSet = true;
    impl->settings.brightness = value;
}
void CPlatenry::SetThreshold(int value)
{
    impl->settings.thresholdSet = true;
    impl->settings.threshold = value;
}
void CPlatenry::SetCalibration(int value) { impl->settings.calibration = value; }
void CPlatenry::SetJpegQuality(int code) { impl->settings.jpegQuality = code; }
void CPlatenry::SetDocumentType(int value) { impl->settings.documentType = value; }
void CPlatenry::SetCustomGamma(int value) { impl->settings.customGamma = value; }
void CPlatenry::SetPLUV(int value) { impl->settings.pluv = value; }
void CPlatenry::SetADF_Rejection(int value) { impl->settings.adfRejection = value; }
void CPlatenry::SetDuplex(std::uint8_t duplex) { impl->settings.duplex = duplex; }
void CPlatenry::SetOrientation(int quarterTurns) { impl->settings.orientation = quarterTurns; }
void CPlatenry::SetRotateRearImage(int quarterTurns) { impl->settings.rotateRearImage = quarterTurns; }
void CPlatenry::SetAutoMode(int value) { impl->settings.autoMode = value; }
void CPlatenry::SetPullPush(int value) { impl->settings.pullPush = value; }
// OpenScanner puts this back to 0 when it goes on to open a device, so a mode set before that is
// lost.
void CPlatenry::SetDeviceMode(int value) { impl->deviceMode = value; }
