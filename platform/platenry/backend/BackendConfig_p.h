#pragma once

// tessaro.conf: the virtual devices, one block each.
//
//   device mfp-a4                  # SANE name tessaro:mfp-a4
//     model "Virtual MFP A4"
//     platen A4                    # A4 (210 x 297 mm) or Letter (215.9 x 279.4 mm)
//     feeder duplex                # none, simplex or duplex
//     film yes                     # film adapter present
//     upright-pages yes            # says that its feeder pages arrive upright
//     resolutions 75 150 200 300 600
//     buttons scan copy email pdf file photo print
//     platen-image pages/platen.png
//     feeder-stack pages/feeder    # page images, taken in name order
//     feeder-sheets 3              # sheets generated when there is no stack
//     film-stack pages/film
//
// Relative paths are taken from the file's folder. The environment variable
// TESSARO_FEEDER_STACK names a stack folder for every device. The file is
// found in the first folder of SANE_CONFIG_DIR that has one (else
// /etc/sane.d).
//
// Damaged input: a line that cannot be read is skipped with a message on
// stderr; a device needs a valid name, other values keep their defaults.

#include <string>
#include <vector>

struct DeviceConfig {
    enum class Paper { A4, Letter };
    enum class Feeder { None, Simplex, Duplex };

    std::string name;                 // [a-z0-9-], at most 64 characters
    std::string model = "Virtual MFP";
    Paper platen = Paper::A4;
    Feeder feeder = Feeder::None;
    bool film = false;
    // The device says, through its "feeder-pages-upright" option, that it
    // turns sheets fed sideways and the back sides of two-sided sheets
    // itself. Without it the pages count as delivered the way they were fed.
    bool uprightPages = false;
    std::vector<int> resolutions {75, 150, 300, 600};
    std::vector<std::string> buttons;
    std::string platenImage;          // absolute paths, empty when none
    std::string feederStack;
    std::string filmStack;
    int feederSheets = 3;
    int filmFrames = 6;
};

namespace BackendConfig {

std::vector<DeviceConfig> parse(const std::string& text, const std::string& folder);
// The devices of the first tessaro.conf on the configuration path.
std::vector<DeviceConfig> load();

} // namespace BackendConfig
