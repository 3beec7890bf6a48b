#include "NeededLibraries.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// PDF pages are drawn by a module loaded on the first PDF (PdfPageSource):
// the renderer and the hundred libraries it brings stay out of every program
// that reads pictures.
TEST(ModuleLinks, PdfRendererIsNotNeededByTheReaders)
{
    const QString path = tessaroBundlePath("/lib/libIntakery.so");
    ASSERT_FALSE(neededLibraries(path).isEmpty()) << qPrintable(path);
    EXPECT_FALSE(needsLibrary(path, QStringLiteral("libpoppler")));
}
