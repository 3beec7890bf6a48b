/*
 * Holds one unowned pointer to the running job, cleared if that job is destroyed while still
 * registered.
 */
#include "OneClickJobAccess.h"

namespace {
OneClickJobAccess* gRunning = nullptr;
} // namespace

OneClickJobAccess::~OneClickJobAccess()
{
    if (gRunning == this)
        gRunning = nullptr;
}

OneClickJobAccess* OneClickJobAccess::running()
{
    return gRunning;
}

void OneClickJobAccess::setRunning(OneClickJobAccess* job)
{
    gRunning = job;
}
