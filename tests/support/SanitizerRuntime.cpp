#include "SanitizerRuntime.h"

#include <QFile>
#include <QRegularExpression>

QString sanitizerRuntimeForPreload()
{
#ifdef TESSARO_SHARED_SANITIZER_RUNTIME
    return QStringLiteral(TESSARO_SHARED_SANITIZER_RUNTIME);
#endif
    // The runtime this test program was linked with, as it is mapped now.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression runtime(QStringLiteral(R"((/\S*/lib[at]san\.so[.\d]*)$)"));
    // Read whole: the file reports no size, so QFile would see its end at once.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch match = runtime.match(QString::fromLocal8Bit(line).trimmed());
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}
