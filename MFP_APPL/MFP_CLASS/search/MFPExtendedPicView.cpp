#include "MFPExtendedPicView.h"

void MFPExtendedPicView::mChangeSeparateMode(std::int32_t mode, bool isScanView)
{
    mIsScanView = isScanView;
    mfpPicView::mChangeSeparateMode(mode);
}
