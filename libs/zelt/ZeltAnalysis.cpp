/*
 * Turns a picture's histograms into the settings of a colour correction. HistogramAnalysis drives
 * the work: GetImageCharacteristics measures the bins into a PZPARAMETERS, ZeltJudgement reads
 * those measures and the hues of highlight and shadow to clear switches, and the switches left on
 * decide the points written to the PZCOLORCTRL. GetConversionMatrix then turns such a control into
 * a 3 x 3 matrix. Mean V and U travel between the steps multiplied by 1024 and must be scaled back
 * before they meet plain chroma limits.
 */
#include "ZeltConversion_p.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Histogram analysis: black and white points, the casts of shadows and
// highlights, and the judgement whether a cast is real or the scene's own.
namespace {

// Lies below the degrees 0 to 359, so a test with only an upper limit, such as Hh <= 145, would
// accept it; hasH guards such tests.
constexpr std::int16_t kNone = -100;

bool inRange(std::int16_t hue, int low, int high)
{
    return hue != kNone && hue >= low && hue <= high;
}

// Mean V and U of a bin times 1024; 0 for a bin of fewer than 10 pixels.
void meanOf(const PZHSTCOLORDIFF& bin, std::int64_t& v, std::int64_t& u)
{
    if (bin.pixels < 10) {
        v = u = 0;
        return;
    }
    v = bin.sumV * 1024 / std::int64_t(bin.pixels);
    u = bin.sumU * 1024 / std::int64_t(bin.pixels);
}

} // namespace

// Fills in the fields of whichever histogram is given; those of a null one stay as the caller set
// them. hueBins must hold 360 entries, one per degree. The limit of 65536 bins keeps the last
// index, 65535, within the 16-bit levels.
long GetImageCharacteristics(std::uint8_t darkPhoto, std::uint64_t bins, const PZHSTCOLORDIFF* colourBins,
                             const PZHSTHUECHROMA* hueBins, PZPARAMETERS* result)
{
    if (bins > 65536 || !result)
        return kPZBadArgument;
    if (colourBins && bins > 0) {
        std::vector<std::int16_t> hues;
        try {
            hues.resize(bins);
        } catch (...) {
            // A failed allocation is the call's out-of-memory answer.
            return kPZNoMemory;
        }
        std::uint64_t total = 0, empty = 0;
        for (std::uint64_t n = 0; n < bins; ++n) {
            total += colourBins[n].shortRuns;
            if (colourBins[n].shortRuns == 0)
                ++empty;
            hues[n] = colourBins[n].pixels >= 10 ? GetHue(colourBins[n].sumV, colourBins[n].sumU) : kNone;
        }
        result->shortRunTotal = total;
        result->emptyBins = empty;
        // Half a percent of the short runs is passed over at either end, so a few stray ones do
        // not set the levels: a total of 10000 gives 50, and the shadow is the first bin where the
        // running sum reaches 50. Below a total of 200 the threshold is 0 and the outermost bins
        // are taken.
        const std::uint64_t threshold = 5 * total / 1000;
        std::uint64_t shadow = bins, sum = 0;
        for (std::uint64_t n = 0; n < bins; ++n) {
            sum += colourBins[n].shortRuns;
            if (sum >= threshold) {
                shadow = n;
                break;
            }
        }
        std::uint64_t highlight = 0;
        sum = 0;
        for (std::uint64_t n = bins; n-- > 0;) {
            sum += colourBins[n].shortRuns;
            if (sum >= threshold) {
                highlight = n;
                break;
            }
        }
        result->highlightLevel = std::uint16_t(highlight);
        result->shadowLevel = std::uint16_t(shadow);
        // With 256 bins the highlight reference is at least 92 and the shadow reference at most
        // 96. A dark photo with its highlight under 70 gets bin 250 instead, a fixed number that
        // does not scale with bins.
        std::uint64_t highlightReference = std::max<std::uint64_t>(highlight, 92 * bins / 256);
        if (darkPhoto && highlight < 70)
            highlightReference = 250;
        const std::uint64_t shadowReference = std::min<std::uint64_t>(shadow, 96 * bins / 256);
        result->highlightReference = std::uint16_t(highlightReference);
        result->shadowReference = std::uint16_t(shadowReference);
        // The fixed 250 can lie past the end of a short histogram, so the index is checked before
        // the bin is read; the cast then counts as zero.
        if (highlightReference < bins)
            meanOf(colourBins[highlightReference], result->highlightV, result->highlightU);
        else
            result->highlightV = result->highlightU = 0;
        if (shadowReference < bins)
            meanOf(colourBins[shadowReference], result->shadowV, result->shadowU);
        else
            result->shadowV = result->shadowU = 0;
        // Each bin with a hue counts once, however many pixels it has: hues 20 and 40 give mean 30
        // and variance 100.
        std::int64_t hueSum = 0, hueCount = 0;
        for (const std::int16_t h : hues)
            if (h != kNone)
                hueSum += h, ++hueCount;
        std::uint64_t variance = 0;
        if (hueCount) {
            const std::int64_t mean = hueSum / hueCount;
            std::int64_t squares = 0;
            for (const std::int16_t h : hues)
                if (h != kNone)
                    squares += (h - mean) * (h - mean);
            variance = std::uint64_t(squares / hueCount);
        }
        result->binHueVariance = variance;
    }
    if (hueBins) {
        // Here a degree weighs by its chromatic count: 3 at degree 10 and 1 at degree 50 give mean
        // 20 and variance (3 * 100 + 900) / 4 = 300.
        std::uint64_t chromaSum = 0, samples = 0, chromatic = 0, weighted = 0;
        for (int h = 0; h < 360; ++h) {
            chromaSum += hueBins[h].chromaSum;
            samples += hueBins[h].samples;
            chromatic += hueBins[h].chromatic;
            weighted += std::uint64_t(h) * hueBins[h].chromatic;
        }
        result->meanChroma = samples ? chromaSum / samples : 0;
        std::uint64_t variance = 0;
        if (chromatic) {
            const std::int64_t mean = std::int64_t(weighted / chromatic);
            std::uint64_t squares = 0;
            for (int h = 0; h < 360; ++h)
                squares += std::uint64_t((h - mean) * (h - mean)) * hueBins[h].chromatic;
            variance = squares / chromatic;
        }
        result->chromaticHueVariance = variance;
    }
    return kPZNoErr;
}

