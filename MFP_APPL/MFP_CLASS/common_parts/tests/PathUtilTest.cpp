/*
 * Checks the path helpers against real folders, links and files made under a temporary home: the
 * length limit, whether one folder lies in another, the destination check with its alerts, and the
 * application name found for an extension. Most tests build their tree first and then run a table
 * of rows, whose names mark a failure. Alerts, environment and default locale are shared by the
 * whole process, so they are set before the call that depends on them.
 */
#include "mfpUtil.h"

#include "ScriptedAlerts.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

class PathUtilTest : public TempHome { };

TEST_F(PathUtilTest, PathLengthLimitIsBelow824Bytes)
{
    const QString prefix = QStringLiteral("/");
    EXPECT_TRUE(mfp_Util_ValidateFilePathLen(QString()));
    // The slash counts too: 1 + 822 gives 823 bytes, the longest path accepted here, and one more
    // byte reaches the refused 824.
    EXPECT_TRUE(mfp_Util_ValidateFilePathLen(prefix + QString(822, QLatin1Char('a'))));
    EXPECT_FALSE(mfp_Util_ValidateFilePathLen(prefix + QString(823, QLatin1Char('a'))));
    // Bytes of the file-system form count, not characters: "é" is two bytes.
    EXPECT_FALSE(mfp_Util_ValidateFilePathLen(prefix + QString(412, QChar(0x00E9))));
}

TEST_F(PathUtilTest, ChildFolderComparesWholeResolvedComponents)
{
    const QString a = path(QStringLiteral("a"));
    QDir().mkpath(a + QStringLiteral("/b"));
    QDir().mkpath(path(QStringLiteral("ab")));
    QDir().mkpath(path(QStringLiteral("outside")));
    // The link lies in a but points outside it, so its text alone gives the wrong answer. The
    // folder a must exist first, and the test stops if the link can't be made, as its row would
    // then check something else.
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("outside"))).constData(),
                  QFile::encodeName(a + QStringLiteral("/link")).constData()),
        0);
    struct Row {
        const char* name;
        QString child;
        QString folder;
        bool inside;
    };
    // Comparing plain text would fail here: the path of ab begins with that of a, and a/../ab even
    // begins with a/ but resolves to ab. A folder counts as inside itself, and one not made yet is
    // judged by where it would lie.
    const Row rows[] = {
        { "subFolder", a + QStringLiteral("/b"), a, true },
        { "sameFolder", a, a, true },
        { "folderWithTrailingSlash", a + QStringLiteral("/b"), a + QLatin1Char('/'), true },
        { "notYetMadeInside", a + QStringLiteral("/b/new"), a, true },
        { "sharedPrefixOnly", path(QStringLiteral("ab")), a, false },
        { "dotDotLeaves", a + QStringLiteral("/../ab"), a, false },
        { "linkLeaves", a + QStringLiteral("/link"), a, false },
        { "parentIsNotInside", root(), a, false },
        { "emptyPath", QString(), a, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(mfp_Util_IsChildFolder(row.child, row.folder), row.inside) << row.name;
}

TEST_F(PathUtilTest, DestinationCheckWarnsOnce)
{
    const QString writable = path(QStringLiteral("writable"));
    QDir().mkpath(writable);
    const QString readOnly = path(QStringLiteral("read-only"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString file = path(QStringLiteral("file"));
    writeTestFile(file, "x");
    struct Row {
        const char* name;
        QString path;
        bool mustExist;
        bool usable;
        const char* alert; // nullptr: none
    };
    const Row rows[] = {
        { "writableFolder", writable, true, true, nullptr },
        { "missingMayBeMade", path(QStringLiteral("missing")), false, true, nullptr },
        { "missingMustExist", path(QStringLiteral("missing")), true, false, "IDS_ERROR9_MSG_10" },
        { "fileIsNoFolder", file, false, false, "IDS_ERROR9_MSG_10" },
        { "ownerWriteBitMissing", readOnly, true, false, "IDS_ERROR4_MSG_3" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Installed anew for each row, so that an alert shown for an earlier row can't satisfy the
        // count below.
        ScriptedAlerts& alerts = ScriptedAlerts::install();
        if (row.alert)
            alerts.expect(QString::fromLatin1(row.alert));
        EXPECT_EQ(mfp_Util_CheckFilePath(row.path, row.mustExist, nullptr), row.usable);
        if (row.alert) {
            // Stops the test before front() could be called on an empty list.
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown.front().alertType, 2);
        }
        AlertService::setSharedForTest(nullptr);
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(PathUtilTest, ApplicationForAnExtensionIsTheDefaultDesktopEntrysName)
{
    // Only our own folders decide, never the machine's desktop.
    setEnv("XDG_CONFIG_DIRS", path(QStringLiteral("etc-xdg")));
    // The system's types, but none of its installed applications.
    QDir().mkpath(path(QStringLiteral("usr-share")));
    QFile::link(QStringLiteral("/usr/share/mime"), path(QStringLiteral("usr-share/mime")));
    setEnv("XDG_DATA_DIRS", path(QStringLiteral("usr-share")));
    setEnv("XDG_CURRENT_DESKTOP", QString());
    // The TIFF default names an entry that is not written below, which is the case of a default
    // that is not installed.
    writeTestFile(home() + QStringLiteral("/.config/mimeapps.list"),
        "[Default Applications]\napplication/pdf=tessaro-viewer.desktop\nimage/tiff=tessaro-gone.desktop\n");
    // The action group comes first, so a reader that takes the first Name in the file would answer
    // Print Pages. The German row asks with de_DE and must still find Name[de].
    writeTestFile(home() + QStringLiteral("/.local/share/applications/tessaro-viewer.desktop"),
        "[Desktop Action Print]\nName=Print Pages\n\n[Desktop Entry]\nType=Application\n"
        "Name[de]=Seitenbetrachter\nName=Page Viewer\nExec=true %f\nMimeType=application/pdf;\n");
    struct Row {
        const char* name;
        const char* extension;
        QLocale locale;
        QString application; // null: none
    };
    const Row rows[] = {
        { "extensionWithoutDot", "pdf", QLocale::c(), QStringLiteral("Page Viewer") },
        { "extensionWithDot", ".pdf", QLocale::c(), QStringLiteral("Page Viewer") },
        { "nameInTheUsersLanguage", "pdf", QLocale(QLocale::German, QLocale::Germany),
            QStringLiteral("Seitenbetrachter") },
        { "defaultEntryThatIsNotInstalled", "tif", QLocale::c(), QString() },
        { "extensionOfNoKnownType", "tessaro-none", QLocale::c(), QString() },
        { "noExtension", "", QLocale::c(), QString() },
    };
    // QLocale() copies the current default, which is process-wide and has to be put back for later
    // tests.
    const QLocale saved;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QLocale::setDefault(row.locale);
        EXPECT_EQ(mfp_Util_GetAppNameByExtention(QString::fromLatin1(row.extension)), row.application);
    }
    QLocale::setDefault(saved);
}

} // namespace
