#include "MendpixControler.h"

namespace {
std::unique_ptr<MendpixControler>& sharedSlot()
{
    static std::unique_ptr<MendpixControler> slot;
    return slot;
}
} // namespace

MendpixControler& MendpixControler::sharedMendpixControler()
{
    std::unique_ptr<MendpixControler>& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<MendpixControler>();
    return *slot;
}

void MendpixControler::setSharedForTest(std::unique_ptr<MendpixControler> controller)
{
    sharedSlot() = std::move(controller);
}

MendpixControler::~MendpixControler() = default;

bool MendpixControler::mendpixAction(bool)
{
    return false;
}

bool MendpixControler::isColorCorrectProcessed() const
{
    return false;
}