// Raises a highlight level towards white. Adding 224 modulo 256 takes off 32: level 0 gives 243 -
// 32 = 211, level 200 gives 238 and level 244 gives 244, so the curve meets the unchanged levels
// above it without a jump.
std::uint8_t Get_dstHL(std::uint8_t level)
{
    if (level > 244)
        return level;
    return std::uint8_t((((level * 140 + 249264) >> 10) + 224) % 256);
}

namespace {

// What the judgement's rules read, measured from the analysis's results:
// chroma of highlight and shadow, their distance, mean chroma, the hue
// variances, the two hues and the neutral point's place. The rules run in
// order and the first that decides gives the outcome.
struct JudgementMeasures {
    // kOpen means undecided. kKeep leaves the switches alone, kNoBalance clears the balance, and
    // kNeither clears both level and balance.
    enum { kOpen, kNeither = 5000, kKeep = 5001, kNoBalance = 5003 };

    std::int64_t CH, CS, Dm, MC, VB, VC;
    std::int16_t Hh, Hs;
    bool hasH;
    std::int64_t dH;
    bool hasDH;
    std::int64_t R, Xr;
    int h;

    int firstRules() const; // rules 1 to 9
    int laterRules() const; // rules 10 to 18
};

// Returns kOpen when none of its rules decides. Since the first decision stands, changing the
// order of the rules changes the outcome wherever two of them match.
int JudgementMeasures::firstRules() const
{
    int outcome = kOpen;
    const auto decide = [&](int o) {
        if (outcome == kOpen)
            outcome = o;
    };
    // 1
    if (MC >= 55 && Dm >= 80)
        decide(kNeither);
    else if (MC >= 70 && Dm >= 20)
        decide(kNeither);
    // 2
    if (outcome == kOpen && CS >= 50)
        decide(kNeither);
    // 3
    if (outcome == kOpen && inRange(Hh, 80, 130)) {
        // A highlight chroma below 20 decides nothing here, so a faint cast of this hue goes on to
        // the next rules.
        if (CH >= 80)
            decide(kNeither);
        else if (CH >= 20)
            decide(kNoBalance);
    }
    // 4
    if (outcome == kOpen && inRange(Hs, 90, 165)) {
        // The empty branch matters: a shadow chroma below 8 skips the remaining tests of this rule
        // and leaves the case open.
        if (CS >= 30)
            decide(kNeither);
        else if (CS < 8) {
        } else if (CH >= 20 && inRange(Hh, 130, 165))
            decide(kNoBalance);
        else if (Dm >= 50)
            decide(kNeither);
        else if (CH <= 10 && hasH && Hh <= 145)
            decide(kNeither);
        else if (Dm >= 30 && hasDH && dH >= 100 && MC >= 20)
            decide(kNeither);
    }
    // 5
    if (outcome == kOpen && inRange(Hh, 130, 165)) {
        // Chroma from 50 up with MC above 50 stays open only while the shadow chroma is 1 to 19.
        if (CH < 50) {
            if (CH >= 20 && Dm >= 20)
                decide(kNoBalance);
        } else if (MC <= 50)
            decide(kNeither);
        else if (CS == 0 || CS >= 20)
            decide(kNeither);
    }
    // 6
    if (outcome == kOpen && inRange(Hs, 300, 359) && CS >= 20 && MC < 30)
        decide(kNeither);
    // 7
    if (outcome == kOpen) {
        // A highlight hue of 300 to 340 that fails both inner tests does not reach the faint-cast
        // test, which serves the other hues up to 100.
        if (inRange(Hh, 300, 340)) {
            if (CH >= 30 && Hs == kNone)
                decide(kNoBalance);
            else if (CH >= 10 && hasDH && dH > 100)
                decide(kNoBalance);
        } else if (hasH && Hh <= 100 && CH + CS < 13)
            decide(kNeither);
    }
    // 8
    if (outcome == kOpen && CH == 0 && CS == 0)
        decide(kNeither);
    // 9
    if (outcome == kOpen) {
        // The limits on VC loosen step by step while those on VB come in: VC 45 with VB 60 loses
        // only the balance, and VC 45 with VB 90 stays open.
        if (VC < 26)
            decide(kNeither);
        else if (VC < 41 && Dm >= 40)
            decide(kNeither);
        else if (VC < 51 && VB < 51)
            decide(kNeither);
        else if (VC < 51 && VB < 81)
            decide(kNoBalance);
        else if (VB < 11)
            decide(kNeither);
    }
    return outcome;
}

// Relies on firstRules having left the case open, so the shadow chroma is below 50 and at least
// one of the two chromas is above 0. Rule 18 decides whatever remains, so kOpen does not come back
// from here.
int JudgementMeasures::laterRules() const
{
    int outcome = kOpen;
    const auto decide = [&](int o) {
        if (outcome == kOpen)
            outcome = o;
    };
    // 10
    if (outcome == kOpen) {
        // R above 8191 means a shadow chroma at least 8 times the highlight's, for example 40
        // against 5, which gives 8192. R is 0 for a highlight without chroma, so this rule passes
        // it by.
        if (R > 8191)
            decide(Dm >= 35 ? kNeither : kNoBalance);
        else if (R > 3071 && Dm >= 30 && VC <= 1000)
            decide(kNeither);
        else if (R > 2559 && Dm >= 15 && VC <= 700 && MC >= 40)
            decide(kNeither);
    }
    // 11
    if (outcome == kOpen && VC >= 250 && VC <= 5000 && Dm >= 70) {
        // A missing hue counts as -100 and so falls under 201. Hues from 201 up with VB under 500
        // stay open.
        if (h < 201)
            decide(kNeither);
        else if (VB >= 500)
            decide(kNoBalance);
    }
    // 12
    if (outcome == kOpen && VB >= 300 && VC >= 1000 && CH >= 40)
        decide(CS == 0 ? kNeither : kKeep);
    // 13
    if (outcome == kOpen && MC >= 58 && h <= 300 && CH >= 25)
        decide(kNeither);
    // 14
    if (outcome == kOpen && h >= 300 && CH >= 20 && MC < 26 && Xr < -29)
        decide(kKeep);
    // 15
    if (outcome == kOpen && CH >= 18 && CS == 0) {
        if (VC <= 200 || (VC >= 7000 && VB >= 7000))
            decide(kNeither);
        else if (h <= 300)
            decide(kNoBalance);
    }
    // 16
    if (outcome == kOpen && h <= 300 && Xr >= 500 && VC <= 400)
        decide(kNeither);
    // 17
    if (outcome == kOpen && h >= 300) {
        if (VC <= 100 && CH >= 25)
            decide(kNeither);
        else if (VB >= 700 && CH >= 10) {
            if (Xr >= 400)
                decide(kNeither);
            else if (MC < 21 && VB <= 1500)
                decide(kNeither);
        }
    }
    // 18
    if (outcome == kOpen) {
        // Reaching any one of the three limits keeps the correction; Xr -200, h 100 and VB 150
        // miss them all and lose the balance.
        if (CH == 0 && CS >= 10)
            decide(kNoBalance);
        else
            decide(Xr >= -149 || h >= 171 || VB >= 231 ? kKeep : kNoBalance);
    }
    return outcome;
}

} // namespace

