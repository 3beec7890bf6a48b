#pragma once

#include <QString>

// Where the tests find the sources, the build and its application folder.
// The paths differ from one checkout to the next; kept out of the test files'
// objects, they let a compiler cache share those objects between checkouts.

const char* tessaroSourceDir();
const char* tessaroBinaryDir();
const char* tessaroBundleDir();

inline QString tessaroSourcePath(const char* rest) { return QString::fromUtf8(tessaroSourceDir()) + QString::fromUtf8(rest); }
inline QString tessaroBinaryPath(const char* rest) { return QString::fromUtf8(tessaroBinaryDir()) + QString::fromUtf8(rest); }
inline QString tessaroBundlePath(const char* rest) { return QString::fromUtf8(tessaroBundleDir()) + QString::fromUtf8(rest); }
