/*
 * Simulates a scanner behind the SANE option and frame interface, with a platen, an optional
 * feeder and an optional film holder. The constructor fixes the lists that the option descriptors
 * point at, and control() then changes the settings that shape the next scan. start() picks the
 * page for the chosen source and freezes the frame's parameters. read() renders that page one row
 * at a time into a buffer and copies it out in pieces of the caller's size until it reports the
 * end. cancel() leaves a flag that the next read() or start() acts on, while the control folder
 * can inject sensor states and failures.
 */
#include "VirtualDevice_p.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// These values are indexes into `options`, so their order must match the order in which
// buildOptions() appends. The buttons follow the fixed options: with two buttons they have indexes
// 19 and 20, and the option count is 21.
enum : SANE_Int {
    kOptCount,
    kOptModeGroup,
    kOptSource,
    kOptMode,
    kOptResolution,
    kOptPreview,
    kOptGeometryGroup,
    kOptTlX,
    kOptTlY,
    kOptBrX,
    kOptBrY,
    kOptSizeDetection,
    kOptEnhancementGroup,
    kOptBrightness,
    kOptThreshold,
    kOptSensorGroup,
    kOptPageLoaded,
    kOptCoverOpen,
    kOptFeederUpright,
    kOptFirstButton,
};

// Buffer size that string options announce, including the terminator. The longest name,
// "Transparency Adapter", needs 21 bytes; a longer addition must still fit.
constexpr SANE_Int kStringSize = 32;
// Sheets lie in the feeder and on the platen at the platen's paper size, or
// at their own size while the device finds the document's size; the feeder's
// path is as long as a Legal sheet; the film holder shows one frame.
constexpr double kFeederWidth = 215.9;
constexpr double kFeederLength = 355.6;
constexpr double kFilmWidth = 36.0;
constexpr double kFilmHeight = 24.0;

// Indexed by the numeric value of Source, so both must keep the same order.
const char* const kSourceNames[] = {"Flatbed", "ADF", "ADF Duplex", "Transparency Adapter"};
// In the order of Mode, because mode() casts the index in this list straight to the enum.
const char* const kModeNames[] = {"Color", "Gray", "Lineart"};