// Only clears switches in p and sets none. The means, variances and reference levels must already
// be in p, and hues must belong to the same means.
long ZeltJudgement(PZPARAMETERS* p, const PZHUEPARAMS* hues)
{
    if (!p || !hues)
        return kPZBadArgument;
    const double hV = p->highlightV / 1024.0, hU = p->highlightU / 1024.0;
    const double sV = p->shadowV / 1024.0, sU = p->shadowU / 1024.0;
    // The cast cuts off fractions, so a chroma of 0.9 is 0 for the rules that test for none.
    const std::int64_t CH = std::int64_t(std::sqrt(hV * hV + hU * hU));
    const std::int64_t CS = std::int64_t(std::sqrt(sV * sV + sU * sU));
    const double dV = hV - sV, dU = hU - sU;
    const std::int64_t Dm = std::int64_t(std::sqrt(dV * dV + dU * dU));
    const std::int64_t MC = std::int64_t(p->meanChroma);
    const std::int64_t VB = std::int64_t(p->binHueVariance);
    const std::int64_t VC = std::int64_t(p->chromaticHueVariance);
    const std::int16_t Hh = hues->highlight, Hs = hues->shadow;
    const bool hasH = Hh != kNone;
    std::int64_t dH = -1; // none
    if (Hh != kNone && Hs != kNone) {
        // Takes the short way round the hue circle: 350 and 20 are 330 apart, which becomes 30.
        dH = std::abs(Hh - Hs);
        if (dH > 180)
            dH = 360 - dH;
    }
    const bool hasDH = dH >= 0;
    const std::int64_t R = CH ? CS * 1024 / CH : 0;
    // X is the level where the straight line from the shadow's cast to the highlight's comes
    // closest to neutral. With references 20 and 220, V at 0 and U going from 4 to -4, that is
    // halfway, 120. The line runs on past both ends, so X can be negative or far above the levels.
    // Equal U values would divide by zero, hence the second form with V.
    const double span = double(p->highlightReference) - double(p->shadowReference);
    double X;
    if (dU != 0)
        X = p->shadowReference + ((((sU * dV - sV * dU) * dV) / (dV * dV + dU * dU) - sU) * span) / dU;
    else if (dV != 0)
        X = p->shadowReference - sV * span / dV;
    else
        X = 0;
    // Halves round away from zero on both sides: 29.5 becomes 30 and -29.5 becomes -30.
    const std::int64_t Xr = std::int64_t(X < 0 ? -std::floor(-X + 0.5) : std::floor(X + 0.5));
    const int h = Hh; // none counts as -100 against a single bound

    const JudgementMeasures measures {CH, CS, Dm, MC, VB, VC, Hh, Hs, hasH, dH, hasDH, R, Xr, h};
    int outcome = measures.firstRules();
    if (outcome == JudgementMeasures::kOpen)
        outcome = measures.laterRules();
    if (outcome == JudgementMeasures::kNeither)
        p->switches &= std::uint16_t(~(Zelt::kLevel | Zelt::kBalance));
    else if (outcome == JudgementMeasures::kNoBalance)
        p->switches &= std::uint16_t(~Zelt::kBalance);
    return kPZNoErr;
}

