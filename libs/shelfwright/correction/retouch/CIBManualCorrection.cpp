/*
 * Turns cyan, magenta, yellow and density settings into one lookup table per colour channel and
 * runs a picture through them. Values run from 0 to 65280, so a table has 65281 entries. The
 * linear path and MakeTbl build a curve in a temporary CIBManualCorrectionTbl and compose it onto
 * the red, green and blue tables, while the power path writes those tables directly. The three
 * tables live as long as the object and start as the identity; composing adds to what they already
 * hold, so the order of calls matters.
 */
#include "CIBManualCorrection.h"

#include "CIBRetouchKernels_p.h"
#include "IBMath.h"
#include "IBMemory.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kEntries = CIBManualCorrection::kEntries;

// The caller owns the block and gives it back with IBFree, as the destructors below do.
std::int32_t* identityTable()
{
    auto* table = static_cast<std::int32_t*>(IBAlloc(sizeof(std::int32_t) * kEntries));
    for (int i = 0; i < kEntries; ++i)
        table[i] = i;
    return table;
}

// Each entry of channel becomes table at it, held within 0..65280.
void compose(std::int32_t* channel, const std::int32_t* table)
{
    // Curves chain here: the channel's current value is the index, so earlier steps act first. The
    // first clamp keeps the index inside the table; the second cuts off brightening curves, which
    // run past 65280.
    for (int i = 0; i < kEntries; ++i) {
        const int at = std::clamp(channel[i], 0, CIBRetouch::kWhite);
        channel[i] = std::clamp(table[at], 0, CIBRetouch::kWhite);
    }
}

// The darkest level a setting reaches, on the 16-bit scale.
double endLevel(int setting, bool autoFix)
{
    const int base = !autoFix ? 0 : setting > 0 ? 5 : 20;
    // Stopping at 299 keeps the result above zero, which matters because brightening divides by
    // it. With autoFix off, 300 gives about 174, 150 gives about 27786 and 0 gives 65280.
    const int a = std::min(std::abs(setting), 299);
    const double p = IBpow(a / 300.0, 0.8);
    return (base + (255 - base) * (1 - p)) * 256;
}

double exponentOf(int setting)
{
    // Opposite settings give reciprocal exponents, so they cancel out: 150 gives 3 and -150 gives
    // 1/3. The range -300..300 spans 1/5 to 5.
    return setting < 0 ? 1 / (1 - 4.0 * setting / 300) : 1 + 4.0 * setting / 300;
}

void checkImages(CIBImageRAW8_8* source, CIBImageRAW8_8* destination)
{
    CIBRetouch::checkPair(source, destination);
}

void applyChannels(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, const std::int32_t* const* channels)
{
    CIBRetouch::ChannelTables tables;
    for (int c = 0; c < 3; ++c) {
        std::uint16_t* table = tables.channel(c);
        const std::int32_t* channel = channels[c];
        // White on its own: a count of whole vectors lets the compiler
        // vectorise the rest, which a tool streaming strips runs per strip.
        static_assert(CIBRetouch::kWhite % 16 == 0 && kEntries == CIBRetouch::kWhite + 1);
        for (int v = 0; v < CIBRetouch::kWhite; ++v)
            table[v] = static_cast<std::uint16_t>(std::clamp(channel[v], 0, CIBRetouch::kWhite));
        table[CIBRetouch::kWhite] = static_cast<std::uint16_t>(std::clamp(channel[CIBRetouch::kWhite], 0, CIBRetouch::kWhite));
    }
    // Runs once the three channels are filled and before the tables are applied.
    tables.extendAboveWhite();
    CIBRetouch::applyTables(source, destination, tables);
}

} // namespace

CIBManualCorrectionTbl::CIBManualCorrectionTbl()
    : main(identityTable())
{
    try {
        sub = identityTable();
    } catch (...) {
        // A constructor that throws runs no destructor: free what was made, then let the failure go on.
        IBFree(main);
        throw;
    }
}

CIBManualCorrectionTbl::~CIBManualCorrectionTbl()
{
    IBFree(main);
    IBFree(sub);
}

