/*
 * Keeps the registered corrections in an atomic pointer, so one thread may register while another
 * asks.
 */
#include "MendpixCorrections.h"

#include "MendpixRegistry.h"

#include <atomic>

namespace {
std::atomic<MendpixCorrections*> gRegistered { nullptr };
} // namespace

MendpixCorrections* registeredCorrections()
{
    return gRegistered.load();
}

extern "C" void MendpixRegisterCorrections(MendpixCorrections* corrections)
{
    gRegistered.store(corrections);
}
