#include "MendpixControler.h"

#include "SharedSlot.h"

namespace {
constinit SharedSlot<MendpixControler> sharedSlot;
} // namespace

MendpixControler& MendpixControler::sharedMendpixControler()
{
    return sharedSlot.get();
}

void MendpixControler::setSharedForTest(std::unique_ptr<MendpixControler> controller)
{
    sharedSlot.set(std::move(controller));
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
