#include "SurveySink.h"

#include "SharedSlot.h"

namespace {
constinit SharedSlot<SurveySink> sharedSlot;
} // namespace

SurveySink::~SurveySink() = default;

SurveySink& SurveySink::shared()
{
    return sharedSlot.get<NullSurveySink>();
}

void SurveySink::setSharedForTest(std::unique_ptr<SurveySink> sink)
{
    sharedSlot.set(std::move(sink));
}
