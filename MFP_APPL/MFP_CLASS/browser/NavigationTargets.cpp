/*
 * Holds the registered receiver of the navigation requests and supplies the default bodies: empty
 * for requests, false or 2 for questions.
 */
#include "NavigationTargets.h"

namespace {

// Plain pointer without ownership: unregister the object with nullptr before destroying it, or
// current() would return a dangling reference.
NavigationTargets* gCurrent = nullptr;

} // namespace

NavigationTargets::~NavigationTargets() = default;

NavigationTargets& NavigationTargets::current()
{
    // Built on the first call and kept until the program ends, so its reference stays valid after
    // another object is registered.
    static NavigationTargets inert;
    return gCurrent ? *gCurrent : inert;
}

void NavigationTargets::setCurrent(NavigationTargets* neighbours)
{
    gCurrent = neighbours;
}

void NavigationTargets::changeBrowserTab(std::int32_t) { }
void NavigationTargets::changeDirectory(const QString&) { }
void NavigationTargets::myBoxItemSelectedByIDXCategory(std::int32_t) { }
void NavigationTargets::myBoxItemSelected(const QString&, const QString&, const QString&) { }
void NavigationTargets::historyItemSelected(const QString&, const QString&, const QString&) { }
void NavigationTargets::memCardItemSelected(const QString&, const QString&, const QString&) { }
void NavigationTargets::updateSelectedImagesAfterCopyFile(const QString&) { }
void NavigationTargets::changeDirNameFrom(const QString&, const QString&) { }
void NavigationTargets::flushCache() { }

bool NavigationTargets::currentViewHasPictures()
{
    return false;
}
void NavigationTargets::changeImagesOfIDXCategory(const QStringList&, std::int32_t) { }
std::int32_t NavigationTargets::browserSubType() { return 2; }
void NavigationTargets::executeView() { }
