#pragma once

// The send-to-application controller: hands saved pictures to another
// application. The core makes it at start and keeps it in
// gMFPGlobal.launchAppController. The hand-over itself comes later; until
// then the controller holds nothing. Main thread only.

#include <memory>

class mfpLaunchAPPController {
public:
    static std::unique_ptr<mfpLaunchAPPController> mInitLaunchAPPController();

    virtual ~mfpLaunchAPPController();

protected:
    mfpLaunchAPPController();
};
