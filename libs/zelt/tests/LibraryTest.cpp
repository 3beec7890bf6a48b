// libZeltManagerWrapper.so as it ships: it needs nothing but the C and C++
// runtime, and exports exactly the names of its version script, test hooks
// and helpers not among them.

#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Runs readelf on the built wrapper library and judges its text output twice: the NEEDED entries
// against a short runtime set, and the dynamic symbol table against the names parsed from the
// linker version script. Both tests go through one helper that turns a failed run into an empty
// string. An empty answer therefore has to fail in each test: the first checks for it directly,
// the second ends up with every listed name missing from the exports.
const QString kLibrary = tessaroBundlePath("/lib/libZeltManagerWrapper.so");
const QString kExports = tessaroSourcePath("/libs/zelt/ZeltManagerWrapper.map");

QString readelf(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("readelf"), arguments + QStringList {kLibrary});
    // A readelf that can't start, runs past 30 seconds or exits with an error gives the same empty
    // string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST(ZeltLibrary, NeedsOnlyTheRuntime)
{
    const QString dynamic = readelf({QStringLiteral("-d")});
    ASSERT_FALSE(dynamic.isEmpty()) << "readelf -d failed on " << kLibrary.toStdString();
    const QSet<QString> runtime {QStringLiteral("libstdc++.so.6"), QStringLiteral("libm.so.6"),
        QStringLiteral("libgcc_s.so.1"), QStringLiteral("libc.so.6")};
    // Sanitizer builds link their own runtime as well; the pattern is open at the end so that any
    // version suffix matches.
    const QRegularExpression sanitizer(QStringLiteral("^lib(asan|ubsan|tsan)\\.so"));
    // From "(NEEDED) Shared library: [libm.so.6]" this captures "libm.so.6".
    const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    int needed = 0;
    for (auto it = entry.globalMatch(dynamic); it.hasNext(); ++needed) {
        const QString library = it.next().captured(1);
        EXPECT_TRUE(runtime.contains(library) || sanitizer.match(library).hasMatch()) << library.toStdString();
    }
    // With no NEEDED line matched the loop body never runs, so without this count a changed
    // readelf format would pass.
    EXPECT_GT(needed, 0);
}

TEST(ZeltLibrary, ExportsExactlyTheListedNames)
{
    QFile map(kExports);
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    QSet<QString> listed;
    // The indent and the closing semicolon are required, so labels such as "global:" and a "*;"
    // wildcard are not taken for names.
    const QRegularExpression cName(QStringLiteral("^\\s+([A-Za-z_][A-Za-z0-9_]*);"));
    const QRegularExpression cxxName(QStringLiteral("^\\s+\"(.+)\";"));
    for (const QString& line : QString::fromUtf8(map.readAll()).split(QLatin1Char('\n'))) {
        if (const auto m = cName.match(line); m.hasMatch())
            listed.insert(m.captured(1));
        else if (const auto m = cxxName.match(line); m.hasMatch())
            listed.insert(m.captured(1));
    }
    // Catches patterns that no longer fit the script, which would leave the list nearly empty.
    ASSERT_GT(listed.size(), 100);
    const QString symbols = readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W"), QStringLiteral("-C")});
    QSet<QString> exported;
    // Imported symbols have UND where a section number stands, so the digits keep them out. A
    // version suffix is dropped: "FUNC GLOBAL DEFAULT 12 MyNewPH@@V1" gives "MyNewPH".
    const QRegularExpression defined(
        QStringLiteral("(?:FUNC|OBJECT)\\s+(?:GLOBAL|WEAK)\\s+DEFAULT\\s+\\d+\\s+(.+?)(?:@\\S*)?$"),
        QRegularExpression::MultilineOption);
    for (auto it = defined.globalMatch(symbols); it.hasNext();)
        exported.insert(it.next().captured(1).trimmed());
    // The two differences are checked apart so that a failure shows which side has the extra name.
    EXPECT_EQ(exported - listed, QSet<QString> {});
    EXPECT_EQ(listed - exported, QSet<QString> {});
    for (const char* name : {"IPLAlloc", "RandomNumRarge", "ExecVashre_HIso_ON", "MyNewPH"})
        EXPECT_TRUE(exported.contains(QLatin1String(name))) << name;
}

} // namespace
