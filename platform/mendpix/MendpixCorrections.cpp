#include "MendpixCorrections.h"

#include <atomic>

namespace {
std::atomic<MendpixCorrections*> gRegistered { nullptr };
} // namespace

MendpixCorrections::~MendpixCorrections() = default;

MendpixCorrections* MendpixCorrections::registered()
{
    return gRegistered.load();
}

void MendpixCorrections::registerCorrections(MendpixCorrections* corrections)
{
    gRegistered.store(corrections);
}