// Leaves the reduced switches in work->switches, so a correction cleared here is also off for
// later readers of work. When measuring fails, its code is returned before control, huesOut or the
// switches are touched.
long HistogramAnalysis(PZWORK* work, PZCOLORCTRL* control, PZHUEPARAMS* huesOut)
{
    if (!work || !control)
        return kPZBadArgument;
    // Must start at zero, because the analysis skips the fields of a null histogram; a
    // shortRunTotal of 0 then turns the corrections off below.
    PZPARAMETERS p {};
    const auto* colourBins = static_cast<const PZHSTCOLORDIFF*>(MyLockPH(&work->colourBins));
    const auto* hueBins = static_cast<const PZHSTHUECHROMA*>(MyLockPH(&work->hueBins));
    const long measured = GetImageCharacteristics(1, work->histogramBins, colourBins, hueBins, &p);
    if (measured != 0)
        return measured;
    std::uint16_t switches = work->switches;
    PZHUEPARAMS hues {kNone, kNone, kNone};
    const std::uint16_t corrections = Zelt::kLevel | Zelt::kBalance | Zelt::kTone;
    // With 400 short runs or fewer the measures are not used and the hues stay kNone; the
    // saturation switch is left as it was.
    if (p.shortRunTotal <= 400) {
        switches &= std::uint16_t(~corrections);
    } else {
        hues.difference = GetHue(p.highlightV - p.shadowV, p.highlightU - p.shadowU);
        hues.highlight = GetHue(p.highlightV, p.highlightU);
        hues.shadow = GetHue(p.shadowV, p.shadowU);
        p.switches = switches;
        if (ZeltJudgement(&p, &hues) == 0)
            switches = p.switches;
        else
            switches &= std::uint16_t(~corrections);
    }
    *control = PZCOLORCTRL {};
    // Equal source and target points with zero Cb and Cr make GetConversionMatrix produce the
    // identity times 1024.
    if (!(switches & (Zelt::kLevel | Zelt::kBalance))) {
        control->sourceHighlight = control->targetHighlight = 255;
        control->sourceShadow = control->targetShadow = 0;
    } else {
        control->sourceHighlight = p.highlightReference;
        control->sourceShadow = p.shadowReference;
        if (switches & Zelt::kBalance) {
            // The shift by 20 removes two factors of 1024, that of the mean and that of the
            // multiplier: a mean U of 10 is stored as 10240 and gives 5. The target Cb and Cr stay
            // 0, so the measured casts are drawn to neutral.
            control->highlightCb = (p.highlightU * 578) >> 20;
            control->highlightCr = (p.highlightV * 730) >> 20;
            control->shadowCb = (p.shadowU * 578) >> 20;
            control->shadowCr = (p.shadowV * 730) >> 20;
        }
        if (switches & Zelt::kLevel) {
            control->targetHighlight = Get_dstHL(std::uint8_t(p.highlightReference));
            control->targetShadow = 10;
        } else {
            // Balance without level keeps the brightness of both ends and moves only their colour.
            control->targetHighlight = control->sourceHighlight;
            control->targetShadow = control->sourceShadow;
        }
    }
    const std::int64_t mc = std::int64_t(p.meanChroma);
    std::int64_t percent = 100;
    if (switches & Zelt::kSaturation) {
        const std::int64_t s = work->saturationTarget;
        if (s > 100) {
            // A boost shrinks as the picture gets more colourful. For a target of 130, u is 30720:
            // mean chroma 0 gives 130, 45 gives 115 and 60 gives 110, which is also the value for
            // everything above 60.
            const std::int64_t u = s * 1024 - 102400;
            percent = mc > 60 ? 100 + u / 3072 : 100 + (90 - mc) * u / 92160;
        } else {
            percent = s;
        }
    } else if (switches & (Zelt::kLevel | Zelt::kBalance)) {
        percent = mc < 20 ? 110 : mc < 30 ? 105 : 100;
    }
    control->saturation = std::int16_t(percent);
    if ((switches & Zelt::kLevel) && (switches & Zelt::kTone)) {
        // Sums how far both ends move: highlight 230 to 242 and shadow 20 to 10 make 22 and keep
        // the tone step, while highlight 200 to 238 alone makes 38 and drops it.
        const int change = std::abs(int(control->targetHighlight) - int(control->sourceHighlight))
            + std::abs(int(control->sourceShadow) - int(control->targetShadow));
        if (change >= 30)
            switches &= std::uint16_t(~Zelt::kTone);
    }
    work->switches = switches;
    if (huesOut)
        *huesOut = hues;
    return kPZNoErr;
}

