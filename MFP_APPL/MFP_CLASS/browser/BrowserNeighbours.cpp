/*
 * Keeps the pointer through which the browser reaches the core, and gives the base class answers
 * of false or empty bodies, so callers of current() need no null test.
 */
#include "BrowserNeighbours.h"

namespace {

BrowserNeighbours* gCurrent = nullptr;

} // namespace

BrowserNeighbours::~BrowserNeighbours() = default;

BrowserNeighbours& BrowserNeighbours::current()
{
    static BrowserNeighbours inert;
    return gCurrent ? *gCurrent : inert;
}

// The object is not owned: register nullptr before destroying it, or current() would return a
// dangling reference.
void BrowserNeighbours::setCurrent(BrowserNeighbours* neighbours)
{
    gCurrent = neighbours;
}

bool BrowserNeighbours::returnMain() { return false; }
bool BrowserNeighbours::changeMediaMode(std::int32_t, std::int32_t) { return false; }
void BrowserNeighbours::bringMainMenuToFront() { }
bool BrowserNeighbours::mainMenuShown() { return false; }
bool BrowserNeighbours::applicationCanQuit() { return false; }
void BrowserNeighbours::vexlorUIAction(QObject*) { }
void BrowserNeighbours::setMainMenuItemsEnabled(bool) { }
void BrowserNeighbours::openGuidance() { }
void BrowserNeighbours::openPreferences() { }
