#pragma once

// The settings a CPlatenry keeps across scans and callers, and how they
// become SANE options. Plain data, copied to the scan worker at each scan.

#include "MacTypes.h"

#include <QString>

#include <cstdint>

class SaneDevice;
class SizeCodeTable;

struct ScanSettings {
    QString deviceName;             // SANE device name
    int scanType = 0;               // ScanType
    int manuscriptType = 0;         // recorded
    int sizeCode = -1;              // -1: none set, the device's own area
    bool hasCustomRect = false;     // custom area in millimetres (size code 24)
    float customLeft = 0;
    float customTop = 0;
    float customRight = 0;
    float customBottom = 0;
    int resolution = -1;            // -1: the device's default
    double deviceDefaultResolution = 0;   // the device's resolution when it was opened
    int colorMode = 0;              // 0 colour, 1 grey, 2 black and white
    bool brightnessSet = false;
    int brightness = 0;
    bool thresholdSet = false;
    int threshold = 0;
    std::uint8_t moire = 0;         // option bytes, whole
    std::uint8_t outline = 0;
    std::uint8_t preview = 0;
    std::uint8_t cubs = 0;
    std::uint8_t autoImageProcess = 0;
    int removeBackground = 0;
    int calibration = 0;
    int jpegQuality = 0;            // high-speed quality code; 0 none
    int documentType = 0;
    int customGamma = 0;
    int pluv = 0;
    int adfRejection = -1;
    std::uint8_t duplex = 0;
    int orientation = 0;            // quarter turns of every page, for pages delivered as fed
    int rotateRearImage = 0;        // further quarter turns of back sides, likewise
    int autoMode = 0;
    int pullPush = 0;
    int deviceMode = 0;
    QString baseName = QStringLiteral("IMG");
    QString folder;
};

// Where the pages of a scan come from, as the device was set up.
struct ScanSource {
    bool feeder = false;            // sheets until the feeder is empty
    bool duplex = false;            // front and back of each sheet
    bool film = false;              // transmitted light
    bool upright = false;           // feeder pages arrive upright: the device says it turns them itself
    int scanType = 0;               // the ScanType actually used
};

namespace ScanOptions {

// The scan area in millimetres for the size settings, or false for the
// whole area of the source.
bool areaFor(const ScanSettings& settings, const SizeCodeTable& sizes, double* left, double* top, double* right,
             double* bottom);

// Sets source, mode, resolution, area, brightness and threshold where the
// device offers them, and says where the pages will come from.
ScanSource apply(SaneDevice& device, const ScanSettings& settings, const SizeCodeTable& sizes);

// Where the pages come from with the device's options as they stand (after
// the driver dialog set them).
ScanSource current(SaneDevice& device);

// The "source" value for a ScanType on this device; empty when it has none.
QString sourceFor(const SaneDevice& device, int scanType, bool duplex);

} // namespace ScanOptions
