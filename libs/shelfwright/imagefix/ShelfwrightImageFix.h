#pragma once

// The image library's corrections for the image-fix window, exported by
// libShelfwright.so: the application registers this object with the window
// when it loads the window's library.

#include "MendpixCorrections.h"

// One object for the process, never destroyed; safe to call from any thread.
extern "C" __attribute__((visibility("default"))) MendpixCorrections* ShelfwrightImageFixCorrections();
