/*
 * Builds a 256-entry tone curve from a picture's histogram and scene facts, and widens it to 65536
 * entries. MakeATC picks a byte table by scene and flash, stretches the histogram to the output
 * range, measures its shadow and middle shares, and has IICC_Generate_Int_Table choose the entry
 * that shapes the curve. IICC_ATC and IICC_ATCPARA carry the results from step to step, so the
 * order matters. Curve values are levels times 256, with 65280 as full white. ExpandATC reads the
 * curve MakeATC left in info, so it belongs after it.
 */
#include "CIBAutoCommon_p.h"
#include "CIBCorrectionAuto.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

struct TableRef {
    const std::uint8_t* bytes;
    std::uint32_t length;
};

TableRef tableFor(int set, int flash, int sceneClass, std::uint32_t exposure)
{
#define ATC_TABLE(name) \
    set == 0 ? TableRef{ucIICC_ATCTBL_##name##WD, sizeof ucIICC_ATCTBL_##name##WD} \
             : TableRef{ucIICC_ATCTBL_##name##CP, sizeof ucIICC_ATCTBL_##name##CP}
    // The mask below drops the set again, since the macro has already used it to choose between
    // the two tables of a name. Flash 1 with class 2 gives 0x102.
    const int key = set * 65536 + flash * 256 + sceneClass;
    switch (key & 0xFFFF) {
    case 0x000: return ATC_TABLE(Standard);
    case 0x001: return ATC_TABLE(Landscape);
    case 0x002: return ATC_TABLE(Portrait);
    case 0x003: return ATC_TABLE(Nightscene);
    // With flash, an exposure of a whole second or more takes the night table whatever the class.
    case 0x100: return exposure != 0 ? ATC_TABLE(FlashNightscene) : ATC_TABLE(FlashStandard);
    case 0x101: return exposure != 0 ? ATC_TABLE(FlashNightscene) : ATC_TABLE(FlashLandscape);
    case 0x102: return exposure != 0 ? ATC_TABLE(FlashNightscene) : ATC_TABLE(FlashPortrait);
    case 0x103: return ATC_TABLE(FlashNightscene);
    default: return ATC_TABLE(Standard);
    }
#undef ATC_TABLE
}

// Reads of the chosen table never pass its length.
class TableReader {
public:
    explicit TableReader(const IICC_ATC* atc) : bytes(atc->table), length(atc->tableLength)
    {
        // Eight bytes cover the fixed header, offsets 0 to 5.
        if (!bytes || length < 8)
            throw CIBException(CIBException::kIncomplete);
    }
    int at(std::uint32_t offset) const
    {
        if (offset >= length)
            throw CIBException(CIBException::kIncomplete);
        return bytes[offset];
    }

private:
    const std::uint8_t* bytes;
    std::uint32_t length;
};

// Bytes in an entry, counting its threshold and type: type 2 adds a knee, type 3 six coefficients
// of 4 bytes, 2 + 6 * 4 = 26.
int entrySize(int type)
{
    switch (type) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 26;
    default: throw CIBException(CIBException::kIncomplete);
    }
}

// Keeps m * 10^e roughly the same while bringing m within 10000: 123456 at power 0 becomes 12346
// and then 1235 at power 2.
void normalise(std::int64_t& m, std::int64_t& e)
{
    while (m > 10000 || m < -10000) {
        m = (m + 5) / 10;
        ++e;
    }
}

std::int32_t narrow(std::int64_t m)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, INT32_MIN, INT32_MAX));
}

// The mantissa at power -4; large powers saturate instead of overflowing.
std::int64_t atMinus4(std::int64_t m, std::int64_t e)
{
    // Only one of the two loops does any work. A mantissa of 5 at power -2 becomes 50, then 500 at
    // power -4.
    for (; e <= -5; ++e)
        m = (m + 5) / 10;
    for (; e >= -3 && m != 0; --e) {
        // Tested before multiplying, so the product always fits 64 bits.
        if (m > INT32_MAX || m < INT32_MIN)
            return m > 0 ? INT32_MAX : INT32_MIN;
        m *= 10;
    }
    return m;
}

} // namespace

