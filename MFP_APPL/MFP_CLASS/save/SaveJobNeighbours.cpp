/*
 * Holds one unowned pointer and falls back to a static do-nothing object, so callers of current()
 * need no null check.
 */
#include "SaveJobNeighbours.h"

namespace {

SaveJobNeighbours* gRegistered = nullptr;

} // namespace

SaveJobNeighbours::~SaveJobNeighbours() = default;

SaveJobNeighbours& SaveJobNeighbours::current()
{
    static SaveJobNeighbours inert;
    return gRegistered ? *gRegistered : inert;
}

void SaveJobNeighbours::setCurrent(SaveJobNeighbours* neighbours)
{
    // An object that goes away must be unregistered first, or current() returns a dangling
    // reference.
    gRegistered = neighbours;
}

void SaveJobNeighbours::addItemToHistory(const QString&, bool, bool, std::int32_t) { }
void SaveJobNeighbours::redrawCurrentView() { }
void SaveJobNeighbours::removeImageFromSelectedImageView(const QString&) { }
