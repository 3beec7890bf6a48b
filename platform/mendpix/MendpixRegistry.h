#pragma once

#include "MendpixCorrections.h"

// The corrections the application registered (not owned), or null.
MendpixCorrections* registeredCorrections();