void CIBManualCorrectionTbl::MakeMainTbl2(int setting, bool autoFix)
{
    // A positive setting scales the line so that white lands on end; a negative one stretches it
    // so that end lands on white. With autoFix off, 150 takes 65280 to 27786, while -150 takes
    // 27786 to about 65280 and white to about 153000, which compose later clamps. The cap at
    // 2147483647 keeps the conversion to a 32-bit integer in range.
    const double end = endLevel(setting, autoFix);
    for (int i = 0; i < kEntries; ++i) {
        if (setting > 0)
            main[i] = static_cast<std::int32_t>(i / 65280.0 * end);
        else if (setting < 0)
            main[i] = static_cast<std::int32_t>(std::min(i / end * 65280, 2147483647.0));
        else
            main[i] = i;
    }
}

void CIBManualCorrectionTbl::MakeMainTbl(int setting, bool autoFix)
{
    // The positive and negative curves are inverses in shape, with powers 1.2 and 1/1.2. A setting
    // of 0 takes the negative branch and still bends the curve, so MakeTbl skips zero sums instead
    // of calling this.
    const double end = endLevel(setting, autoFix);
    const double numerator = setting > 0 ? end : 65280;
    const double denominator = setting > 0 ? 65280 : end;
    const double power = setting > 0 ? 1.2 : 1 / 1.2;
    const auto top = static_cast<std::int32_t>(numerator);
    bool reachedTop = false;
    for (int i = 0; i < kEntries; ++i) {
        if (reachedTop) {
            main[i] = top;
            continue;
        }
        main[i] = static_cast<std::int32_t>(std::min(IBpow(i / denominator, power) * numerator, 2147483647.0));
        // From a strength of 300 on, the curve stays flat at top once it gets there; weaker
        // negative settings may run past 65280 and rely on the clamp in compose.
        if (std::abs(setting) >= 300 && main[i] >= top) {
            main[i] = top;
            reachedTop = true;
        }
    }
}

void CIBManualCorrectionTbl::MakeSubTbl(int setting)
{
    // The signs work against the main table: a positive setting brightens, up to 1.275, and a
    // negative one darkens, down to about 0.49. The fixed factors for 300 and beyond equal the
    // formula's limits, 255/200 and 125/255, so there is no jump.
    double factor = 0;
    if (std::abs(setting) >= 300) {
        factor = setting <= 0 ? 32000.0 / 65280 : 65280.0 / 51200;
    } else {
        const double p = IBpow(std::abs(setting) / 300.0, 0.9);
        factor = setting <= 0 ? ((1 - p) * 130 + 125) / 255 : 255 / ((1 - p) * 55 + 200);
    }
    // Scales what sub already holds, so a second call on the same object multiplies the factors.
    for (int i = 0; i < kEntries; ++i)
        sub[i] = static_cast<std::int32_t>(sub[i] * factor);
}

CIBManualCorrection::CIBManualCorrection()
    : red(identityTable())
    , green(nullptr)
    , blue(nullptr)
{
    // green and blue start as null so that the handler has defined pointers to free whichever
    // allocation fails. blue is allocated last and needs no release there.
    try {
        green = identityTable();
        blue = identityTable();
    } catch (...) {
        // A constructor that throws runs no destructor: free what was made, then let the failure go on.
        IBFree(red);
        IBFree(green);
        throw;
    }
}

CIBManualCorrection::~CIBManualCorrection()
{
    IBFree(red);
    IBFree(green);
    IBFree(blue);
}

void CIBManualCorrection::ManualCMYDAdjust(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int cyan,
    int magenta, int yellow, int density, int method, bool autoFix)
{
    // The checks stand outside recoverByCopy, so a bad argument reaches the caller as an exception
    // before a table or pixel is touched.
    checkImages(source, destination);
    for (int setting : {cyan, magenta, yellow, density})
        if (setting < -300 || setting > 300)
            throw CIBException(CIBException::kArgument);
    if (method != 0 && method != 1)
        throw CIBException(CIBException::kArgument);
    CIBRetouch::recoverByCopy(source, destination, [&] {
        // Method 1 takes no account of autoFix and overwrites the channel tables; method 0
        // composes onto them.
        if (method == 1) {
            ManualCorrectionN(source, destination, cyan, magenta, yellow, density);
        } else {
            MakeTbl2(cyan, magenta, yellow, density, autoFix);
            CorrectImg(source, destination);
        }
    });
}

