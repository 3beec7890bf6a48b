/*
 * Keeps two replaceable handlers in function-local statics, which are built on first use, so the
 * order in which other statics are initialized does not matter. Calls made before a handler is set
 * are not queued: they are logged and lost. Setting an empty function brings the logging back.
 */
#include "LaunchHooks.h"

#include "mfpLaunchArgument.h"

namespace LaunchHooks {

namespace {
std::function<void(qint64)>& bringToFrontHandler()
{
    static std::function<void(qint64)> handler;
    return handler;
}

std::function<void(int)>& buttonEventHandler()
{
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

void bringProcessToFront(qint64 pid)
{
    if (bringToFrontHandler())
        bringToFrontHandler()(pid);
    else
        qCInfo(lcLaunch) << "bring to front: process" << pid << "(no handler yet)";
}

void setBringProcessToFront(std::function<void(qint64 pid)> handler)
{
    bringToFrontHandler() = std::move(handler);
}

void oneClickActionFromSFSButton(int eventType)
{
    if (buttonEventHandler())
        buttonEventHandler()(eventType);
    else
        qCInfo(lcLaunch) << "scanner-button event" << eventType << "(no handler yet)";
}

void setOneClickActionFromSFSButton(std::function<void(int eventType)> handler)
{
    buttonEventHandler() = std::move(handler);
}

} // namespace LaunchHooks