// A group is a heading without a value, so control() refuses both reading and setting it.
SANE_Option_Descriptor group(const char* title)
{
    SANE_Option_Descriptor d {};
    d.name = "";
    d.title = title;
    d.desc = "";
    d.type = SANE_TYPE_GROUP;
    d.cap = 0;
    d.size = 0;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

// The descriptor stores the pointers as they are, so the strings must live as long as the device.
// Callers that need a constraint set it on the returned copy before appending it.
SANE_Option_Descriptor option(const char* name, const char* title, const char* desc, SANE_Value_Type type,
                              SANE_Unit unit, SANE_Int size, SANE_Int cap)
{
    SANE_Option_Descriptor d {};
    d.name = name;
    d.title = title;
    d.desc = desc;
    d.type = type;
    d.unit = unit;
    d.size = size;
    d.cap = cap;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

// Without SANE_CAP_SOFT_SELECT the option does not count as settable, so control() lets a program
// read a sensor but refuses to set it.
constexpr SANE_Int kSensorCap = SANE_CAP_SOFT_DETECT | SANE_CAP_HARD_SELECT;
constexpr SANE_Int kSettableCap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;

// The weights add up to 1000 and the 500 rounds to the nearest value: white stays 255, and pure
// red gives (76245 + 500) / 1000 = 76.
std::uint8_t luminance(const std::uint8_t* rgb)
{
    return static_cast<std::uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
}

} // namespace

// Needs `frames` above zero, which start() checks first, because the position is taken modulo that
// number.
int VirtualDevice::takeFilmFrame(const std::string& deviceName, int frames)
{
    // The film strip stays where it was between openings: each scan moves it
    // on by one frame, and after the last frame it starts again.
    static std::mutex mutex;
    // Keyed by device name and shared by all instances in the process, hence the lock. The map
    // keeps the strip's position after a device object is gone.
    static std::map<std::string, int> positions;
    std::scoped_lock lock(mutex);
    int& position = positions[deviceName];
    // The stored position may equal the frame count and is wrapped here at the next scan. With
    // three frames the results are 0, 1, 2, 0; wrapping on use also copes with a count that has
    // become smaller.
    const int frame = position % frames;
    position = frame + 1;
    return frame;
}

// Within the body `config` names the parameter, while the other methods use the member copied from
// it. Descriptors must point into the member, which lives as long as the device. The resolution
// list must not be empty, since its first entry is the fallback.
VirtualDevice::VirtualDevice(const DeviceConfig& config) : config(config), controls(config.name)
{
    // The platen comes first and is present in each configuration, so source index 0 is valid for
    // the setSource(0) below.
    sources.push_back(Source::Flatbed);
    if (config.feeder != DeviceConfig::Feeder::None)
        sources.push_back(Source::Feeder);
    if (config.feeder == DeviceConfig::Feeder::Duplex)
        sources.push_back(Source::FeederDuplex);
    if (config.film)
        sources.push_back(Source::Film);
    // `sources` and `sourceNames` are filled in parallel, so one index serves both. A device with
    // film but no feeder has the film holder at index 1, not at its enum value 3.
    for (const Source s : sources)
        sourceNames.push_back(kSourceNames[static_cast<int>(s)]);
    sourceNames.push_back(nullptr);
    for (const char* name : kModeNames)
        modeNames.push_back(name);
    modeNames.push_back(nullptr);
    // A SANE word list starts with its length: resolutions 75, 150 and 300 become 3, 75, 150, 300.
    resolutionList.push_back(static_cast<SANE_Word>(config.resolutions.size()));
    for (const int dpi : config.resolutions)
        resolutionList.push_back(dpi);
    // Starts at 150 dpi where the device offers it, otherwise at the first configured resolution;
    // a list of 100 and 300 starts at 100.
    const auto standard = std::find(config.resolutions.begin(), config.resolutions.end(), 150);
    resolution = standard != config.resolutions.end() ? 150 : config.resolutions.front();
    // The titles are completed before buildOptions() takes their c_str() pointers, because a
    // growing vector could move the strings.
    for (const std::string& button : config.buttons)
        buttonTitles.push_back(button + " button");
    // The stacks refill each time the device is opened.
    feederImages = PageSources::stack(config.feederStack);
    filmImages = PageSources::stack(config.filmStack);
    // Must follow the filling of the name and resolution lists, whose data() pointers go into the
    // descriptors. Appending to those lists later could leave the descriptors with dangling
    // pointers.
    buildOptions();
    setSource(0);
}

// Appends in the order of the index enum; inserting an option here means inserting its constant at
// the same place there.
void VirtualDevice::buildOptions()
{
    options.clear();
    options.push_back(option(SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT,
                             SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT));
    options.push_back(group("Scan Mode"));
    auto source = option(SANE_NAME_SCAN_SOURCE, SANE_TITLE_SCAN_SOURCE, SANE_DESC_SCAN_SOURCE, SANE_TYPE_STRING,
                         SANE_UNIT_NONE, kStringSize, kSettableCap);
    source.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    source.constraint.string_list = sourceNames.data();
    options.push_back(source);
    auto mode = option(SANE_NAME_SCAN_MODE, SANE_TITLE_SCAN_MODE, SANE_DESC_SCAN_MODE, SANE_TYPE_STRING,
                       SANE_UNIT_NONE, kStringSize, kSettableCap);
    mode.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    mode.constraint.string_list = modeNames.data();
    options.push_back(mode);
    auto dpi = option(SANE_NAME_SCAN_RESOLUTION, SANE_TITLE_SCAN_RESOLUTION, SANE_DESC_SCAN_RESOLUTION, SANE_TYPE_INT,
                      SANE_UNIT_DPI, sizeof(SANE_Word), kSettableCap);
    dpi.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    dpi.constraint.word_list = resolutionList.data();
    options.push_back(dpi);
    options.push_back(option(SANE_NAME_PREVIEW, SANE_TITLE_PREVIEW, SANE_DESC_PREVIEW, SANE_TYPE_BOOL, SANE_UNIT_NONE,
                             sizeof(SANE_Word), kSettableCap));
    options.push_back(group("Geometry"));
    const struct {
        const char* name;
        const char* title;
        const char* desc;
        const SANE_Range* range;
    } geometry[] = {
        {SANE_NAME_SCAN_TL_X, SANE_TITLE_SCAN_TL_X, SANE_DESC_SCAN_TL_X, &xRange},
        {SANE_NAME_SCAN_TL_Y, SANE_TITLE_SCAN_TL_Y, SANE_DESC_SCAN_TL_Y, &yRange},
        {SANE_NAME_SCAN_BR_X, SANE_TITLE_SCAN_BR_X, SANE_DESC_SCAN_BR_X, &xRange},
        {SANE_NAME_SCAN_BR_Y, SANE_TITLE_SCAN_BR_Y, SANE_DESC_SCAN_BR_Y, &yRange},
    };
    // The horizontal edges share xRange and the vertical ones yRange. The descriptors hold the
    // addresses, so setSource() changes the limits without rebuilding the list.
    for (const auto& g : geometry) {
        auto d = option(g.name, g.title, g.desc, SANE_TYPE_FIXED, SANE_UNIT_MM, sizeof(SANE_Word), kSettableCap);
        d.constraint_type = SANE_CONSTRAINT_RANGE;
        d.constraint.range = g.range;
        options.push_back(d);
    }
    options.push_back(option("page-size-detection", "Find the document's size",
                             "The scan ends at the edges of the document within the scan area: in the feeder its "
                             "width from the guides and its length from the paper sensor, on the platen from a "
                             "pre-scan.",
                             SANE_TYPE_BOOL, SANE_UNIT_NONE, sizeof(SANE_Word), kSettableCap));
    options.push_back(group("Enhancement"));
    auto bright = option(SANE_NAME_BRIGHTNESS, SANE_TITLE_BRIGHTNESS, SANE_DESC_BRIGHTNESS, SANE_TYPE_INT,
                         SANE_UNIT_NONE, sizeof(SANE_Word), kSettableCap);
    bright.constraint_type = SANE_CONSTRAINT_RANGE;
    bright.constraint.range = &brightnessRange;
    options.push_back(bright);
    // Starts inactive because the initial mode is Color; control() toggles the flag when the mode
    // changes.
    auto thresh = option(SANE_NAME_THRESHOLD, SANE_TITLE_THRESHOLD, SANE_DESC_THRESHOLD, SANE_TYPE_INT,
                         SANE_UNIT_NONE, sizeof(SANE_Word), kSettableCap | SANE_CAP_INACTIVE);
    thresh.constraint_type = SANE_CONSTRAINT_RANGE;
    thresh.constraint.range = &thresholdRange;
    options.push_back(thresh);
    options.push_back(group("Sensors"));
    options.push_back(option("page-loaded", "Paper in the feeder", "Sheets remain in the document feeder.",
                             SANE_TYPE_BOOL, SANE_UNIT_NONE, sizeof(SANE_Word), kSensorCap));
    options.push_back(option("cover-open", "Cover open", "The scanner's cover is open.", SANE_TYPE_BOOL,
                             SANE_UNIT_NONE, sizeof(SANE_Word), kSensorCap));
    // What a driver needs to know to turn only what arrives turned.
    options.push_back(option("feeder-pages-upright", "Feeder pages upright",
                             "Pages from the document feeder arrive upright: the device itself turns sheets fed "
                             "sideways and the back sides of two-sided sheets, whatever their binding.",
                             SANE_TYPE_BOOL, SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT));
    // Names and titles are borrowed from `config.buttons` and `buttonTitles`, so neither may
    // change after this. The loop order lets control() turn an option index back into a button
    // index.
    for (std::size_t i = 0; i < config.buttons.size(); ++i)
        options.push_back(option(config.buttons[i].c_str(), buttonTitles[i].c_str(), "A button on the device was pressed.",
                                 SANE_TYPE_BOOL, SANE_UNIT_NONE, sizeof(SANE_Word), kSensorCap));
}

// Widths are in millimetres. Both feeder sources share the default branch, so the feeder's width
// does not depend on the platen's paper.
double VirtualDevice::areaWidth(Source s) const
{
    switch (s) {
    case Source::Flatbed: return config.platen == DeviceConfig::Paper::A4 ? 210.0 : 215.9;
    case Source::Film: return kFilmWidth;
    default: return kFeederWidth;
    }
}

double VirtualDevice::areaHeight(Source s) const
{
    switch (s) {
    case Source::Flatbed: return config.platen == DeviceConfig::Paper::A4 ? 297.0 : 279.4;
    case Source::Film: return kFilmHeight;
    default: return kFeederLength;
    }
}

// Choosing a source discards the previous scan area and selects the whole of the new one, even if
// the same source is chosen again. This keeps the edges within the new limits: on an A4 platen the
// right edge becomes 210 mm, on film 36 mm. A quantization of 0 means that SANE allows any value
// in the range.
void VirtualDevice::setSource(std::size_t index)
{
    sourceIndex = index;
    xRange = {0, SANE_FIX(areaWidth(source())), 0};
    yRange = {0, SANE_FIX(areaHeight(source())), 0};
    tlX = 0;
    tlY = 0;
    brX = xRange.max;
    brY = yRange.max;
}

// The pointer refers to the live entry, so a caller holding it sees later changes to ranges and
// flags. An index outside the list gives null.
const SANE_Option_Descriptor* VirtualDevice::descriptor(SANE_Int index) const
{
    if (index < 0 || index >= static_cast<SANE_Int>(options.size()))
        return nullptr;
    return &options[static_cast<std::size_t>(index)];
}

// Counts sheets, not pictures. In duplex two pictures share a sheet, so three pictures make two
// sheets; with other sources each picture counts as a sheet. Without pictures the configured sheet
// count applies.
int VirtualDevice::sheetsInFeeder() const
{
    if (controls.has("no-paper"))
        return 0;
    const bool duplex = source() == Source::FeederDuplex;
    const int images = static_cast<int>(feederImages.size());
    const int total = images > 0 ? (duplex ? (images + 1) / 2 : images) : config.feederSheets;
    // The total can fall below the number already taken: after three one-sided sheets, switching
    // to duplex turns three pictures into two sheets, and 2 - 3 is raised to 0.
    return std::max(0, total - nextSheet);
}

bool VirtualDevice::paperLoaded() const
{
    return config.feeder != DeviceConfig::Feeder::None && sheetsInFeeder() > 0;
}

// Serves both reading and setting. A null value, a group, an unknown index or an inactive option
// is refused, so the threshold cannot even be read outside Lineart.
SANE_Status VirtualDevice::control(SANE_Int index, SANE_Action action, void* value, SANE_Int* info)
{
    if (info)
        *info = 0;
    const SANE_Option_Descriptor* d = descriptor(index);
    if (!d || !value || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap))
        return SANE_STATUS_INVAL;
    auto* word = static_cast<SANE_Word*>(value);
    auto* text = static_cast<char*>(value);
    if (action == SANE_ACTION_GET_VALUE) {
        switch (index) {
        case kOptCount: *word = static_cast<SANE_Word>(options.size()); break;
        // strncpy writes all 32 bytes, filling the rest with zeros, so the caller's buffer must
        // have the full announced size.
        case kOptSource: std::strncpy(text, sourceNames[sourceIndex], kStringSize); break;
        case kOptMode: std::strncpy(text, modeNames[modeIndex], kStringSize); break;
        case kOptResolution: *word = resolution; break;
        case kOptPreview: *word = preview; break;
        case kOptTlX: *word = tlX; break;
        case kOptTlY: *word = tlY; break;
        case kOptBrX: *word = brX; break;
        case kOptBrY: *word = brY; break;
        case kOptSizeDetection: *word = sizeDetection; break;
        case kOptBrightness: *word = brightness; break;
        case kOptThreshold: *word = threshold; break;
        case kOptPageLoaded: *word = paperLoaded() ? SANE_TRUE : SANE_FALSE; break;
        case kOptCoverOpen: *word = controls.has("cover-open") ? SANE_TRUE : SANE_FALSE; break;
        case kOptFeederUpright: *word = config.uprightPages ? SANE_TRUE : SANE_FALSE; break;
        // Only buttons get here, as the fixed options that carry a value have cases above and
        // groups were refused earlier.
        default: {
            const std::size_t button = static_cast<std::size_t>(index - kOptFirstButton);
            *word = controls.takePress(config.buttons[button]) ? SANE_TRUE : SANE_FALSE;
            break;
        }
        }
        return SANE_STATUS_GOOD;
    }
    // Also turns away the option count and the sensors, so the switch below sees settable options
    // alone. Automatic setting is not supported.
    if (action != SANE_ACTION_SET_VALUE || !SANE_OPTION_IS_SETTABLE(d->cap))
        return SANE_STATUS_INVAL;
    // Rendering reads the settings row by row while the frame's dimensions are already fixed, so a
    // change in mid-scan would make the two disagree. Values can still be read during a scan.
    if (scanning)
        return SANE_STATUS_DEVICE_BUSY;
    switch (index) {
    case kOptSource:
    case kOptMode: {
        const std::vector<const char*>& names = index == kOptSource ? sourceNames : modeNames;
        // The list's null entry ends the loop; a name that matches none of the entries changes
        // nothing.
        for (std::size_t i = 0; names[i]; ++i) {
            if (std::strncmp(text, names[i], kStringSize) == 0) {
                if (index == kOptSource) {
                    setSource(i);
                } else {
                    modeIndex = i;
                    // The threshold has a meaning for Lineart alone. The changed flag reaches the
                    // frontend because the reply asks it to reload the options.
                    if (mode() == Mode::Lineart)
                        options[kOptThreshold].cap &= ~SANE_CAP_INACTIVE;
                    else
                        options[kOptThreshold].cap |= SANE_CAP_INACTIVE;
                }
                if (info)
                    *info = SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
                return SANE_STATUS_GOOD;
            }
        }
        return SANE_STATUS_INVAL;
    }
    case kOptResolution:
        // Resolutions must match a listed value exactly; unlike the ranges below, nothing is moved
        // to the nearest one.
        if (std::find(config.resolutions.begin(), config.resolutions.end(), *word) == config.resolutions.end())
            return SANE_STATUS_INVAL;
        resolution = *word;
        break;
    case kOptPreview:
        preview = *word ? SANE_TRUE : SANE_FALSE;
        break;
    case kOptSizeDetection:
        sizeDetection = *word ? SANE_TRUE : SANE_FALSE;
        break;
    default: {
        // Ranges: out-of-range values are clipped, which SANE reports as inexact.
        const SANE_Range* range = d->constraint.range;
        const SANE_Word clipped = std::clamp(*word, range->min, range->max);
        if (clipped != *word && info)
            *info |= SANE_INFO_INEXACT;
        // The settable options left for this branch are the four edges, brightness and threshold,
        // all of which have a range. The value used is written back to the caller: brightness 150
        // is stored and returned as 100. Edges are not compared with each other here;
        // frameParameters() copes with crossed ones.
        SANE_Word* target = index == kOptTlX ? &tlX
            : index == kOptTlY                ? &tlY
            : index == kOptBrX                ? &brX
            : index == kOptBrY                ? &brY
            : index == kOptBrightness         ? &brightness
                                              : &threshold;
        *target = clipped;
        *word = clipped;
        break;
    }
    }
    // Uses |= so that an inexact mark set above survives.
    if (info)
        *info |= SANE_INFO_RELOAD_PARAMS;
    return SANE_STATUS_GOOD;
}