void CIBManualCorrection::MakeTbl2(int cyan, int magenta, int yellow, int density, bool autoFix)
{
    CIBManualCorrectionTbl table;
    // Channels left out of a row are null, which the inner loop tests for. Density comes last and
    // acts on the already clamped colour result. With autoFix off, cyan -150 and density 150 bring
    // a red value of 20000 back to about 20000, but 40000 is first cut to 65280 and ends at 27786.
    const struct {
        int setting;
        std::int32_t* channels[3];
    } steps[] = {
        {cyan, {red}},
        {magenta, {green}},
        {yellow, {blue}},
        {density, {red, green, blue}},
    };
    for (const auto& step : steps) {
        if (step.setting == 0)
            continue;
        // Rewrites the whole main table, so one temporary object serves the four steps.
        table.MakeMainTbl2(step.setting, autoFix);
        for (std::int32_t* channel : step.channels)
            if (channel)
                compose(channel, table.main);
    }
}

void CIBManualCorrection::CorrectImg(CIBImageRAW8_8* source, CIBImageRAW8_8* destination)
{
    checkImages(source, destination);
    const std::int32_t* channels[3] = {red, green, blue};
    applyChannels(source, destination, channels);
}

void CIBManualCorrection::ManualCorrectionN(CIBImageRAW8_8* source, CIBImageRAW8_8* destination, int cyan,
    int magenta, int yellow, int density)
{
    checkImages(source, destination);
    const double densityExponent = exponentOf(density);
    std::int32_t* channels[3] = {red, green, blue};
    const int settings[3] = {cyan, magenta, yellow};
    for (int c = 0; c < 3; ++c) {
        const double exponent = exponentOf(settings[c]);
        // Computes from the index, not from the old entry, so earlier table contents are lost.
        // Cyan 150 with density 0 cubes x: entry 32640 is 0.5, which gives 0.125, or 8160. The
        // added 0.5 rounds to nearest.
        for (int i = 0; i < CIBRetouch::kWhite; ++i) {
            const double x = i / 65280.0;
            const double value = IBpow(IBpow(x, exponent), densityExponent) * 65280 + 0.5;
            channels[c][i] = CIBRetouch::truncWhite(value);
        }
        channels[c][CIBRetouch::kWhite] = CIBRetouch::kWhite;
    }
    const std::int32_t* tables[3] = {red, green, blue};
    applyChannels(source, destination, tables);
}

void CIBManualCorrection::MakeTbl(int cyan, int magenta, int yellow, int density, bool autoFix)
{
    if (autoFix) {
        // A channel's sub setting comes from the other two colours plus twice the density. Cyan
        // 100 and density 50 give red a sub setting of 100 and a main setting of 150, and green
        // 200 and 50. The sub curve is composed before the main one.
        const int subSettings[3] = {magenta + yellow + 2 * density, cyan + yellow + 2 * density,
            cyan + magenta + 2 * density};
        std::int32_t* channels[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c) {
            if (subSettings[c] == 0)
                continue;
            // A fresh object per channel is needed because MakeSubTbl scales its table in place.
            CIBManualCorrectionTbl table;
            table.MakeSubTbl(subSettings[c]);
            compose(channels[c], table.sub);
        }
    }
    const int mainSettings[3] = {cyan + density, magenta + density, yellow + density};
    std::int32_t* channels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        if (mainSettings[c] == 0)
            continue;
        CIBManualCorrectionTbl table;
        table.MakeMainTbl(mainSettings[c], autoFix);
        compose(channels[c], table.main);
    }
}

// Applies the caller's table after the curves already in red. It must hold 65281 entries, since a
// channel value up to 65280 may index it; it is only read. The green and blue versions work alike.
void CIBManualCorrection::MargeTblR(int* table)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    compose(red, table);
}

void CIBManualCorrection::MargeTblG(int* table)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    compose(green, table);
}

void CIBManualCorrection::MargeTblB(int* table)
{
    if (!table)
        throw CIBException(CIBException::kArgument);
    compose(blue, table);
}
