/*
 * Gives the widgets one current object to ask, or a static fallback whose base methods answer
 * neutrally, so callers need no null test.
 */
#include "WidgetNeighbours.h"

namespace {

WidgetNeighbours* gRegistered = nullptr;

} // namespace

WidgetNeighbours::~WidgetNeighbours() = default;

WidgetNeighbours& WidgetNeighbours::current()
{
    static WidgetNeighbours inert;
    return gRegistered ? *gRegistered : inert;
}

void WidgetNeighbours::setCurrent(WidgetNeighbours* neighbours)
{
    // Not owned: register nullptr before destroying the object, or current() would return a
    // dangling reference.
    gRegistered = neighbours;
}

std::int32_t WidgetNeighbours::numOnclickMenuButtons() const { return 0; }
void WidgetNeighbours::setupSearchView() { }
bool WidgetNeighbours::isOneClickJobRunning() const { return false; }
QList<std::int32_t> WidgetNeighbours::scanSourceIds() const { return {}; }
std::int32_t WidgetNeighbours::browserViewMode() const { return -1; }
