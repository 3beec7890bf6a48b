#pragma once

// The application delegate started on one SANE device as the program starts
// it, for tests of the windows it makes.

#include "AppDelegate.h"
#include "CoreFixture.h"

#include <QString>

#include <memory>

class StartedApplication : public CoreFixture {
protected:
    void TearDown() override;

    // Returns with the windows made; the pointer is parked off every window.
    // With `handOverFolder` the program starts as a push scan starts it, on
    // that folder ("tsrfolder:").
    void startOn(const QString& device, const QString& handOverFolder = {});

    std::unique_ptr<AppDelegate> delegate;
};
