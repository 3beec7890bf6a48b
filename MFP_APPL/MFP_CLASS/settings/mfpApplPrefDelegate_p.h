#pragma once

// What the preferences dialog's general source files share.

#include "LocalizedString.h"

#include <QString>

namespace ApplPrefPrivate {

inline QString prefText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

} // namespace ApplPrefPrivate