// Leaves the product in a and b unchanged. Both factors are first cut to at most 10000, so the
// product stays within 100000000.
void IICC_fExp_Multi(IICC_EXP_DATA* a, IICC_EXP_DATA* b)
{
    std::int64_t am = a->mantissa, ae = a->power, bm = b->mantissa, be = b->power;
    normalise(am, ae);
    normalise(bm, be);
    std::int64_t m = am * bm;
    std::int64_t e = ae + be;
    normalise(m, e);
    a->mantissa = narrow(m);
    a->power = static_cast<std::int16_t>(std::clamp<std::int64_t>(e, INT16_MIN, INT16_MAX));
}

void IICC_fExp_Add(IICC_EXP_DATA* a, IICC_EXP_DATA* b)
{
    // Adding zero leaves a at its own power, not at -4, so a caller must still rescale the sum
    // before using its mantissa.
    if (b->mantissa == 0) {
        b->power = 0;
        return;
    }
    const std::int64_t sum = atMinus4(a->mantissa, a->power) + atMinus4(b->mantissa, b->power);
    a->mantissa = narrow(sum);
    a->power = -4;
}

void ATC_TblSet(IICC_ATC* atc)
{
    const TableRef ref = tableFor(atc->set, atc->flash, atc->sceneClass, atc->exposureSeconds);
    atc->table = ref.bytes;
    atc->tableLength = ref.length;
}

void IICC_Extend_Histgram(IICC_ATC* atc, unsigned* out)
{
    const int si = atc->shadowIn, hi = atc->highlightIn, so = atc->shadowOut, ho = atc->highlightOut;
    // Both spans must be non-zero; the input span is a divisor below. A reversed input range fills
    // no bin and ends as an empty histogram, which IICC_Highlight_Shadow_Culc rejects.
    if (hi == si || ho == so)
        throw CIBException(CIBException::kIncomplete);
    std::fill(out, out + 256, 0u);
    for (int i = 0; i <= hi - si; ++i) {
        const double at = static_cast<double>(ho - so) / (hi - si) * i + 0.5 + so;
        const int p = std::clamp(static_cast<int>(std::trunc(std::clamp(at, -1.0, 256.0))), 0, 255);
        // The extra 1 marks a bin as filled even when its count is 0; it is taken off at the end.
        // Levels that land on the same bin replace one another and are not summed.
        out[p] = atc->histogram[std::min(si + i, 255)][0] + 1;
    }
    // Gaps between filled bins become straight ramps. If bin 0 is empty, the first ramp climbs
    // from 0. The whole-number step can fall short of the far end.
    int q = 0;
    for (int k = 1; k < 256; ++k) {
        if (out[k] == 0)
            continue;
        if (k - q > 1) {
            const bool down = out[q] >= out[k];
            const unsigned step = (down ? out[q] - out[k] : out[k] - out[q]) / unsigned(k - q);
            for (int between = q + 1; between < k; ++between)
                out[between] = down ? out[between - 1] - step : out[between - 1] + step;
        }
        q = k;
    }
    for (int k = q + 1; k < 256; ++k)
        out[k] = out[q];
    for (int k = 0; k < 256; ++k)
        if (out[k] != 0)
            --out[k];
}

void IICC_Highlight_Shadow_Culc(IICC_ATC* atc, unsigned* hist, IICC_ATCPARA* para)
{
    const TableReader table(atc);
    const int A = table.at(2), S = table.at(3), M = table.at(4);
    std::uint64_t total = 0, shadow = 0, mid = 0;
    for (int k = 0; k < 256; ++k) {
        total += hist[k];
        // Shadows are levels 0 to S inclusive, the middle S + 1 to M.
        if (k <= S)
            shadow += hist[k];
        else if (k <= M)
            mid += hist[k];
    }
    if (total == 0)
        throw CIBException(CIBException::kIncomplete);
    const double shadowShare = static_cast<double>(shadow) / static_cast<double>(total);
    const double midShare = static_cast<double>(mid) / static_cast<double>(total);
    para->weightA = static_cast<std::int16_t>(A);
    para->shadowEnd = static_cast<std::uint16_t>(S);
    para->midEnd = static_cast<std::uint16_t>(M);
    para->highlightPoint = static_cast<std::uint16_t>(std::clamp(atc->highlightOut, 0, 65535));
    // Shares are kept in ten-thousandths, so a quarter of the pixels is 2500. With A = 10 and a
    // middle share of 0.5, the weighted share is 7500.
    para->shadowShare = static_cast<std::uint16_t>(std::trunc(shadowShare * 10000));
    para->midShare = static_cast<std::int16_t>(std::trunc(midShare * 10000));
    // A weight above 10 tenths can take the share past 16 bits.
    para->weightedShare = static_cast<std::uint16_t>(std::min(std::trunc((A / 10.0 * shadowShare + midShare) * 10000), 65535.0));
}

