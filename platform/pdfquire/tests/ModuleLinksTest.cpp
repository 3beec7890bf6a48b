#include "NeededLibraries.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* library;
    const char* dependency;
    bool needed;
};

} // namespace

// The OCR engine and the PDF renderer bring about a hundred shared libraries;
// only the modules loaded on first use may name them, so a program that
// writes PDFs from pictures does not load them at start.
TEST(ModuleLinks, OcrAndRendererAreNeededOnlyByTheirModules)
{
    const LinkCase cases[] = {
        {"libPDFQuire.so", "libtesseract", false},
        {"libPDFQuire.so", "liblept", false},
        {"libPDFQuire.so", "libpoppler", false},
        {"libTsrPdfPages.so", "libpoppler", false},
        {"libPDFQuireOcr.so", "libtesseract", true},
        {"libPDFQuireOcr.so", "liblept", true},
        {"libTsrPdfPagesPoppler.so", "libpoppler-qt6", true},
    };
    for (const LinkCase& link : cases) {
        const QString path = tessaroBundlePath("/lib/") + QLatin1String(link.library);
        ASSERT_FALSE(neededLibraries(path).isEmpty()) << qPrintable(path);
        EXPECT_EQ(needsLibrary(path, QLatin1String(link.dependency)), link.needed)
            << link.library << " and " << link.dependency;
    }
}
