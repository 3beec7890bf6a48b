/*
 * Builds a tone curve per colour channel from levels, contrast, brightness and balance settings,
 * then applies the three curves to a picture. A curve is a caller-owned table of 65281 doubles on
 * a 0..65280 scale. The curve functions replace each entry by a function of its current value, so
 * calls chain and their order changes the result; a table must start as the identity. Fractions
 * survive between steps, and values are cut to 16-bit integers only when the picture is corrected.
 */
#include "CIBRGBFineTune.h"

#include "CIBRetouchKernels_p.h"
#include "IBMath.h"

#include <algorithm>

namespace {

// Half of 65281, the point where the two halves of the contrast and brightness curves meet.
constexpr double kMiddle = 32640.5;
constexpr double kEntriesD = 65281.0;

void identity(double* table)
{
    for (int i = 0; i < CIBRGBFineTune::kEntries; ++i)
        table[i] = i;
}

bool unchanged(int a)
{
    // 128 is neutral, and a value outside 0..256 also leaves the table as it was instead of
    // throwing.
    return a == 128 || a < 0 || a > 256;
}

// The lower half of the brightness curve's a < 128 shape, also mirrored for
// a > 128.
double darkerBrightness(double t, double a)
{
    // Both pieces give 65281 * a / 256 at the middle, so they join without a step. Above it the
    // curve is the input less a constant. With a = 64 the middle goes to 16320.25 and white to
    // 48959.75, while black stays at 0.
    if (t < kMiddle)
        return a * a * kEntriesD * t / (256 * a * t - 32768 * t + 16384 * kEntriesD);
    return (256 * t + kEntriesD * a - 8355968) / 256;
}

void checkSetting(int value, int low, int high)
{
    if (value < low || value > high)
        throw CIBException(CIBException::kArgument);
}

void checkParam(const RGBTuneParam& p)
{
    // Index 3 holds the settings shared by the three channels; balance has no such entry. The
    // strict order black < mid < white keeps the later division and logarithm defined.
    for (int i = 0; i < 4; ++i) {
        checkSetting(p.brightness[i], -127, 127);
        checkSetting(p.contrast[i], -127, 127);
        checkSetting(p.white[i], 0, 255);
        checkSetting(p.mid[i], 0, 255);
        checkSetting(p.black[i], 0, 255);
        if (!(p.black[i] < p.mid[i] && p.mid[i] < p.white[i]))
            throw CIBException(CIBException::kArgument);
    }
    for (int i = 0; i < 3; ++i)
        checkSetting(p.balance[i], -127, 127);
}

void contrastThenBrightness(double* table, int contrast, int brightness)
{
    // Lowering contrast comes before brightness, raising it comes after.
    if (contrast < 0) {
        CIBRGBFineTune::MakeContrastCurve(table, contrast + 128);
        CIBRGBFineTune::MakeBrightnessCurve(table, brightness + 128);
    } else {
        CIBRGBFineTune::MakeBrightnessCurve(table, brightness + 128);
        CIBRGBFineTune::MakeContrastCurve(table, contrast + 128);
    }
}

} // namespace

void CIBRGBFineTune::initRGBToneTBL(double* red, double* green, double* blue)
{
    if (!red || !green || !blue)
        throw CIBException(CIBException::kArgument);
    identity(red);
    identity(green);
    identity(blue);
}

void CIBRGBFineTune::MakeBlackMidWhiteCurve(double* table, int black, int mid, int white)
{
    if (!table || !(black < mid && mid < white))
        throw CIBException(CIBException::kArgument);
    const double b = black;
    const double w = white;
    // Stretches black..white to the full scale first, which also keeps the base of the power below
    // from going negative.
    for (int i = 0; i < kEntries; ++i) {
        const double t = table[i];
        table[i] = t <= b ? 0.0 : t >= w ? 65280.0 : (t - b) * 65280 / (w - b);
    }
    // Picks the gamma that sends mid to half scale. Black 0, mid 16384 and white 65280 give a
    // ratio of 0.251 and a gamma of about 1.99, so 16384 becomes 32640.
    const double gamma = IBlog((static_cast<double>(mid - black) * kEntriesD / (w - b)) / kEntriesD) / IBlog(0.5);
    CreateGammaCurve(table, gamma);
}

void CIBRGBFineTune::CreateGammaCurve(double* table, double gamma)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    if (gamma == 0)
        throw CIBException(CIBException::kMathDomain);
    // With a positive gamma 0 and 65280 stay put, and a gamma above 1 lifts the tones between
    // them.
    const double exponent = 1 / gamma;
    for (int i = 0; i < kEntries; ++i)
        table[i] = IBpow(table[i] / 65280, exponent) * 65280;
}