void IICC_Generate_Of_Curb1(IICC_ATC* atc, IICC_ATCPARA* para, const double* p)
{
    if (para->exponent == 0)
        throw CIBException(CIBException::kIncomplete);
    // An exponent of 50 gives n = 200 and k = 199.
    const int n = 10000 / para->exponent;
    const int k = std::max(n - 1, 1);
    atc->curve[0] = 0;
    // At i = 255 the ratio is 1 and the entry is 255.5 * 256 = 65408, which MakeATC later clamps
    // to 65280.
    for (int i = 1; i < 256; ++i)
        atc->curve[i] = static_cast<int>(std::trunc((std::pow(p[i] / p[255], k) * 255 + 0.5) * 256));
}

// Keeps levels up to the knee unchanged, scales a power curve into the range above it, then
// replaces the stretch around the knee with a parabola so that the two parts join smoothly.
void IICC_Generate_Of_Curb2(IICC_ATC* atc, IICC_ATCPARA* para, const double* p)
{
    const int b = para->knee;
    if (b > 255 || para->exponent == 0)
        throw CIBException(CIBException::kIncomplete);
    for (int i = 0; i <= b; ++i)
        atc->curve[i] = 256 * i;
    // This value is the divisor of the power curve below.
    if (p[255 - b] <= 0.0001)
        throw CIBException(CIBException::kIncomplete);
    const int n = 10000 / para->exponent;
    const int k = std::max(n - 1, 1);
    for (int i = b + 1; i < 256; ++i)
        atc->curve[i] = static_cast<int>(std::trunc(std::pow(p[i - b] / p[255 - b], k) * (255 - b) * 256 + 256 * b + 0.5));
    // The smoothing divides by 2 * b, so it needs a knee above 0.
    if (b == 0)
        throw CIBException(CIBException::kIncomplete);
    const std::int64_t a = static_cast<std::int64_t>(std::floor(0.8 * b));
    const std::int64_t z = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(1.2 * b)), 255);
    const std::int64_t ya = atc->curve[a] >> 8;
    const std::int64_t yz = atc->curve[z] >> 8;
    // The slope across the knee in ten-thousandths. For b = 50 and a straight run from (40, 40) to
    // (60, 60), e and f are both 10000 and the middle point comes out at (50, 50).
    const std::int64_t e = (50000 / (2 * b)) * (yz - ya);
    const std::int64_t f = e * e / 10000;
    const std::int64_t xm = b * (9 * f + e + 100000) / (10 * f + 100000);
    const std::int64_t ym = b * (10 * f + e + 90000) / (10 * f + 100000);
    const std::int64_t d1 = (xm - a) * (xm - z), d0 = (a - xm) * (a - z), d2 = (z - a) * (z - xm);
    // If two of the three points share a position there is no parabola through them, and a weight
    // would divide by zero. Very small knees end here: b = 1 gives a = 0 and z = 1.
    if (d1 == 0 || d0 == 0 || d2 == 0)
        throw CIBException(CIBException::kNothingToDo);
    // Weights of the parabola through (a, ya), (xm, ym) and (z, yz), scaled by 10000; each is full
    // at its own point and 0 at the other two.
    for (std::int64_t j = a; j <= z; ++j) {
        const std::int64_t w0 = (j - xm) * (j - z) * 10000 / d0;
        const std::int64_t w2 = (j - a) * (j - xm) * 10000 / d2;
        const std::int64_t w1 = (j - z) * (j - a) * 10000 / d1;
        atc->curve[j] = static_cast<int>(((ya * w0 + yz * w2 + ym * w1) * 256) / 10000);
    }
}

