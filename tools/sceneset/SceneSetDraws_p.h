#pragma once

// Deterministic draws and the scan look the set's pictures share.

#include <QImage>

#include <cstdint>

namespace SceneSet {

// A portable stream of draws: the standard distributions differ between
// library versions, a hash of the state does not.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : state(mix(seed * 2654435761U + 0x51ED27U)) {}
    std::uint32_t next() { return state = mix(state + 0x9E3779B9U); }
    int between(int low, int high) { return low + int(next() % std::uint32_t(high - low + 1)); }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
    static std::uint32_t mix(std::uint32_t v)
    {
        v ^= v >> 16;
        v *= 0x7feb352dU;
        v ^= v >> 15;
        v *= 0x846ca68bU;
        v ^= v >> 16;
        return v;
    }

private:
    std::uint32_t state;
};

// A sheet as a scanner or a camera gives it: paper tint, light falling off
// towards one side (stronger for `photographed`), sensor noise; RGB888.
QImage scanLook(const QImage& sheet, Draws& draws, bool photographed);

} // namespace SceneSet