// A preview uses the first configured resolution, whatever is selected. frameParameters() and
// renderRow() both ask here, which keeps the pixel count and the sampling step in agreement.
int VirtualDevice::effectiveDpi() const
{
    return preview ? config.resolutions.front() : resolution;
}

// Turns millimetres into pixels. A whole A4 platen at 150 dpi gives 210 / 25.4 * 150, rounded to
// 1240 pixels, and 1754 lines; a colour line then takes 3720 bytes. With `onSheet` the sheet's
// size must already be known, so start() calls it after choosing the page.
SANE_Parameters VirtualDevice::frameParameters(bool onSheet) const
{
    SANE_Parameters p {};
    const int dpi = effectiveDpi();
    double right = SANE_UNFIX(brX);
    double bottom = SANE_UNFIX(brY);
    if (onSheet) {
        right = std::min(right, sheetWidth);
        bottom = std::min(bottom, sheetHeight);
    }
    // Crossed edges, or an area that starts beyond the sheet, give a size of 0, which the next
    // lines raise to one pixel so that no frame is empty.
    const double width = std::max(0.0, right - SANE_UNFIX(tlX));
    const double height = std::max(0.0, bottom - SANE_UNFIX(tlY));
    p.pixels_per_line = std::max(1, static_cast<int>(std::lround(width / 25.4 * dpi)));
    p.lines = std::max(1, static_cast<int>(std::lround(height / 25.4 * dpi)));
    p.last_frame = SANE_TRUE;
    switch (mode()) {
    case Mode::Color:
        p.format = SANE_FRAME_RGB;
        p.depth = 8;
        p.bytes_per_line = p.pixels_per_line * 3;
        break;
    case Mode::Gray:
        p.format = SANE_FRAME_GRAY;
        p.depth = 8;
        p.bytes_per_line = p.pixels_per_line;
        break;
    case Mode::Lineart:
        p.format = SANE_FRAME_GRAY;
        p.depth = 1;
        // Eight pixels share a byte and a partial byte counts as whole: 10 pixels take 2 bytes.
        p.bytes_per_line = (p.pixels_per_line + 7) / 8;
        break;
    }
    return p;
}

