#pragma once

#include "MacTypes.h"

// The one table from errno to the classic status codes the alerts know.
StatusCode statusFromErrno(int error);
// The status for the errno left by the last failed system call.
StatusCode lastErrnoStatus();
