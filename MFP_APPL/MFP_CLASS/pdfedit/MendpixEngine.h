#pragma once

// The application owns the photo-correction engine; the image-fix window,
// in its own library, reaches it only through the corrections object handed
// over here when the bridge loads that library.

// Registers the image library's corrections with the window library loaded
// at `library` (a dlopen handle). False when that library takes none.
bool registerMendpixEngine(void* library);