// Evaluates c[0] + c[1] * x + ... + c[5] * x^5 for each level in decimal mantissa and power form,
// with the two end points fixed at black and white.
void IICC_Generate_Of_Curb3(IICC_ATC* atc, IICC_ATCPARA* para)
{
    atc->curve[0] = 0;
    atc->curve[255] = 65280;
    for (int x = 1; x < 256; ++x) {
        IICC_EXP_DATA sum = para->c[0];
        for (int n = 1; n < 6; ++n) {
            if (para->c[n].mantissa == 0)
                continue;
            IICC_EXP_DATA power{x, 0};
            // Starts from x, so n - 1 multiplications give x to the n.
            for (int times = 1; times < n; ++times) {
                IICC_EXP_DATA factor{x, 0};
                IICC_fExp_Multi(&power, &factor);
            }
            IICC_EXP_DATA term = para->c[n];
            IICC_fExp_Multi(&term, &power);
            IICC_fExp_Add(&sum, &term);
        }
        const std::int64_t mantissa = atMinus4(sum.mantissa, sum.power);
        // The mantissa is in ten-thousandths of a level; 1280000 adds half a level. A value of 100
        // gives 257280000, stored as 25728 = 100.5 * 256.
        const std::int64_t v = mantissa * 256 + 1280000;
        atc->curve[x] = v >= 652809984 ? 65280 : v <= -10000 ? 0 : static_cast<int>(v / 10000);
    }
}

// Checks the table, then narrows the choice by highlight point, weighted share and shadow share to
// one entry, which writes the curve. Returns that entry's number counted from 1 over the rows, or
// the number passed if none fits; 0 means no class or row matched. Without a match the curve stays
// as the caller set it.
int IICC_Generate_Int_Table(IICC_ATC* atc, IICC_ATCPARA* para, const double* power)
{
    const TableReader table(atc);
    const std::uint32_t L = std::uint32_t(table.at(0)) | std::uint32_t(table.at(1)) << 8;
    if (L < 8 || L > atc->tableLength)
        throw CIBException(CIBException::kIncomplete);
    unsigned check = 0;
    for (std::uint32_t i = 0; i + 1 < L; ++i)
        check += unsigned(table.at(i));
    // The last byte holds the low 8 bits of the sum of the bytes before it.
    if ((check & 0xFF) != unsigned(table.at(L - 1)))
        throw CIBException(CIBException::kIncomplete);
    const int b = table.at(5);
    std::uint32_t F = 0;
    for (int c = 0; c < b; ++c)
        F += std::uint32_t(table.at(6 + c));
    // After the b row counts come F entry counts, b class bounds, F pairs and then the entries.
    // With b = 2 and F = 5 these start at 8, 13, 15 and 25.
    const std::uint32_t rowsAt = 6 + b;
    const std::uint32_t boundsAt = 6 + b + F;
    const std::uint32_t pairsAt = 6 + 2 * b + F;
    const std::uint32_t entriesAt = 6 + 2 * b + 3 * F;
    if (b == 0)
        return 0;
    // The last class also takes highlight points that no bound exceeds.
    int chosenClass = b - 1;
    for (int c = 0; c < b; ++c) {
        if (table.at(boundsAt + c) > para->highlightPoint) {
            chosenClass = c;
            break;
        }
    }
    std::uint32_t r0 = 0;
    for (int c = 0; c < chosenClass; ++c)
        r0 += std::uint32_t(table.at(6 + c));
    const std::uint32_t rows = std::uint32_t(table.at(6 + chosenClass));
    std::int64_t row = -1;
    for (std::uint32_t r = r0; r < r0 + rows; ++r) {
        // Limits are whole percentages: a weighted share of 7500 compares as 75 and needs a limit
        // of at least 76.
        if (table.at(pairsAt + 2 * r) > para->weightedShare / 100) {
            row = r;
            para->exponent = static_cast<std::uint16_t>(table.at(pairsAt + 2 * r + 1));
            break;
        }
    }
    if (row < 0)
        return 0;
    // Entries differ in size, so those of earlier rows have to be walked to find where this row
    // begins.
    std::uint32_t at = entriesAt;
    int passed = 0;
    for (std::int64_t r = 0; r < row; ++r) {
        for (int e = 0; e < table.at(rowsAt + std::uint32_t(r)); ++e, ++passed)
            at += std::uint32_t(entrySize(table.at(at + 1)));
    }
    const int count = table.at(rowsAt + std::uint32_t(row));
    for (int e = 0; e < count; ++e, ++passed) {
        const int type = table.at(at + 1);
        const int size = entrySize(type);
        // The first entry whose threshold lies above the shadow percentage wins; at 25 percent a
        // threshold of 25 is skipped and 26 taken.
        if (table.at(at) <= para->shadowShare / 100) {
            at += std::uint32_t(size);
            continue;
        }
        if (type == 1) {
            if (para->exponent == 100)
                throw CIBException(CIBException::kIncomplete);
            IICC_Generate_Of_Curb1(atc, para, power);
        } else if (type == 2) {
            para->knee = static_cast<std::uint16_t>(table.at(at + 2));
            IICC_Generate_Of_Curb2(atc, para, power);
        } else {
            for (int n = 0; n < 6; ++n) {
                const std::uint32_t c = at + 2 + 4 * std::uint32_t(n);
                // A signed 24-bit number, high byte first: FF FF FE becomes -2. The power follows
                // as one signed byte.
                std::int32_t m = table.at(c) << 16 | table.at(c + 1) << 8 | table.at(c + 2);
                if (m & 0x800000)
                    m -= 0x1000000;
                para->c[n].mantissa = m;
                para->c[n].power = static_cast<std::int8_t>(table.at(c + 3));
            }
            IICC_Generate_Of_Curb3(atc, para);
        }
        return passed + 1;
    }
    return passed;
}

