// libPLUV.so as it ships: it needs nothing but the C and C++ runtime, and
// exports the C entry points only.

#include <QProcess>
#include "TestPaths.h"
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The path is worked out during static initialisation, before any test body runs, and both tests
// hand this same file to readelf.
const QString kLibrary = tessaroBundlePath("/lib/libPLUV.so");

// Runs readelf with the given options on the library and returns its standard output. A failed
// start, a run beyond 30 seconds or a non-zero exit code gives an empty string, so callers must
// treat empty as failure.
QString readelf(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("readelf"), arguments + QStringList {kLibrary});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST(PluvLibrary, NeedsOnlyTheRuntime)
{
    const QString dynamic = readelf({QStringLiteral("-d")});
    ASSERT_FALSE(dynamic.isEmpty()) << "readelf -d failed on " << kLibrary.toStdString();
    QSet<QString> needed;
    // Captures the name between the square brackets of a NEEDED line: "(NEEDED) Shared library:
    // [libc.so.6]" gives "libc.so.6".
    const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (auto it = entry.globalMatch(dynamic); it.hasNext();)
        needed.insert(it.next().captured(1));
    const QSet<QString> runtime {QStringLiteral("libstdc++.so.6"), QStringLiteral("libm.so.6"),
        QStringLiteral("libgcc_s.so.1"), QStringLiteral("libc.so.6")};
    // Sanitizer builds add their own runtime.
    const QRegularExpression sanitizer(QStringLiteral("^lib(asan|ubsan|tsan)\\.so"));
    // With no entry at all, the loop below would check nothing and pass.
    EXPECT_FALSE(needed.isEmpty());
    for (const QString& library : needed)
        EXPECT_TRUE(runtime.contains(library) || sanitizer.match(library).hasMatch()) << library.toStdString();
}

TEST(PluvLibrary, ExportsTheEntryPointsUnderTheirPlainNames)
{
    const QString symbols = readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W")});
    QSet<QString> exported;
    // The section column must be a number. An imported function shows UND there and is passed
    // over, so only functions the library itself defines are collected.
    const QRegularExpression defined(QStringLiteral("FUNC\\s+GLOBAL\\s+DEFAULT\\s+\\d+\\s+(\\S+)"));
    for (auto it = defined.globalMatch(symbols); it.hasNext();)
        exported.insert(it.next().captured(1));
    const QSet<QString> expected {
        QStringLiteral("DocumentTypeRecognize"), QStringLiteral("AdaptiveGammaGenerate"),
        QStringLiteral("GetSecondBaseGammaLUT"), QStringLiteral("GetCopyGammaLUT"),
        QStringLiteral("GetColorMaskingMatrix"), QStringLiteral("GetWindingCurveProfile"),
        QStringLiteral("SeekImageProcessingSubParameterBlock"), QStringLiteral("ConvertIntelDWORDtoDWORD"),
        QStringLiteral("ConvertIntelWORDtoWORD")};
    // Set equality fails for a missing entry point as well as for an extra export. Empty readelf
    // output fails here too.
    EXPECT_EQ(exported, expected);
}

} // namespace
