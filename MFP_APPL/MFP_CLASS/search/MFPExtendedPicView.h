#pragma once

// The picture grid with a category view. So far the grouping switch alone:
// grouping 7 groups the grid by category, any other value leaves it. The
// category container and its classify button come with the category
// subsystem. Main thread only.

#include "mfpPicView.h"

class MFPExtendedPicView : public mfpPicView {
    Q_OBJECT

public:
    using mfpPicView::mfpPicView;
    using mfpPicView::mChangeSeparateMode;

    void mChangeSeparateMode(std::int32_t mode, bool isScanView);
    bool isScanView() const { return mIsScanView; }

private:
    bool mIsScanView = false;
};
