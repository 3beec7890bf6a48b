/*
 * Holds one replaceable pointer to the object that answers the dialogs, and falls back to a
 * base-class object that refuses, returns null or does nothing.
 */
#include "ScanDialogNeighbours.h"

namespace {

// Built on the first call, so current() works even during static initialisation.
ScanDialogNeighbours& inert()
{
    static ScanDialogNeighbours neighbours;
    return neighbours;
}

ScanDialogNeighbours* registered = nullptr;

} // namespace

ScanDialogNeighbours::~ScanDialogNeighbours() = default;

ScanDialogNeighbours& ScanDialogNeighbours::current()
{
    return registered ? *registered : inert();
}

void ScanDialogNeighbours::setCurrent(ScanDialogNeighbours* neighbours)
{
    registered = neighbours;
}

bool ScanDialogNeighbours::mSetCurrentScanPref(std::int32_t, const ScanPref&)
{
    return false;
}

void ScanDialogNeighbours::resetCautionDialogOpenFlag(std::int32_t) { }

QWidget* ScanDialogNeighbours::applPrefDialog()
{
    return nullptr;
}

void ScanDialogNeighbours::openRejectionSheet(std::int64_t*, QWidget*) { }
