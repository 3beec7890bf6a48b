#pragma once

// The text form of recognition records that `pluvparam build` reads and
// `pluvparam calibrate` prints: one `device` line per record, then its
// values, one per line; `#` starts a comment.
//
//   device 0x1080
//   ratio 0 25 10          # index numerator denominator
//   config 0x33 0x33 0x33 0x33
//   algorithm 0 0 1 1
//   gamma-ratio 1 8
//   word 0x68 50           # record offset, value
//   divisor 10000
//   log-floor 25000
//   range 25 19200 -1000 -8000 -9000 -9000 -20000
//
// Damaged input: an unknown key, a missing or non-numeric value or a value
// before the first device line refuses the whole description with the line
// number.

#include "ParamBuilder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace PluvParam {

using DeviceRecord = std::pair<std::uint16_t, Record>;

bool parseDescription(const std::string& text, std::vector<DeviceRecord>* records, std::string* error);
std::string describe(const std::vector<DeviceRecord>& records);

// One recognition block with a 1024-byte record per device.
Bytes recognitionData(const std::vector<DeviceRecord>& records);

} // namespace PluvParam
