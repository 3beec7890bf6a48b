/*
 * Gives callers of current() an object whose requests do nothing until setCurrent() registers
 * another, so no caller has to test for null.
 */
#include "NavigationNeighbours.h"

namespace {

// Not owned: nothing here deletes it, so whoever registers an object must pass nullptr to
// setCurrent() before destroying it.
NavigationNeighbours* gCurrent = nullptr;

} // namespace

NavigationNeighbours::~NavigationNeighbours() = default;

NavigationNeighbours& NavigationNeighbours::current()
{
    static NavigationNeighbours inert;
    return gCurrent ? *gCurrent : inert;
}

void NavigationNeighbours::setCurrent(NavigationNeighbours* neighbours)
{
    gCurrent = neighbours;
}

void NavigationNeighbours::changeBrowserTab(std::int32_t) { }
void NavigationNeighbours::changeDirectory(const QString&) { }
void NavigationNeighbours::myBoxItemSelectedByIDXCategory(std::int32_t) { }
void NavigationNeighbours::myBoxItemSelected(const QString&, const QString&, const QString&) { }
void NavigationNeighbours::historyItemSelected(const QString&, const QString&, const QString&) { }
void NavigationNeighbours::memCardItemSelected(const QString&, const QString&, const QString&) { }
void NavigationNeighbours::updateSelectedImagesAfterCopyFile(const QString&) { }
void NavigationNeighbours::changeDirNameFrom(const QString&, const QString&) { }
void NavigationNeighbours::flushCache() { }

bool NavigationNeighbours::currentViewHasPictures()
{
    return false;
}
void NavigationNeighbours::changeImagesOfIDXCategory(const QStringList&, std::int32_t) { }
// The inert object answers sub-type 2 here and no pictures above, so callers get a definite value
// with nothing registered.
std::int32_t NavigationNeighbours::browserSubType() { return 2; }
void NavigationNeighbours::executeView() { }