void MakeATC(const CIBPhotoFixFacts& facts, tagGLMPRVINFO* info)
{
    IICC_ATC atc;
    switch (facts.sceneType) {
    case 1: atc.sceneClass = 2; break;
    case 2:
    case 4: atc.sceneClass = 3; break;
    case 3:
    case 5: atc.sceneClass = 1; break;
    default: atc.sceneClass = 0;
    }
    // A large enough face overrides the scene type and selects the portrait class.
    if (facts.outputFaceCount > 0 && facts.largestFaceSize > 30)
        atc.sceneClass = 2;
    atc.flash = facts.flashFired ? 1 : 0;
    atc.exposureSeconds = static_cast<std::uint32_t>(std::max(facts.exposureSeconds, 0));
    for (int k = 0; k < 256; ++k)
        atc.histogram[k][0] = facts.histogram[k];
    atc.shadowIn = static_cast<std::uint8_t>(std::clamp(info->shadowIn, 0, 255));
    atc.highlightIn = static_cast<std::uint8_t>(std::clamp(info->highlightIn, 0, 255));
    atc.shadowOut = info->shadowOut;
    atc.highlightOut = info->highlightOut;
    atc.set = 1;
    ATC_TblSet(&atc);
    // Starts from the unchanged curve, which stands if no table entry fits.
    for (int k = 0; k < 256; ++k)
        atc.curve[k] = k * 256;
    IICC_ATCPARA para;
    unsigned extended[256];
    IICC_Extend_Histgram(&atc, extended);
    IICC_Highlight_Shadow_Culc(&atc, extended, &para);
    IICC_Generate_Int_Table(&atc, &para, usIICC_Power_Table);
    // Counts black entries among the 20 darkest levels and full white among the 20 brightest. The
    // unchanged curve scores 2; above 10 the new curve is dropped for the unchanged one.
    int saturated = 0;
    for (int k = 0; k < 20; ++k)
        saturated += atc.curve[k] == 0 ? 1 : 0;
    for (int k = 236; k < 256; ++k)
        saturated += atc.curve[k] == 65280 ? 1 : 0;
    for (int k = 0; k < 256; ++k)
        info->atc[k] = saturated > 10 ? k * 256 : std::clamp(atc.curve[k], 0, 65280);
}

void ExpandATC(tagGLMPRVINFO* info)
{
    // Each pair of neighbouring curve points fills 256 entries. j = 255 reaches the upper point
    // exactly, and the next run starts on that same value.
    for (int i = 0; i < 255; ++i) {
        for (int j = 0; j < 256; ++j)
            info->lutA.tone[256 * i + j] = static_cast<int>(
                std::trunc((static_cast<double>(j) * info->atc[i + 1] + static_cast<double>(255 - j) * info->atc[i]) / 255 + 0.5));
    }
    // The last point has no upper neighbour, so its 256 entries stay level.
    for (int i = 65280; i < 65536; ++i)
        info->lutA.tone[i] = info->atc[255];
}
