/*
 * Holds the registered queue's pointer without owning it; a dying queue clears it only while it is
 * still the registered one.
 */
#include "SaveAndMailQueue.h"

namespace {
SaveAndMailQueue* gQueue = nullptr;
} // namespace

SaveAndMailQueue::~SaveAndMailQueue()
{
    if (gQueue == this)
        gQueue = nullptr;
}

SaveAndMailQueue* SaveAndMailQueue::current()
{
    return gQueue;
}

void SaveAndMailQueue::setCurrent(SaveAndMailQueue* queue)
{
    gQueue = queue;
}