void CIBRGBFineTune::MakeContrastCurve(double* table, int a)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    if (unchanged(a))
        return;
    const double ad = a;
    // Serves the half below the middle; the other half is its mirror image, obtained by flipping
    // input and output around 65280. With a = 192, an input of 16320.25 falls to about 3264, while
    // the middle stays in place.
    auto upper = [ad](double t) {
        return (512 * ad * kEntriesD * t - ad * ad * kEntriesD * t - 65536 * kEntriesD * t)
            / (1024 * ad * t - 131072 * t - kEntriesD * ad * ad);
    };
    for (int i = 0; i < kEntries; ++i) {
        const double t = table[i];
        // Below 128 the curve is a straight line through the middle with slope a / 128. At 64,
        // black rises to 16320.25 and white drops to 48960.25.
        if (a < 128)
            table[i] = (2 * ad * t + 8355968 - kEntriesD * ad) / 256;
        else
            table[i] = t < kMiddle ? upper(t) : 65280 - upper(65280 - t);
    }
}

void CIBRGBFineTune::MakeBrightnessCurve(double* table, int a)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    if (unchanged(a))
        return;
    for (int i = 0; i < kEntries; ++i) {
        const double t = table[i];
        // Brightening is darkening mirrored: a = 192 uses the curve for 64 on the flipped value,
        // so black rises to 16320.25 and white stays at 65280.
        table[i] = a < 128 ? darkerBrightness(t, a) : 65280 - darkerBrightness(65280 - t, 256 - a);
    }
}

void CIBRGBFineTune::MakeBalanceCurve(double* table, int a)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    if (unchanged(a))
        return;
    for (int i = 0; i < kEntries; ++i) {
        const double t = table[i];
        // Opposite settings use reciprocal factors: 64 multiplies by 0.75, 192 by 4/3. The latter
        // reaches white at 48960, and the cap holds everything above it there.
        table[i] = a < 128 ? t * (128 + a) / 256 : std::min(65280.0, 256 * t / (384 - a));
    }
}

void CIBRGBFineTune::makeRGBToneTBL(double* red, double* green, double* blue, RGBTuneParam* param)
{
    if (!red || !green || !blue || !param)
        throw CIBException(CIBException::kArgument);
    const RGBTuneParam& p = *param;
    checkParam(p);
    double* tables[3] = {red, green, blue};
    // Levels come first, then contrast and brightness, then balance; within the first two stages a
    // channel's own settings precede the shared ones. The second function puts the tables back to
    // the identity, so a recovered failure leaves no half-built curve.
    withRecovery([&] {
        for (double* table : tables)
            identity(table);
        // Multiplying by 256 brings the 0..255 settings to the table scale, where 255 becomes
        // 65280.
        for (int c = 0; c < 3; ++c)
            MakeBlackMidWhiteCurve(tables[c], p.black[c] * 256, p.mid[c] * 256, p.white[c] * 256);
        for (double* table : tables)
            MakeBlackMidWhiteCurve(table, p.black[3] * 256, p.mid[3] * 256, p.white[3] * 256);
        for (int c = 0; c < 3; ++c)
            contrastThenBrightness(tables[c], p.contrast[c], p.brightness[c]);
        for (double* table : tables)
            contrastThenBrightness(table, p.contrast[3], p.brightness[3]);
        for (int c = 0; c < 3; ++c)
            MakeBalanceCurve(tables[c], p.balance[c] + 128);
    }, [&] {
        for (double* table : tables)
            identity(table);
    });
}

void CIBRGBFineTune::adjustRGBFineTune(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, double* red,
    double* green, double* blue)
{
    CIBRetouch::checkPair(source, destination);
    CIBRetouch::recoverByCopy(source, destination, [&] {
        // Tested inside recoverByCopy, unlike the image check above, so a missing curve goes
        // through its failure handling.
        if (!red || !green || !blue)
            throw CIBException(CIBException::kIncomplete);
        // Each double entry truncated and held within 0..65280 once, so the
        // pixels need one lookup each.
        CIBRetouch::ChannelTables tables;
        const double* curves[3] = {red, green, blue};
        // White on its own: a count of whole vectors lets the compiler
        // vectorise the rest, which a tool streaming strips runs per strip.
        static_assert(CIBRetouch::kWhite % 16 == 0 && kEntries == CIBRetouch::kWhite + 1);
        for (int c = 0; c < 3; ++c) {
            std::uint16_t* table = tables.channel(c);
            const double* curve = curves[c];
            for (int v = 0; v < CIBRetouch::kWhite; ++v) {
                // truncWhite without branches: NaN and negatives fail the
                // first test and give 0.
                const double held = curve[v] > 0 ? (curve[v] < CIBRetouch::kWhite ? curve[v] : CIBRetouch::kWhite) : 0;
                table[v] = static_cast<std::uint16_t>(static_cast<int>(held));
            }
            table[CIBRetouch::kWhite] = static_cast<std::uint16_t>(CIBRetouch::truncWhite(curve[CIBRetouch::kWhite]));
        }
        tables.extendAboveWhite();
        CIBRetouch::applyTables(source, destination, tables);
    });
}
