#pragma once

// The scanner-control object over SANE. The core creates one at start and
// deletes it at quit; every call comes from the main thread. Settings are
// sticky: they stay in the object across scans and callers.
//
// Order of a scan: SetDriverName, SetScanType, the setters,
// SetSavedFileInfo("IMG", folder), OpenScanner, Scan or ScanWithUI, the
// events, CloseScanner. CloseScanner may be called twice; OpenScanner works
// again after a close.
//
// Events: sane_start and sane_read run on one worker thread per scan. Every
// event is posted to the main thread and delivered only after Scan or
// ScanWithUI has returned, one at a time (never from inside another
// callback, even when that callback runs a nested event loop):
//   3  a page file: param is a const QUrl* to a complete, closed file in the
//      page folder; the page index counts from 0 within one scan. The layer
//      never touches a delivered file again.
//   4  finished; 5 cancelled; 6 error (param a const int* detail, or null);
//   7  no paper before the first sheet, always followed by 4.
// At most 1,000 pages (ids 0..999) are delivered: a further page cancels the
// scan, which ends with event 6, detail 4.
//
// While Scan runs the layer shows a small progress window with the page
// count and Cancel (which ends the scan with event 5). ScanWithUI opens a
// dialog listing the device's options, with Preview and Scan.
//
// Nothing here throws. Results: 0 success, or the codes the callers know.

#include "MacTypes.h"
#include "PlatenryTypes.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

struct ScanSettings;

class CPlatenry {
public:
    CPlatenry();
    ~CPlatenry();
    CPlatenry(const CPlatenry&) = delete;
    CPlatenry& operator=(const CPlatenry&) = delete;

    // The data-source name is the SANE device name ("tessaro:mfp-a4").
    void SetDriverName(const Str255& dataSourceName);
    // Base name ("IMG") and page folder of the next scans; the folder is
    // created (mode 0700) when missing.
    void SetSavedFileInfo(const Str255& baseName, const QUrl& folder);
    // The page folder set there (absolute), for messages about writing pages.
    QString SavedFolder() const;

    // 0 opened; 1 no such device; 2 busy (also while another process holds
    // the device) or not usable; 3 access denied; 7 cover open; 16 jammed;
    // 516 high-speed transfer asked of a device without it.
    int OpenScanner(int highSpeed);
    int CloseScanner();
    // 0 started; 1 not opened; 2 a scan is still running; -43 no page folder.
    int Scan(ScanCallbackProc callback, void* context);
    int ScanWithUI(ScanCallbackProc callback, void* context);

    // The page just delivered, valid during event 3. No device reports
    // document information, so it is always {0, 0, 0}.
    int GetDocumentInfo(TSR_DOCUMENT_INFO* info);
    int GetLightPath(int* lightPath);       // 0 reflective, 1 film
    int GetSourceType(int* sourceType);     // the ScanType the page came from

    // After a feeder scan: 0 when the feeder held no paper when it started
    // (the device's "page-loaded" sensor, else no sheet before the first).
    int getFeederLoadedResult(int* loaded);
    // SetDeviceMode's value since the last OpenScanner, also after
    // CloseScanner; 0 before any.
    int getDeviceMode();
    // True while any process holds the device (from OpenScanner to
    // CloseScanner), this one included.
    bool IsScannerBusy();
    // True while any process holds the device named `dataSourceName`.
    static bool IsDeviceBusy(const Str255& dataSourceName);

    // Pages registered here are deleted by ClearVXSTemproraryFolder, and
    // only those inside the application's work folder. The list spans scans.
    int AddVXSTemporaryFileAtPath(const QString& path);
    int ClearVXSTemproraryFolder();

    // Limits of a custom area for a ScanType in tenths of a millimetre, from
    // the device's geometry (a fixed minimum of 10 mm when it gives none).
    int GetCustomMaxMinimum(int scanType, float* minWidth, float* minHeight, float* maxWidth, float* maxHeight);
    // Estimated page size in bytes for a size code at a resolution (colour
    // mode -1: the one set now); 0 when it could estimate.
    int GetScanImageFileSize(int sheetType, int sizeCode, int dpi, const Rect* customRect, float* fileSize,
                             int colorMode = -1);

    // Setters; none of them fails.
    void SetScanType(int scanType);                 // ScanType 0..3
    void SetManuscriptType(int sheetType);         // also sets the sheet type's colour mode
    void SetSize(int sizeCode, const Rect* customRect);   // rectangle (tenths of mm) only for code 24
    void SetCustomRect(float left, float top, float right, float bottom);   // millimetres
    void SetResolution(int dpi);                    // -1: the device's default
    void SetMoire(std::uint8_t option);
    void SetOutline(std::uint8_t option);
    void SetPreview(std::uint8_t option);
    void SetCUBS(std::uint8_t option);
    void SetAutoImageProcess(std::uint8_t option);
    void SetRemoveBackGround(int value);
    void SetColorMode(int colorMode);               // 0 colour, 1 grey, 2 black and white
    void SetBrightness(int value);
    void SetThreshold(int value);
    void SetCalibration(int value);
    void SetJpegQuality(int code);
    void SetDocumentType(int value);
    void SetCustomGamma(int value);
    void SetPLUV(int value);
    void SetADF_Rejection(int value);
    void SetDuplex(std::uint8_t duplex);
    void SetOrientation(int quarterTurns);
    void SetRotateRearImage(int quarterTurns);
    void SetAutoMode(int value);
    void SetPullPush(int value);
    void SetDeviceMode(int value);

    // What the setters above have stored, as the next OpenScanner applies it
    // (ScanSettings_p.h); for tests that check what a caller pushed.
    const ScanSettings& pushedSettings() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};
