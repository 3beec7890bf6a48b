/*
 * Loads the poppler module when a first PDF is opened and passes each path to its entry point,
 * giving the caller ownership of the result.
 */
#include "PdfPageSource.h"

#include "SiblingModule.h"

#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcPdfPages, "tessaro.pdfpages")

namespace {

decltype(&tsrPdfPagesOpen) loadModule()
{
    QString error;
    void* handle = openSiblingModule(reinterpret_cast<const void*>(&loadModule), kPdfPagesModule, error);
    if (!handle) {
        qCWarning(lcPdfPages) << "PDF page module not loaded:" << error;
        return nullptr;
    }
    auto open = reinterpret_cast<decltype(&tsrPdfPagesOpen)>(dlsym(handle, "tsrPdfPagesOpen"));
    if (!open)
        qCWarning(lcPdfPages) << "PDF page module" << kPdfPagesModule << "lacks its entry point";
    return open;
}

} // namespace

std::unique_ptr<PdfPageSource> PdfPageSource::open(const QString& path)
{
    // Initialised once per process, even with threads racing here; a failed load stays null, so
    // later calls return null without retrying.
    static const auto moduleOpen = loadModule();
    return std::unique_ptr<PdfPageSource>(moduleOpen ? moduleOpen(path) : nullptr);
}
