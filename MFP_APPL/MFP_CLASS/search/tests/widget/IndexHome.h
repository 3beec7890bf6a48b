#pragma once

// A home of its own with a fresh index wrapper and category manager on a
// manual clock: the filings of one case never reach the next.

#include "Clock.h"
#include "MFPIndexManager.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <memory>

class IndexHome : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPIndexManager::setSharedForTest(std::make_unique<MFPIndexManager>());
    }
    void TearDown() override
    {
        MFPIndexManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    ManualClock clock;
};
