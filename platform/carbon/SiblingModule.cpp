/*
 * Loads a module by absolute path from the folder of the library that holds the anchor, so the
 * loader's search path plays no part.
 */
#include "SiblingModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

void* openSiblingModule(const void* anchor, const char* fileName, QString& error)
{
    Dl_info self {};
    if (!dladdr(anchor, &self) || !self.dli_fname) {
        error = QStringLiteral("the library's own folder is unknown");
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath()
                                              + QLatin1Char('/') + QLatin1String(fileName));
    // RTLD_NOW makes a missing symbol fail here, where dlerror can still be reported.
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = QString::fromLocal8Bit(dlerror());
    return handle;
}
