#pragma once

// Pictures the widget tests write for a person to look at: build/test-output.

#include <QDir>
#include <QString>
#include "TestPaths.h"

inline QString testOutputPath(const QString& name)
{
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}
