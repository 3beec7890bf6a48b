/*
 * Finds the window library's registration function by name at run time and passes it the
 * corrections object.
 */
#include "MendpixEngine.h"

#include "MendpixCorrections.h"
#include "ShelfwrightImageFix.h"

#include <QLoggingCategory>

#include <dlfcn.h>

namespace {
Q_LOGGING_CATEGORY(lcMendpixEngine, "tessaro.pdfedit.mendpix")
} // namespace

bool registerMendpixEngine(void* library)
{
    auto* registerCorrections
        = reinterpret_cast<MendpixRegisterCorrectionsProc>(dlsym(library, "MendpixRegisterCorrections"));
    // A library that lacks the function is tolerated: nothing is registered and the caller gets
    // false.
    if (!registerCorrections) {
        qCWarning(lcMendpixEngine) << "the image-fix window takes no corrections; it offers turning only";
        return false;
    }
    registerCorrections(ShelfwrightImageFixCorrections());
    return true;
}