SANE_Status VirtualDevice::parameters(SANE_Parameters* params) const
{
    // Before the start the whole scan area stands for a size yet to be found.
    *params = scanning ? frame : frameParameters(false);
    return SANE_STATUS_GOOD;
}

// Expects the sheet's size to be set to the default already. With size detection a picture may
// replace that size; if none comes back, the default stays for the generated page the caller uses
// instead.
std::unique_ptr<PageSource> VirtualDevice::pagePicture(const std::string& path)
{
    if (!sizeDetection)
        return PageSources::image(path, sheetWidth, sheetHeight);
    PageSources::SizedPage sized = PageSources::imageAtOwnSize(path, sheetWidth, sheetHeight);
    if (sized.page) {
        sheetWidth = sized.widthMM;
        sheetHeight = sized.heightMM;
    }
    // A member of a local object is not moved implicitly on return, and a unique_ptr cannot be
    // copied.
    return std::move(sized.page);
}

// `sheet` counts from 0. In duplex sheet 1 has its front at picture 2 and its back at picture 3;
// with just three pictures that back is generated and labelled "PAGE 2 BACK". A picture that
// yields no page is replaced in the same way.
std::unique_ptr<PageSource> VirtualDevice::feederPage(int sheet, bool back)
{
    const bool duplex = source() == Source::FeederDuplex;
    const std::size_t index = static_cast<std::size_t>(duplex ? 2 * sheet + (back ? 1 : 0) : sheet);
    if (index < feederImages.size()) {
        if (auto image = pagePicture(feederImages[index]))
            return image;
    }
    std::string label = "PAGE " + std::to_string(sheet + 1);
    if (duplex)
        label += back ? " BACK" : " FRONT";
    return PageSources::generated(GeneratedKind::Document, sheetWidth, sheetHeight, label);
}

