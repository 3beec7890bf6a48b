/*
 * Searches for the log floor and the five thresholds that best separate labelled documents from
 * photographs, and turns the winner into a parameter record. Each picture is copied once, then the
 * copies are measured again at every candidate floor. For each floor, thresholdsFor() places a cut
 * between the two kinds, derives the other thresholds from it and counts the misjudged pictures.
 * choose() keeps the best candidate, and shippedRecord() needs that choice complete, since it
 * copies the numerators unchanged.
 */
#include "Calibration.h"

#include "ProductCopy.h"

#include <algorithm>
#include <cmath>

namespace PluvCalibration {

namespace {

// Without any colours the result stays at minus infinity, which thresholdsFor() filters out before
// it looks for a cut.
double largest(const PluvMeasures& m)
{
    double value = -INFINITY;
    for (int c = 0; c < m.colors; ++c)
        value = std::max({value, m.kx[c], m.ky[c]});
    return value;
}

// Errors are counted with these floats and not with the doubles of the search, so the rounding to
// numerators is part of what gets judged.
PluvThresholds asLoaded(const std::array<std::int32_t, 5>& numerators)
{
    PluvThresholds t {};
    for (int j = 0; j < 5; ++j)
        t.t[j] = static_cast<float>(numerators[j]) / static_cast<float>(kDivisor);
    return t;
}

// Rounds to the nearest numerator: 1.23456 times 10000 is 12345.6 and becomes 12346.
std::int32_t numerator(double value)
{
    return static_cast<std::int32_t>(std::lround(value * kDivisor));
}

int countErrors(const std::vector<Measured>& measured, const PluvThresholds& thresholds)
{
    int errors = 0;
    for (const Measured& m : measured)
        errors += judgedAs(PluvDecide(m.measures, thresholds), m.kind) ? 0 : 1;
    return errors;
}

// Thresholds for one floor: T2 splits the pictures' largest measures where
// the fewest fall on the wrong side, in the middle of the widest such gap.
Choice thresholdsFor(std::vector<Measured> measured, std::int32_t floorNumerator)
{
    struct Point {
        double value;
        bool document;
    };
    std::vector<Point> points;
    for (const Measured& m : measured) {
        const double value = largest(m.measures);
        // A measure that is not finite has no place in the search for the cut, but its picture
        // still counts in countErrors() below.
        if (std::isfinite(value))
            points.push_back({value, m.kind == PluvSamples::Kind::Document});
    }
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.value < b.value; });
    const int documents = static_cast<int>(std::count_if(points.begin(), points.end(), [](const Point& p) { return p.document; }));

    // Sweeps the cut upwards through the sorted values; documents below it and photographs above
    // it are errors. With photographs at 1.0 and 1.2 and documents at 2.0 and 2.4, the three gaps
    // give 1, 0 and 1 errors, so the cut is 1.2 + 0.8 / 2 = 1.6. Without two different values,
    // bestGap stays -1 and cut 0.
    int bestErrors = INT32_MAX;
    double bestGap = -1, cut = 0;
    int documentsBelow = 0, photosBelow = 0;
    const int photos = static_cast<int>(points.size()) - documents;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        (points[i].document ? documentsBelow : photosBelow) += 1;
        const double gap = points[i + 1].value - points[i].value;
        // Equal values cannot be split. The point is already counted by now, so the next real gap
        // sees the right totals.
        if (gap <= 0)
            continue;
        const int errors = documentsBelow + (photos - photosBelow);
        if (errors < bestErrors || (errors == bestErrors && gap > bestGap)) {
            bestErrors = errors;
            bestGap = gap;
            cut = points[i].value + gap / 2;
        }
    }

    std::vector<double> documentLeast, photoLargest;
    for (const Measured& m : measured) {
        if (m.kind == PluvSamples::Kind::Document) {
            double least = INFINITY;
            for (int c = 0; c < m.measures.colors; ++c)
                least = std::min({least, m.measures.kx[c], m.measures.ky[c]});
            documentLeast.push_back(least);
        } else {
            photoLargest.push_back(largest(m.measures));
        }
    }
    // Takes its own copy to sort. For an even count it returns the upper middle value, and 0 for
    // an empty list.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // T1 halfway up to the typical document's least measure, T3 = T4 just
    // under T2, T5 halfway down to the typical photograph.
    const double step = std::max(bestGap / 4, 2.0 / kDivisor);
    // Going on from a cut of 1.6 and a gap of 0.8, step is 0.2. With a document median of 2.2 and
    // a photograph median of 1.2, T1 is 1.9, T3 is 1.5 and T5 is 1.3. Since step is at least two
    // numerators, T2 and T3 lie at least one numerator apart before rounding.
    const double t2 = cut;
    const double t1 = std::max(t2 + step, (t2 + median(documentLeast)) / 2);
    const double t3 = t2 - step / 2;
    const double t5 = std::min(t3 - step, (t3 + median(photoLargest)) / 2);

    Choice choice;
    choice.logFloor = floorNumerator;
    choice.thresholds = {numerator(t1), numerator(t2), numerator(t3), numerator(t3), numerator(t5)};
    choice.gap = bestGap;
    // Has to come before measured is moved into the choice.
    choice.errors = countErrors(measured, asLoaded(choice.thresholds));
    choice.measured = std::move(measured);
    return choice;
}

} // namespace

