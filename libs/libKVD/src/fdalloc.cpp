// Zero-filling allocation, the error hook, the stable sort and the sine table.

#include "fd_p.h"

#include <cstdlib>
#include <cstring>

// Supplies the building blocks that the detector's other sources call through a C interface. The
// allocators take the address of the caller's pointer, so a failed or freed block leaves null
// there. The sort handles records of any size through a comparison callback, and the sine lookup
// folds an angle into one stored quarter.
#define FD_SOURCE_UNIT "fdalloc"

extern "C" {

// A size of 0 is raised to 1, so a null result can only mean failure. Callers count on the zero
// fill: a partly built record has null pointers and zero counts.
int fdMalloc(void** out, std::size_t size)
{
    if (!out) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    *out = std::calloc(1, size ? size : 1);
    if (!*out) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    return 0;
}

int fdRealloc(void** block, std::size_t size)
{
    if (!block) {
        FD_REPORT(FD_ERR_MEMORY, "Out of memory.");
        return FD_ERR_MEMORY;
    }
    // The block may move, so pointers into the old one end here. Bytes added by growth are not
    // zeroed, unlike those of fdMalloc.
    void* grown = std::realloc(*block, size ? size : 1);
    if (!grown) {
        // realloc keeps the old block on failure; free it so the caller, who
        // only sees a null block, leaks nothing.
        std::free(*block);
        *block = nullptr;
        FD_REPORT(FD_ERR_MEMORY, "Out of memory");
        return FD_ERR_MEMORY;
    }
    *block = grown;
    return 0;
}

void fdFree(void** block)
{
    if (block && *block) {
        std::free(*block);
        *block = nullptr;
    }
}

void fdError(int, const char*, const char*, const char*, int)
{
    // Callers act on the returned codes only; nothing is recorded.
}

void fdBubbleSort(void* base, int count, int elemSize, int (*compare)(const void*, const void*))
{
    if (count < 2 || !base || !compare || elemSize <= 0)
        return;
    auto* bytes = static_cast<unsigned char*>(base);
    for (int pass = 0; pass < count - 1; ++pass) {
        bool swapped = false;
        for (int i = 0; i < count - 1 - pass; ++i) {
            unsigned char* a = bytes + std::size_t(i) * std::size_t(elemSize);
            unsigned char* b = a + elemSize;
            // Swapping only on a strictly greater result keeps equal elements in their order. Each
            // pass carries the largest remaining element to the end, so the next pass can stop one
            // earlier.
            if (compare(a, b) > 0) {
                for (int k = 0; k < elemSize; ++k) {
                    const unsigned char t = a[k];
                    a[k] = b[k];
                    b[k] = t;
                }
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

namespace {
// 4096 x sin(k degrees), rounded, k = 0..90.
constexpr int kSine[91] = {
    0, 71, 143, 214, 286, 357, 428, 499, 570, 641, 711, 782, 852, 921, 991, 1060, 1129, 1198, 1266, 1334,
    1401, 1468, 1534, 1600, 1666, 1731, 1796, 1860, 1923, 1986, 2048, 2110, 2171, 2231, 2290, 2349, 2408, 2465,
    2522, 2578, 2633, 2687, 2741, 2793, 2845, 2896, 2946, 2996, 3044, 3091, 3138, 3183, 3228, 3271, 3314, 3355,
    3396, 3435, 3474, 3511, 3547, 3582, 3617, 3650, 3681, 3712, 3742, 3770, 3798, 3824, 3849, 3873, 3896, 3917,
    3937, 3956, 3974, 3991, 4006, 4021, 4034, 4046, 4056, 4065, 4074, 4080, 4086, 4090, 4094, 4095, 4096};
} // namespace

void fdGetSinCosValues(int angle, int* sine, int* cosine)
{
    // Brings negative angles into 0..359 too: -90 gives 3510, then 270, and the third branch
    // answers sine -4096 and cosine 0.
    const int i = ((angle + 3600) % 360 + 360) % 360;
    int s = 0;
    int c = 0;
    if (i <= 90) {
        s = kSine[i];
        c = kSine[90 - i];
    } else if (i <= 180) {
        s = kSine[180 - i];
        c = -kSine[i - 90];
    } else if (i <= 270) {
        s = -kSine[i - 180];
        c = -kSine[270 - i];
    } else {
        s = -kSine[360 - i];
        c = kSine[i - 270];
    }
    if (sine)
        *sine = s;
    if (cosine)
        *cosine = c;
}

} // extern "C"