SANE_Status VirtualDevice::start()
{
    // Clears the request as it reads it; otherwise the first read() of the new scan would end as
    // cancelled.
    if (cancelRequested.exchange(false)) {
        // A cancel ends the batch: a sheet half read leaves the feeder.
        backPending = false;
    }
    // Any early return below leaves the device without an active scan, so read() then reports the
    // end of data.
    scanning = false;
    if (controls.has("cover-open"))
        return SANE_STATUS_COVER_OPEN;
    // Set anew for each scan, because size detection may have changed it for the previous page.
    // Feeder sheets start from the platen's paper size too.
    sheetWidth = areaWidth(Source::Flatbed);
    sheetHeight = areaHeight(Source::Flatbed);
    switch (source()) {
    case Source::Flatbed:
        page = config.platenImage.empty() ? nullptr : pagePicture(config.platenImage);
        if (!page)
            page = PageSources::generated(GeneratedKind::Document, sheetWidth, sheetHeight, "PLATEN");
        break;
    case Source::Feeder:
    case Source::FeederDuplex:
        // The back belongs to a sheet that has already left the feeder, so it comes before the
        // checks for paper and jams. Otherwise the back of the last sheet would be lost, as
        // sheetsInFeeder() is 0 by then.
        if (backPending) {
            backPending = false;
            page = feederPage(currentSheet, true);
            break;
        }
        if (sheetsInFeeder() == 0)
            return SANE_STATUS_NO_DOCS;
        // Jam positions count from 1 while nextSheet counts from 0. The sheet is not taken, so a
        // new attempt meets the same one.
        if (controls.jamSheet() == nextSheet + 1)
            return SANE_STATUS_JAMMED;
        currentSheet = nextSheet++;
        backPending = source() == Source::FeederDuplex;
        page = feederPage(currentSheet, false);
        break;
    case Source::Film: {
        const int frames = filmImages.empty() ? config.filmFrames : static_cast<int>(filmImages.size());
        if (frames <= 0)
            return SANE_STATUS_NO_DOCS;
        // The strip advances when the scan starts, even if the frame is never read to its end.
        const int index = takeFilmFrame(config.name, frames);
        sheetWidth = kFilmWidth;
        sheetHeight = kFilmHeight;
        // Loads the picture directly rather than through pagePicture(), so size detection cannot
        // alter the holder's 36 x 24 mm.
        page = static_cast<std::size_t>(index) < filmImages.size()
            ? PageSources::image(filmImages[static_cast<std::size_t>(index)], sheetWidth, sheetHeight)
            : nullptr;
        if (!page)
            page = PageSources::generated(GeneratedKind::Film, sheetWidth, sheetHeight, "FILM " + std::to_string(index + 1));
        break;
    }
    }
    // The film holder's frame is fixed: there is no document's size to find.
    frame = frameParameters(sizeDetection && source() != Source::Film);
    // Devices that find the page's end themselves announce one length and
    // send another.
    linesSent = frame.lines;
    // `frame.lines` stays as announced and just the number of rows sent changes: of 300 lines, a
    // short page sends 200 and a long one 300 + 60 + 3 = 363.
    if (controls.has("short-page"))
        linesSent = std::max(1, frame.lines * 2 / 3);
    else if (controls.has("long-page"))
        linesSent = frame.lines + frame.lines / 5 + 3;
    // An empty buffer with offset 0 looks fully consumed, which makes the first read() render row
    // 0.
    row = 0;
    rowBytes.clear();
    rowOffset = 0;
    delivered = 0;
    scanning = true;
    return SANE_STATUS_GOOD;
}

