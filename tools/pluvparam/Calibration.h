#pragma once

// Chooses the recognition's log floor and thresholds T1..T5 on labelled
// pictures: each picture is measured as grey and as colour, described as the
// index's scene detection describes it, at every candidate log floor; the
// floor whose thresholds judge the most pictures right wins, ties going to
// the widest gap between documents and photographs.

#include "ParamDescription.h"
#include "PluvMeasure.h"
#include "PluvSamples.h"

#include <QString>

#include <functional>
#include <vector>

namespace PluvCalibration {

struct Measured {
    QString name;
    PluvSamples::Kind kind;
    bool grey;
    PluvMeasures measures;
};

struct Choice {
    std::int32_t logFloor = 0;                 // numerators over kDivisor
    std::array<std::int32_t, 5> thresholds {};
    int errors = 0;
    double gap = 0;
    std::vector<Measured> measured;            // at the chosen floor
};

inline constexpr std::int32_t kDivisor = 10000;

std::vector<Measured> measureAll(const std::vector<PluvSamples::Labelled>& pictures, double logFloor);
Choice choose(const std::vector<PluvSamples::Labelled>& pictures);

// The shipped record: the choice for device 0x1080 over 25..19200 dpi, with
// configuration codes 0x33 and the tone-curve settings of the gamma path.
PluvParam::Record shippedRecord(const Choice& choice);

// Whether a returned type counts as the picture's kind, as the index reads
// it: 0x1xxx and 0x2xxx are documents, everything else a photograph.
bool judgedAs(std::uint16_t type, PluvSamples::Kind kind);

} // namespace PluvCalibration
