#pragma once

// One open virtual device: its SANE options, its feeder and film stacks and
// the frames it produces. The stacks are filled when the device is opened.
//
// Sheets: a platen or feeder picture covers a sheet of the platen's paper
// size. With "page-size-detection" on, a picture whose file records its
// resolution lies on a sheet of its own size instead, and the frame that
// sane_get_parameters gives after sane_start ends at the sheet's edges
// (within the scan area); before the start it is the whole scan area.
//
// Threads: one thread at a time calls everything except cancel(), which may
// come from any thread (the SANE standard allows it during a read).

#include "BackendConfig_p.h"
#include "ControlFolder_p.h"
#include "PageSource_p.h"

#include <sane/sane.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class VirtualDevice {
public:
    explicit VirtualDevice(const DeviceConfig& config);

    const SANE_Option_Descriptor* descriptor(SANE_Int index) const;
    SANE_Status control(SANE_Int index, SANE_Action action, void* value, SANE_Int* info);
    SANE_Status parameters(SANE_Parameters* params) const;
    SANE_Status start();
    SANE_Status read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
    void cancel();

private:
    enum class Source { Flatbed, Feeder, FeederDuplex, Film };
    enum class Mode { Color, Gray, Lineart };

    void buildOptions();
    void setSource(std::size_t index);
    Source source() const { return sources[sourceIndex]; }
    Mode mode() const { return static_cast<Mode>(modeIndex); }
    double areaWidth(Source s) const;
    double areaHeight(Source s) const;
    int effectiveDpi() const;
    // onSheet: the scan area ends at the edges of the sheet being scanned.
    SANE_Parameters frameParameters(bool onSheet) const;
    int sheetsInFeeder() const;
    bool paperLoaded() const;
    // A stack or platen picture on the sheet being scanned; while the size
    // is detected the sheet takes the picture's own size.
    std::unique_ptr<PageSource> pagePicture(const std::string& path);
    std::unique_ptr<PageSource> feederPage(int sheet, bool back);
    void renderRow();
    // The film frame the next scan of `deviceName` shows.
    static int takeFilmFrame(const std::string& deviceName, int frames);

    DeviceConfig config;
    ControlFolder controls;
    std::vector<SANE_Option_Descriptor> options;
    std::vector<Source> sources;
    std::vector<const char*> sourceNames;     // null-terminated string list
    std::vector<const char*> modeNames;
    std::vector<SANE_Word> resolutionList;    // count first
    std::vector<std::string> buttonTitles;
    SANE_Range xRange {};
    SANE_Range yRange {};
    SANE_Range brightnessRange {-100, 100, 1};
    SANE_Range thresholdRange {0, 255, 1};

    std::size_t sourceIndex = 0;
    std::size_t modeIndex = 0;
    SANE_Word resolution = 150;
    SANE_Bool preview = SANE_FALSE;
    SANE_Fixed tlX = 0, tlY = 0, brX = 0, brY = 0;
    SANE_Bool sizeDetection = SANE_FALSE;
    SANE_Word brightness = 0;
    SANE_Word threshold = 128;

    std::vector<std::string> feederImages;
    std::vector<std::string> filmImages;
    int nextSheet = 0;
    int currentSheet = 0;
    bool backPending = false;

    // The frame being read.
    std::atomic<bool> cancelRequested {false};
    bool scanning = false;
    std::unique_ptr<PageSource> page;
    double sheetWidth = 0, sheetHeight = 0;
    SANE_Parameters frame {};
    int linesSent = 0;   // frame.lines, unless a control makes the page end elsewhere
    int row = 0;
    std::vector<SANE_Byte> rowBytes;
    std::size_t rowOffset = 0;
    std::size_t delivered = 0;
};