// Fills rowBytes with the next row and advances `row`. Needs the page and frame prepared by
// start().
void VirtualDevice::renderRow()
{
    const int dpi = effectiveDpi();
    const double step = 25.4 / dpi;
    // Samples at pixel centres: at 254 dpi a pixel is 0.1 mm wide, so the first row lies 0.05 mm
    // below the top edge of the area.
    const double y = SANE_UNFIX(tlY) + (row + 0.5) * step;
    const double left = SANE_UNFIX(tlX);
    // Maps -100..100 to -255..255, dropping fractions: 50 adds 127 to each channel.
    const int offset = brightness * 255 / 100;
    // Zeroing matters for Lineart, which just sets the bits of black pixels; unused bits at the
    // line's end stay 0.
    rowBytes.assign(static_cast<std::size_t>(frame.bytes_per_line), 0);
    std::uint8_t rgb[3];
    for (int x = 0; x < frame.pixels_per_line; ++x) {
        const double xMM = left + (x + 0.5) * step;
        if (xMM < sheetWidth && y < sheetHeight) {
            page->sample(xMM, y, rgb);
        } else {
            rgb[0] = rgb[1] = rgb[2] = 255;   // the lid beyond the sheet
        }
        // Applies to the lid's white as well, and the clamp stops the sum from wrapping round in
        // eight bits.
        for (std::uint8_t& c : rgb)
            c = static_cast<std::uint8_t>(std::clamp(c + offset, 0, 255));
        switch (mode()) {
        case Mode::Color:
            std::memcpy(&rowBytes[static_cast<std::size_t>(x) * 3], rgb, 3);
            break;
        case Mode::Gray:
            rowBytes[static_cast<std::size_t>(x)] = luminance(rgb);
            break;
        // Values below the threshold become black, so a threshold of 0 gives an all-white page.
        // Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
        case Mode::Lineart:
            // SANE line art: 1 is black, the leftmost pixel in the high bit.
            if (luminance(rgb) < threshold)
                rowBytes[static_cast<std::size_t>(x / 8)] |= static_cast<SANE_Byte>(0x80 >> (x % 8));
            break;
        }
    }
    rowOffset = 0;
    ++row;
}

