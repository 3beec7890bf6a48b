#pragma once

// A core controller started on the virtual scanner, as at program start:
// the shipped model database, a private home and bundle, a manual clock,
// scripted alerts and dialogs, US English as the system region and a
// terminate call that does nothing. Tests that need more set it up around
// SetUp and startCore.

#include "mfpAppDelegate.h"
#include "mfpPicViewManage.h"

#include "Clock.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "VirtualScanner.h"

#include <memory>

class StartedCoreTest : public VirtualScannerTest {
protected:
    // Everything but the core itself: derived fixtures call startCore.
    void SetUp() override;
    void TearDown() override;

    // Makes and launches the core on an empty global record; it finds the
    // virtual A4 printer.
    void startCore();
    static void resetShared();

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    mfpPicViewManage manager;
    std::unique_ptr<mfpAppDelegate> core;
};