bool judgedAs(std::uint16_t type, PluvSamples::Kind kind)
{
    const bool document = (type & 0xF000) == 0x1000 || (type & 0xF000) == 0x2000;
    return document == (kind == PluvSamples::Kind::Document);
}

namespace {

// Points into the caller's list, which must therefore outlive the copies.
struct Copied {
    const PluvSamples::Labelled* picture;
    PluvSamples::Described copy;
};

std::vector<Copied> copiesOf(const std::vector<PluvSamples::Labelled>& pictures)
{
    std::vector<Copied> out;
    for (const PluvSamples::Labelled& picture : pictures)
        out.push_back({&picture, PluvProductCopy::copyOf(picture.image, picture.dpi)});
    return out;
}

// Pictures without a copy, or whose measuring returns non-zero, are left out, so they count
// neither as right nor as errors.
std::vector<Measured> measureCopies(const std::vector<Copied>& copies, double logFloor)
{
    std::vector<Measured> out;
    for (const Copied& c : copies) {
        Measured m {c.picture->name, c.picture->kind, false, {}};
        if (!c.copy.pixels.isNull() && PluvMeasureImage(c.copy.info, c.copy.pixels.constBits(), logFloor, &m.measures) == 0)
            out.push_back(m);
    }
    return out;
}

} // namespace

std::vector<Measured> measureAll(const std::vector<PluvSamples::Labelled>& pictures, double logFloor)
{
    return measureCopies(copiesOf(pictures), logFloor);
}

Choice choose(const std::vector<PluvSamples::Labelled>& pictures)
{
    Choice best;
    best.errors = INT32_MAX;
    const std::vector<Copied> copies = copiesOf(pictures);
    // Log floors 1.0 .. 5.0 in quarters.
    for (int quarter = 4; quarter <= 20; ++quarter) {
        // Quarter 5 gives 12500, a floor of 1.25. It is passed through float just as asLoaded()
        // does with the thresholds.
        const std::int32_t floorNumerator = quarter * kDivisor / 4;
        const double floor = static_cast<float>(static_cast<double>(floorNumerator) / kDivisor);
        Choice choice = thresholdsFor(measureCopies(copies, floor), floorNumerator);
        if (choice.errors < best.errors || (choice.errors == best.errors && choice.gap > best.gap))
            best = std::move(choice);
    }
    return best;
}

PluvParam::Record shippedRecord(const Choice& choice)
{
    PluvParam::Record r;
    r.size = 1024;
    r.format = 3;
    // The short form's ratios hold the same values; the long form's table
    // is what selection uses.
    r.ratios[0] = {choice.logFloor, kDivisor};
    for (int j = 0; j < 5; ++j)
        r.ratios[std::size_t(j) + 1] = {choice.thresholds[std::size_t(j)], kDivisor};
    // Gamma path: 16-bit fractions of the pixel count.
    r.ratios[6] = {1, 65536};
    r.ratios[7] = {1, 65536};
    r.configCodes = {0x33, 0x33, 0x33, 0x33};
    r.algorithm = {0, 0, 1, 1};
    r.gammaRatio = {1, 65536};
    // Document curve: exponent 50 %, contrast 100, highlight and shadow
    // clipping 0.5 % each; the photograph analysis likewise.
    r.gammaWords = {{0x068, 50}, {0x06C, 100}, {0x070, 328}, {0x074, 328},
        {0x078, 50}, {0x07C, 50}, {0x080, 328}, {0x084, 328}};
    // Must match the divisor behind the numerators of the choice, as a Record starts out with
    // 1000.
    r.divisor = kDivisor;
    r.logFloor = choice.logFloor;
    r.ranges = {{25, 19200, choice.thresholds}};
    return r;
}

} // namespace PluvCalibration