// Pieces need not match rows: with 100 bytes per line and room for 250, the call returns two and a
// half rows and the next one continues at offset 50.
SANE_Status VirtualDevice::read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length)
{
    *length = 0;
    // The flag is left set, so further reads also report the cancel until start() clears it.
    if (cancelRequested.load()) {
        scanning = false;
        return SANE_STATUS_CANCELLED;
    }
    if (!scanning)
        return SANE_STATUS_EOF;
    // Based on the announced lines, not on those sent, so the point of a simulated I/O error does
    // not move with a short or long page.
    const std::size_t total = static_cast<std::size_t>(frame.bytes_per_line) * static_cast<std::size_t>(frame.lines);
    while (*length < maxLength) {
        if (rowOffset == rowBytes.size()) {
            if (row == linesSent)
                break;
            // Checked between rows, once at least half of the announced bytes have been delivered.
            if (delivered >= total / 2 && controls.has("io-error")) {
                scanning = false;
                return SANE_STATUS_IO_ERROR;
            }
            renderRow();
        }
        const std::size_t count = std::min(rowBytes.size() - rowOffset, static_cast<std::size_t>(maxLength - *length));
        std::memcpy(data + *length, rowBytes.data() + rowOffset, count);
        rowOffset += count;
        delivered += count;
        *length += static_cast<SANE_Int>(count);
    }
    // Rows that end partway through a call are still returned as good data; the end is reported by
    // the following call, which also releases the page.
    if (*length == 0) {
        scanning = false;
        page.reset();
        return SANE_STATUS_EOF;
    }
    return SANE_STATUS_GOOD;
}

// Touches nothing but the atomic flag, since another thread may be inside read() using the page
// and the row buffer. A read() already past its check finishes its piece first.
void VirtualDevice::cancel()
{
    cancelRequested.store(true);
}
