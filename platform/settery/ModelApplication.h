#pragma once

// An application a model names: an entry of its nine-entry application list,
// one of its mail applications or its page-layout application. The file name
// is a desktop-entry id; an unused list entry has empty names and creator 0.

#include "MacTypes.h"

#include <QString>

struct ModelApplication {
    QString fileName;
    QString displayName;
    FourCharCode creator = 0;
    QString url;

    friend bool operator==(const ModelApplication&, const ModelApplication&) = default;
};
