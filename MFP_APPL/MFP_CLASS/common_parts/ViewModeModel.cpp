/*
 * Both modes are stored before the single signal, so slots read the new pair.
 */
#include "ViewModeModel.h"

void ViewModeModel::setModes(std::int32_t viewMode, std::int32_t diskViewMode)
{
    if (viewMode == mViewMode && diskViewMode == mDiskViewMode)
        return;
    mViewMode = viewMode;
    mDiskViewMode = diskViewMode;
    emit changed();
}
