/*
 * Loads the OCR module on the first call of entryPoints() and keeps its functions in one table for
 * the life of the process; a failed load is kept as well and not tried again.
 */
#include "OcrModule_p.h"

#include "SiblingModule.h"

#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcOcrModule, "tessaro.pdfquire.ocrmodule")

namespace {

template<typename Function>
bool lookUp(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        qCWarning(lcOcrModule) << "OCR module" << kOcrModule << "lacks its entry point" << name;
    return function != nullptr;
}

OcrModule::EntryPoints loadOcrModule()
{
    QString error;
    void* handle = openSiblingModule(reinterpret_cast<const void*>(&loadOcrModule), kOcrModule, error);
    if (!handle) {
        qCWarning(lcOcrModule) << "OCR module not loaded:" << error;
        return {};
    }
    OcrModule::EntryPoints module;
    // All or nothing: one missing name gives back an empty table, so callers do not meet a
    // half-filled one.
    if (!lookUp(handle, "tsrOcrUprightTurns", module.uprightTurns)
        || !lookUp(handle, "tsrOcrWriteTextLayer", module.writeTextLayer)
        || !lookUp(handle, "tsrOcrSkewDegrees", module.skewDegrees))
        return {};
    return module;
}

} // namespace

namespace OcrModule {

const EntryPoints& entryPoints()
{
    // Threads arriving together wait here while one of them does the load.
    static const EntryPoints module = loadOcrModule();
    return module;
}

} // namespace OcrModule
