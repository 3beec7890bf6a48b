/*
 * Turns a 256-bin histogram into an 8-bit tone table and maps pixels through it. ATC_Process
 * copies or stretches the histogram, lowers bright peaks for the first eight table indexes, and
 * measures highlight and shadow shares into an ATCPARA. Generate_Int_Table then uses those shares
 * to search the byte table chosen by tableIndex for one of three curve shapes. The curve is
 * written through ATCPARA::table, which points at the caller's atc->table, so ATC_Correction is of
 * use only once that table has been filled.
 */
#include "ZeltConversion_p.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

// The library's own auto tone correction: an 8-bit tone curve from the
// histogram and the scene's tone table, in integer and decimal arithmetic.
#include "ZeltAtcTables.inc"

// Entry i is i to the power 0.01 in units of 1/10000, so entry 1 is 10000 and entry 255 is 10570.
// The curves use ratios of two entries, and raised() then multiplies such a ratio up to the wanted
// power.
std::uint16_t Power_Table[256];

namespace {

struct PowerTable {
    PowerTable()
    {
        Power_Table[0] = 0;
        for (int i = 1; i < 256; ++i)
            Power_Table[i] = std::uint16_t(std::floor(10000 * std::pow(double(i), 0.01) + 0.5));
    }
};

// Made at load, never on first use.
const PowerTable kPowerTable;

// Indexed by tableIndex - 1, so the order matters elsewhere: ATC_Process cuts peaks for indexes 1
// to 8, and Highlight_Shadow_Culc gives 13 and 14 their own limit.
const std::uint8_t* const kTables[16] {
    atcTBL_StandardWD,       atcTBL_StandardCP,       atcTBL_FlashStandardWD,   atcTBL_FlashStandardCP,
    atcTBL_LandscapeWD,      atcTBL_LandscapeCP,      atcTBL_FlashLandscapeWD,  atcTBL_FlashLandscapeCP,
    atcTBL_PortraitWD,       atcTBL_PortraitCP,       atcTBL_FlashPortraitWD,   atcTBL_FlashPortraitCP,
    atcTBL_NightsceneWD,     atcTBL_NightsceneCP,     atcTBL_FlashNightsceneWD, atcTBL_FlashNightsceneCP,
};

const std::uint8_t* tableOf(const ATCSTR* atc)
{
    return atc->tableIndex >= 1 && atc->tableIndex <= 16 ? kTables[atc->tableIndex - 1] : nullptr;
}

// Shrinks the mantissa to at most 10000 in size, raising the power by one for each digit dropped.
// The 5 is added for both signs and the division cuts towards zero, so 12346 becomes 1235 but
// -12346 becomes -1234.
void normalise(EXP_DATA* v)
{
    while (v->mantissa > 10000 || v->mantissa < -10000) {
        v->mantissa = (v->mantissa + 5) / 10;
        ++v->power;
    }
}

void toPowerMinus4(EXP_DATA* v)
{
    while (v->power <= -5) {
        v->mantissa = (v->mantissa + 5) / 10;
        ++v->power;
    }
    while (v->power >= -3) {
        v->mantissa *= 10;
        --v->power;
    }
}

// b raised as the power curve does: q, then n - 2 times (q b + 5000) / 10000.
std::int64_t raised(std::int64_t q, int exponent)
{
    // The n - 2 products give about q to the power n - 1, with 10000 standing for 1. With exponent
    // 50, n is 200 and the result is q to the 199th; as q is a ratio of hundredth roots, the curve
    // follows i/255 to the power 1.99. Exponent must not be 0, which Generate_Int_Table rules out
    // first.
    const std::int64_t n = 10000 / exponent;
    std::int64_t b = q;
    if (exponent <= 3333)
        for (std::int64_t i = 0; i < n - 2; ++i)
            b = (q * b + 5000) / 10000;
    return b;
}

std::uint8_t byte(std::int64_t v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

std::int32_t mantissa24(const std::uint8_t* p)
{
    std::int32_t m = (std::int32_t(p[0]) << 16) | (std::int32_t(p[1]) << 8) | p[2];
    if (m & 0x800000)
        m -= 0x1000000;
    return m;
}

} // namespace

// Both operands are normalised in place, so b may come back rounded too; Generate_Of_Curb3 passes
// copies of the values it needs again.
void fExp_Multi(EXP_DATA* a, EXP_DATA* b)
{
    normalise(a);
    normalise(b);
    a->mantissa *= b->mantissa;
    a->power = std::int16_t(a->power + b->power);
    normalise(a);
}

void fExp_Add(EXP_DATA* a, EXP_DATA* b)
{
    // Adding zero leaves a at the power it had, not at -4, so Generate_Of_Curb3 rescales its sum
    // once more before reading the mantissa.
    if (b->mantissa == 0) {
        b->power = 0;
        return;
    }
    toPowerMinus4(a);
    toPowerMinus4(b);
    a->mantissa += b->mantissa;
}

void Set_Histogram(ATCSTR* atc, unsigned long* out)
{
    if (atc && atc->histogram && out)
        for (int i = 0; i < 256; ++i)
            out[i] = atc->histogram[i];
}

void Extend_Histgram(ATCSTR* atc, unsigned long* out)
{
    if (!atc || !atc->histogram || !out || atc->highLevel <= atc->lowLevel)
        return;
    const std::uint64_t n = std::uint64_t(atc->highLevel) - atc->lowLevel;
    std::memset(out, 0, 256 * sizeof *out);
    // The index is i * 255 / n, computed in thousandths that 8 and 125 take out again. With n =
    // 127 the last bin lands on 254, because 255000 / 127 is cut to 2007, and the tail loop fills
    // 255. The added 1 marks a bin as filled, so an empty source bin is not taken for a hole; it
    // comes off at the end.
    for (std::uint64_t i = 0; i <= n; ++i)
        out[((255000 / n) * i / 8) / 125] = atc->histogram[atc->lowLevel + i] + 1;
    std::uint64_t q = 0;
    for (std::uint64_t k = 1; k < 256; ++k) {
        if (out[k] == 0)
            continue;
        if (k - q > 1) {
            const bool falling = out[q] >= out[k];
            const std::uint64_t step = (falling ? out[q] - out[k] : out[k] - out[q]) / (k - q);
            for (std::uint64_t j = q + 1; j < k; ++j)
                out[j] = falling ? out[j - 1] - step : out[j - 1] + step;
        }
        q = k;
    }
    for (std::uint64_t j = q + 1; j < 256; ++j)
        out[j] = out[q];
    for (int i = 0; i < 256; ++i)
        if (out[i])
            --out[i];
}

// Lowers single peaks among the 26 brightest bins, in place. The mean of the 19 smallest is the
// norm, and a bin above 1.5 times that mean is set to it: with a mean of 100, 151 becomes 100 and
// 150 stays. Nothing is cut when the seven largest hold 30% of the pixels or more.
int Peak_Cut2(ATCSTR* atc, unsigned long* histogram)
{
    if (!atc || !histogram)
        return kATCBadArgument;
    std::uint64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    if (total == 0)
        return kATCBadArgument;
    std::uint64_t top[26];
    for (int i = 0; i < 26; ++i)
        top[i] = histogram[230 + i];
    for (const int gap : {13, 6, 3, 1})
        for (int i = gap; i < 26; ++i)
            for (int j = i; j >= gap && top[j - gap] > top[j]; j -= gap)
                std::swap(top[j - gap], top[j]);
    std::uint64_t largest = 0, smallest = 0;
    for (int i = 0; i < 19; ++i)
        smallest += top[i];
    for (int i = 19; i < 26; ++i)
        largest += top[i];
    const double average = double(smallest) / 19;
    if ((unsigned __int128)largest * 10000 / total < 3000)
        for (int i = 230; i < 256; ++i)
            if (double(histogram[i]) * 10 > 15 * average)
                histogram[i] = (unsigned long)average;
    return 0;
}

// Shares are in 1/10000 of the total, and weightA counts in tenths. With weightA 15, 20% shadow
// and 30% mid, weightedShare is 3000 + 3000 = 6000.
void Highlight_Shadow_Culc(ATCSTR* atc, unsigned long* histogram, ATCPARA* para)
{
    const std::uint8_t* table = tableOf(atc);
    if (!table || !histogram || !para)
        return;
    para->weightA = table[2];
    para->shadowEnd = table[3];
    para->midEnd = table[4];
    double total = 0;
    for (int i = 0; i < 256; ++i)
        total += double(histogram[i]);
    if (total == 0)
        return;
    // The highlight is the highest level at which the pixels from there upwards exceed 1% of the
    // total, or 0.5% for indexes 13 and 14.
    const double limit = atc->tableIndex == 13 || atc->tableIndex == 14 ? 50 : 100;
    para->highlight = 0;
    double above = 0;
    for (int i = 255; i >= 0; --i) {
        above += double(histogram[i]);
        if (above * 10000 / total > limit) {
            para->highlight = std::uint16_t(i);
            break;
        }
    }
    double shadow = 0, mid = 0;
    for (int k = 0; k < 256; ++k) {
        if (k <= para->shadowEnd)
            shadow += double(histogram[k]);
        else if (k <= para->midEnd)
            mid += double(histogram[k]);
    }
    para->shadowShare = std::uint16_t(shadow * 10000 / total);
    para->midShare = std::int16_t(mid * 10000 / total);
    para->weightedShare = std::uint16_t((para->weightA * shadow * 10000 / 10 + mid * 10000) / total);
}

void Generate_Of_Curb1(ATCPARA* para, unsigned short* p)
{
    std::uint8_t* t = para->table;
    t[0] = 0;
    t[255] = 255;
    for (int i = 1; i <= 254; ++i) {
        const std::int64_t q = (std::int64_t(p[i]) * 10000 + 5000) / p[255];
        t[i] = byte((raised(q, para->exponent) * 255 + 5000) / 10000);
    }
}

void Generate_Of_Curb2(ATCPARA* para, unsigned short* p)
{
    std::uint8_t* t = para->table;
    const int k = para->knee;
    t[0] = 0;
    t[255] = 255;
    for (int i = 1; i <= k && i < 255; ++i)
        t[i] = std::uint8_t(i);
    // With k of 254 or 255 this loop makes no pass, so the divisor is never the zero entry p[0].
    for (int j = k + 1; j <= 254; ++j) {
        const std::int64_t q = std::int64_t(p[j - k]) * 10000 / p[255 - k];
        t[j] = byte(((255 - k) * raised(q, para->exponent) + 5000) / 10000 + k);
    }
    // Smoothing around the knee; left out where its nodes coincide.
    if (k == 0)
        return;
    const std::int64_t a = std::int64_t(std::floor(0.8 * k)), z = std::int64_t(std::floor(1.2 * k));
    if (z > 255 || z < a)
        return;
    const std::int64_t ya = t[a], yz = t[z];
    // e is the slope of the chord across the span and f its square, with 10000 for 1. The middle
    // node (xm, ym) is the foot of the perpendicular from (k, k) onto a line of that slope through
    // (0.9 k, 0.9 k); at slope 1 it is (k, k) itself.
    const std::int64_t e = (50000 / (2 * k)) * (yz - ya);
    const std::int64_t f = e * e / 10000;
    const std::int64_t xm = k * (e + 9 * f + 100000) / (10 * f + 100000);
    const std::int64_t ym = k * (e + 10 * f + 90000) / (10 * f + 100000);
    const std::int64_t da = (a - xm) * (a - z), dz = (z - a) * (z - xm), dm = (xm - a) * (xm - z);
    if (da == 0 || dz == 0 || dm == 0)
        return;
    // Lagrange interpolation through the three nodes. At j = a and j = z one weight is 10000 and
    // the others are 0, so the redrawn span joins the curve without a jump.
    for (std::int64_t j = a; j <= z; ++j) {
        const std::int64_t wa = (j - xm) * (j - z) * 10000 / da;
        const std::int64_t wz = (j - a) * (j - xm) * 10000 / dz;
        const std::int64_t wm = (j - z) * (j - a) * 10000 / dm;
        t[j] = byte((ya * wa + yz * wz + ym * wm) / 10000);
    }
}

void Generate_Of_Curb3(ATCPARA* para)
{
    std::uint8_t* t = para->table;
    t[0] = 0;
    t[255] = 255;
    for (int x = 1; x <= 254; ++x) {
        EXP_DATA sum = para->c[0];
        EXP_DATA power {x, 0};
        for (int k = 1; k <= 5; ++k) {
            // The power of x has to advance even when this coefficient is zero, or later terms
            // would use too low a power; hence the skip comes after it.
            if (k > 1) {
                EXP_DATA base {x, 0};
                fExp_Multi(&power, &base);
            }
            if (para->c[k].mantissa == 0)
                continue;
            EXP_DATA term = para->c[k];
            EXP_DATA factor = power;
            fExp_Multi(&term, &factor);
            fExp_Add(&sum, &term);
        }
        toPowerMinus4(&sum);
        const std::int64_t v = sum.mantissa;
        t[x] = v > 2554999 ? 255 : v < -14999 ? 0 : byte((v + 5000) / 10000);
    }
}

// The scene table holds its length (low byte first), weightA, shadowEnd, midEnd, the class count,
// rows per class, entries per row, class bounds, a bound and an exponent per row, the entries, and
// a check byte. Highlight picks the class, weightedShare the row and shadowShare the entry. The
// result is the entry's number from 1, counted over the whole table. If no row or entry fits, a
// count still comes back and the tone table stays unwritten.
int Generate_Int_Table(ATCSTR* atc, ATCPARA* para, unsigned short* power)
{
    const std::uint8_t* table = tableOf(atc);
    if (!table || !para || !power || !para->table)
        return kATCBadArgument;
    const std::size_t length = table[0] | (std::size_t(table[1]) << 8);
    if (length < 7)
        return kATCBadArgument;
    std::uint8_t check = 0;
    for (std::size_t i = 0; i + 1 < length; ++i)
        check = std::uint8_t(check + table[i]);
    if (check != table[length - 1])
        return kATCBadArgument;
    const std::size_t classes = table[5];
    if (classes == 0)
        return kATCNoClass;
    const std::uint8_t* rowsPerClass = table + 6;
    std::size_t rowCount = 0;
    for (std::size_t c = 0; c < classes; ++c)
        rowCount += rowsPerClass[c];
    const std::uint8_t* entriesPerRow = table + 6 + classes;
    const std::uint8_t* classBounds = entriesPerRow + rowCount;
    const std::uint8_t* pairs = classBounds + classes;
    const std::uint8_t* entries = pairs + 2 * rowCount;
    const std::uint8_t* end = table + length - 1;
    if (entries > end)
        return kATCBadArgument;
    std::size_t c = 0;
    // Bounds are exclusive: highlight 200 passes a class with bound 200. The first match wins.
    while (c < classes && classBounds[c] <= para->highlight)
        ++c;
    if (c == classes)
        return kATCNoClass;
    std::size_t first = 0;
    for (std::size_t i = 0; i < c; ++i)
        first += rowsPerClass[i];
    std::size_t row = rowCount;
    for (std::size_t r = first; r < first + rowsPerClass[c]; ++r)
        if (pairs[2 * r] > para->weightedShare / 100) {
            row = r;
            para->exponent = pairs[2 * r + 1];
            break;
        }
    if (row == rowCount)
        return 0;
    // Entry length by type: bound and type alone, with a knee added, or with six coefficients of
    // four bytes. An unknown type gives 0 and is refused, as the walk could not step over it.
    const auto size = [](std::uint8_t type) -> std::size_t { return type == 1 ? 2 : type == 2 ? 3 : type == 3 ? 26 : 0; };
    int passed = 0;
    const std::uint8_t* p = entries;
    for (std::size_t r = 0; r < row; ++r)
        for (std::size_t i = 0; i < entriesPerRow[r]; ++i, ++passed) {
            if (p + 2 > end || size(p[1]) == 0 || p + size(p[1]) > end)
                return kATCBadArgument;
            p += size(p[1]);
        }
    for (std::size_t i = 0; i < entriesPerRow[row]; ++i, ++passed) {
        if (p + 2 > end || size(p[1]) == 0 || p + size(p[1]) > end)
            return kATCBadArgument;
        if (p[0] <= para->shadowShare / 100) {
            p += size(p[1]);
            continue;
        }
        switch (p[1]) {
        case 1:
            if (para->exponent == 100 || para->exponent == 0)
                return kATCNoClass;
            Generate_Of_Curb1(para, power);
            break;
        case 2:
            if (para->exponent == 0)
                return kATCNoClass;
            para->knee = p[2];
            Generate_Of_Curb2(para, power);
            break;
        default:
            for (int k = 0; k < 6; ++k)
                para->c[k] = EXP_DATA {mantissa24(p + 2 + 4 * k), std::int8_t(p[5 + 4 * k])};
            Generate_Of_Curb3(para);
            break;
        }
        return passed + 1;
    }
    return passed;
}

int ATC_Process(ATCSTR* atc)
{
    if (!atc)
        return kATCBadArgument;
    auto* work = static_cast<unsigned long*>(MyNewPtr(256 * sizeof(unsigned long)));
    if (!work)
        return kATCNoMemory;
    unsigned long* second = nullptr;
    // Releases whatever has been allocated so far, so each exit below has to go through it.
    const auto done = [&](int result) {
        MyDisposePtr(work);
        if (second)
            MyDisposePtr(second);
        return result;
    };
    if (atc->tableIndex < 1 || atc->tableIndex > 16 || !atc->histogram || !atc->table)
        return done(kATCBadArgument);
    const bool plain = atc->tableIndex <= 8;
    unsigned long* histogram = work;
    if (atc->extend) {
        second = static_cast<unsigned long*>(MyNewPtr(256 * sizeof(unsigned long)));
        if (!second)
            return done(kATCNoMemory);
        if (plain) {
            // A level range of zero width has nothing to stretch.
            if (atc->highLevel <= atc->lowLevel)
                return done(kATCBadArgument);
            Extend_Histgram(atc, second);
            histogram = second;
            if (Peak_Cut2(atc, histogram) != 0)
                return done(kATCBadArgument);
        } else {
            Set_Histogram(atc, work);
        }
    } else {
        Set_Histogram(atc, work);
        if (plain && Peak_Cut2(atc, histogram) != 0)
            return done(kATCBadArgument);
    }
    std::uint64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += histogram[i];
    if (total == 0)
        return done(kATCBadArgument);
    ATCPARA para {};
    para.table = atc->table;
    Highlight_Shadow_Culc(atc, histogram, &para);
    return done(Generate_Int_Table(atc, &para, Power_Table));
}

long ATC_Correction(ATCSTR* atc, char* source, char* destination, unsigned short width, unsigned short height)
{
    if (!atc || !atc->table || !source || !destination)
        return 0;
    const std::size_t count = std::size_t(width) * height;
    // The cast matters where char is signed: a byte of 200 would otherwise index the table with
    // -56.
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = char(atc->table[std::uint8_t(source[i])]);
    return 0;
}
