#include "SurveySink.h"

namespace {
std::unique_ptr<SurveySink>& sharedSlot()
{
    static std::unique_ptr<SurveySink> sink;
    return sink;
}
} // namespace

SurveySink::~SurveySink() = default;

SurveySink& SurveySink::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<NullSurveySink>();
    return *slot;
}

void SurveySink::setSharedForTest(std::unique_ptr<SurveySink> sink)
{
    sharedSlot() = std::move(sink);
}
