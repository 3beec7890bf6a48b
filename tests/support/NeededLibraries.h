#pragma once

// The shared libraries a library or program file names as needed (its
// DT_NEEDED entries, as the dynamic loader reads them), for tests that keep
// heavy dependencies out of what every program loads at start.

#include <QStringList>

// Empty when the file cannot be read as a 64-bit ELF file.
QStringList neededLibraries(const QString& path);

// Whether any needed library's name starts with `prefix` ("libpoppler").
bool needsLibrary(const QString& path, const QString& prefix);
