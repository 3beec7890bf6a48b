#include "CIBProcessFlag.h"

// By job kind: sensing, make-param, correct, adjust-late, adjust-fast. Within
// a word the bits are the order in which the stage applies its steps.
const std::int32_t CIBProcessFlag::JobFlgTable[kKinds][kWords] = {
    {0, 0, 0, 0, 0},              // 0 no job
    {0x47, 0x601, 0x1, 0, 0},     // 1 automatic image fix
    {0x8, 0, 0x8, 0, 0},          // 2 automatic red-eye removal
    {0, 0, 0x10, 0, 0},           // 3 manual red-eye removal
    {0x1, 0, 0x20, 0, 0},         // 4 automatic smart skin
    {0, 0, 0x40, 0, 0},           // 5 manual smart skin
    {0, 0x100, 0, 0, 0x200},      // 6 contrast
    {0, 0x80, 0, 0, 0x8},         // 7 brightness
    {0, 0, 0, 0x4, 0},            // 8 sharpness
    {0, 0, 0, 0x2, 0},            // 9 shade-off
    {0, 0, 0, 0, 0x40},           // 10 groundwork removal
    {0, 0, 0x200, 0, 0},          // 11 dust removal
    {0x1, 0x8, 0x80, 0, 0},       // 12 automatic face sharpness
    {0, 0x10, 0x100, 0, 0},       // 13 manual face sharpness
    {0x11, 0x20, 0x2, 0, 0},      // 14 automatic backlight
    {0x20, 0x40, 0x4, 0, 0},      // 15 manual backlight
    {0x1, 0, 0, 0, 0},            // 16 face detection
    {0, 0, 0, 0, 0x20},           // 17 CMYD adjustment
    {0, 0x600, 0x400, 0, 0},      // 18 noise reduction
    {0, 0, 0, 0, 0x10},           // 19 RGB fine tune
    {0, 0, 0, 0x80, 0},           // 20 monochrome
    {0, 0, 0, 0x100, 0},          // 21 sepia
    {0, 0, 0, 0x400, 0},          // 22 fish-eye
    {0, 0, 0, 0x800, 0},          // 23 miniature
    {0, 0, 0, 0x2000, 0},         // 24 background blur
    {0, 0, 0, 0x1000, 0},         // 25 soft focus
    {0, 0, 0, 0x4000, 0},         // 26 pinhole
    {0x380, 0, 0, 0, 0},          // 27 sensing for layout
};

void CIBProcessFlag::clearFlg()
{
    for (std::int32_t& word : words)
        word = 0;
}

void CIBProcessFlag::setUpFlg(int kind)
{
    for (int w = 0; w < kWords; ++w)
        setUpFlg(kind, JobFlag_t(w));
}

void CIBProcessFlag::setUpFlg(int kind, JobFlag_t word)
{
    if (isTableKind(kind))
        words[word] |= JobFlgTable[kind][word];
}

void CIBProcessFlag::setDownFlg(int kind)
{
    for (int w = 0; w < kWords; ++w)
        setDownFlg(kind, JobFlag_t(w));
}

void CIBProcessFlag::setDownFlg(int kind, JobFlag_t word)
{
    if (isTableKind(kind))
        words[word] &= ~JobFlgTable[kind][word];
}

bool CIBProcessFlag::isSetUpFlg(int kind, JobFlag_t word) const
{
    return isTableKind(kind) && (words[word] & JobFlgTable[kind][word]) != 0;
}

CIBProcessFlag CIBProcessFlag::operator&(const CIBProcessFlag& other) const
{
    CIBProcessFlag result(*this);
    return result &= other;
}

CIBProcessFlag CIBProcessFlag::operator|(const CIBProcessFlag& other) const
{
    CIBProcessFlag result(*this);
    return result |= other;
}

CIBProcessFlag& CIBProcessFlag::operator&=(const CIBProcessFlag& other)
{
    for (int w = 0; w < kWords; ++w)
        words[w] &= other.words[w];
    return *this;
}

CIBProcessFlag& CIBProcessFlag::operator|=(const CIBProcessFlag& other)
{
    for (int w = 0; w < kWords; ++w)
        words[w] |= other.words[w];
    return *this;
}