// Builds a matrix that carries the source's shadow-to-highlight vector onto the target's, ordered
// brightness, Cb, Cr and stored row by row in units of 1/1024. The caller provides room for nine
// values. Without casts, source 20 to 220 and target 10 to 240 stretch brightness by 230 / 200, so
// the first entry is 1177 and the other two on the diagonal are 1024.
long GetConversionMatrix(const PZCOLORCTRL* c, std::int64_t* matrix, std::uint8_t direction)
{
    if (!c || !matrix)
        return kPZBadArgument;
    double a[3] {double(c->sourceHighlight) - c->sourceShadow, double(c->highlightCb - c->shadowCb),
                 double(c->highlightCr - c->shadowCr)};
    double b[3] {double(c->targetHighlight) - c->targetShadow, double(c->targetHighlightCb - c->targetShadowCb),
                 double(c->targetHighlightCr - c->targetShadowCr)};
    if (!direction)
        for (int i = 0; i < 3; ++i)
            a[i] = -a[i], b[i] = -b[i];
    const double h = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double t = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // A highlight equal to its shadow has no direction, and the division below would be by zero.
    if (h == 0 || t == 0)
        return kPZBadArgument;
    for (int i = 0; i < 3; ++i)
        a[i] /= h, b[i] /= t;
    const double k[3] {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double sine = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    const double cosine = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double rotation[3][3] {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Rodrigues' formula turns a onto b about the axis n. When the two already point the same way,
    // k is zero and gives no axis, so the rotation stays the identity.
    if (sine != 0) {
        const double n[3] {k[0] / sine, k[1] / sine, k[2] / sine};
        const double K[3][3] {{0, -n[2], n[1]}, {n[2], 0, -n[0]}, {-n[1], n[0], 0}};
        double K2[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                K2[i][j] = K[i][0] * K[0][j] + K[i][1] * K[1][j] + K[i][2] * K[2][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rotation[i][j] = (i == j ? 1 : 0) + sine * K[i][j] + (1 - cosine) * K2[i][j];
    }
    double stretch[3][3];
    // Scales along the unit source axis only and leaves directions across it unchanged. It has to
    // act before the rotation, while a is still the axis to stretch.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            stretch[i][j] = (i == j ? 1 : 0) + (t / h - 1) * a[i] * a[j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double v = rotation[i][0] * stretch[0][j] + rotation[i][1] * stretch[1][j]
                + rotation[i][2] * stretch[2][j];
            matrix[3 * i + j] = std::int64_t(v * 1024);
        }
    return kPZNoErr;
}
