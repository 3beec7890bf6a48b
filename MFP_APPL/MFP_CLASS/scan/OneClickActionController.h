#pragma once

// The one-click job engine: one job at a time, started by kind. The job
// controllers come later; until then no job starts and every request answers
// false. Main thread only.

#include "ScanCodes.h"

#include <functional>

class OneClickActionController {
public:
    // Starts the job of `kind`; false at once while a job runs, and false
    // when it did not start.
    static bool oneClickAction(OneClickKind kind);
    // The controller of the running job; nullptr when none runs.
    static OneClickActionController* sharedOneClickActionController();

    // Tests see which jobs are asked for and answer for them.
    static void setJobStarterForTest(std::function<bool(OneClickKind kind)> starter);

    virtual ~OneClickActionController();
};
