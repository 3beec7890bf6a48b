/*
 * Holds one process-wide sink in a slot; the getter names NullSurveySink as the type to fall back
 * on.
 */
#include "SurveySink.h"

#include "SharedSlot.h"

namespace {
constinit SharedSlot<SurveySink> sharedSurveySinkSlot;
} // namespace

SurveySink::~SurveySink() = default;

SurveySink& SurveySink::shared()
{
    return sharedSurveySinkSlot.get<NullSurveySink>();
}

void SurveySink::setSharedForTest(std::unique_ptr<SurveySink> sink)
{
    sharedSurveySinkSlot.set(std::move(sink));
}
