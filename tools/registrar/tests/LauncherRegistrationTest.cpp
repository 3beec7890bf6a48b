/*
 * Runs the launcher registration against real files and checks what it leaves on disk. The fixture
 * lays out a bundle folder with an Info.plist and names the list's path; a test then puts a list,
 * a damaged file or an obstacle there, calls run() and compares the list, its mode, its time or
 * the told text. Parameterised suites repeat one body for damaged lists, wrongly typed values and
 * paths that are no regular file. The last test calls checkAppVersion directly, without the
 * fixture.
 */
#include "LauncherRegistration.h"

#include "PlatformPaths.h"
#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Must equal the TESSARO_VERSION the registration code is built with: checkAppVersion compares
// against that, and with any other value here "Version" would not be stored and the default
// expectedEntry() would not match.
constexpr auto kOurVersion = "4.0.9";

class LauncherList : public TempHome {
protected:
    // Every fixture test starts with the bundle at this build's version, so the version is stored
    // by default; a test of another case calls installedVersion again.
    void SetUp() override
    {
        TempHome::SetUp();
        places.bundlePath = path(QStringLiteral("Programs/Tessaro Utilities/Tessaro.app"));
        places.listPath = PlatformPaths::dataDir() + QStringLiteral("/Brevant path.plist");
        installedVersion(QString::fromLatin1(kOurVersion));
    }

    // The registered folder's Info.plist; an empty version removes the file.
    void installedVersion(const QString& version)
    {
        const QString info = places.bundlePath + QStringLiteral("/share/Tessaro/Info.plist");
        QDir().mkpath(QFileInfo(info).absolutePath());
        if (version.isEmpty()) {
            QFile::remove(info);
            return;
        }
        // A failing ASSERT ends only this helper. Called from a test body, the test goes on with
        // the failure recorded.
        ASSERT_TRUE(PropertyList::writeFile(info, QVariantMap{{QStringLiteral("CFBundleName"), QStringLiteral("Tessaro")},
                                                              {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tessaro")},
                                                              {QStringLiteral("CFBundleVersion"), version}}));
    }

    void writeList(const QVariantMap& root)
    {
        ASSERT_TRUE(PropertyList::writeFile(places.listPath, root));
    }

    // An unreadable list gives a marker map and not an empty one, so it cannot pass for a list
    // that was read and held nothing.
    QVariantMap readList() const
    {
        const auto value = PropertyList::readFile(places.listPath);
        return value ? value->toMap() : QVariantMap{{QStringLiteral("unreadable"), true}};
    }

    // A missing or wrongly typed level turns into an empty map on the way down, so the comparison
    // fails plainly instead of needing checks at each step.
    QVariantMap ourEntry() const
    {
        return readList().value(QStringLiteral("Applications")).toMap().value(QStringLiteral("Tessaro_4_0")).toMap();
    }

    // An invalid QVariant means that no "Version" key is expected at all, which differs from an
    // empty version.
    QVariantMap expectedEntry(const QVariant& version = QString::fromLatin1(kOurVersion)) const
    {
        QVariantMap entry{{QStringLiteral("AppPath"), places.bundlePath}, {QStringLiteral("AppName"), QStringLiteral("Tessaro")}};
        if (version.isValid())
            entry.insert(QStringLiteral("Version"), version);
        return entry;
    }

    // Runs the registration; answers what it told on standard error.
    QString run()
    {
        // Each failure ends in one newline, so the tests count newlines to count messages. The
        // status is checked here on every run, failed ones included.
        QString told;
        QTextStream errors(&told);
        EXPECT_EQ(CreateBrevantPlist(places, errors), 0);
        errors.flush();
        return told;
    }

    // Looks at the path itself without following a link. The mask drops the file type: 0100664
    // becomes 0664. A path that cannot be examined gives 0.
    static mode_t modeOf(const QString& file)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Dates the list back, so a later write shows in its modification time.
    void ageList()
    {
        // listTime() counts whole seconds, so two writes in quick succession could look alike; a
        // date this far back cannot be confused with a fresh write.
        const utimbuf old{1'000'000'000, 1'000'000'000};
        ASSERT_EQ(::utime(QFile::encodeName(places.listPath).constData(), &old), 0);
    }

    qint64 listTime() const { return QFileInfo(places.listPath).lastModified().toSecsSinceEpoch(); }

    LauncherRegistrationPlaces places;
};

TEST_F(LauncherList, AFirstRegistrationMakesThePrivateFolderAndASharedList)
{
    // Only a missing folder goes through ensurePrivateDir; one that exists keeps its own mode, and
    // the 0700 below would prove nothing.
    QDir(PlatformPaths::dataDir()).removeRecursively();

    EXPECT_EQ(run(), QString());

    EXPECT_EQ(modeOf(QFileInfo(places.listPath).absolutePath()), 0700u);
    // The mode comes from fchmod on the open file, so the umask takes nothing from it.
    EXPECT_EQ(modeOf(places.listPath), 0664u);
    EXPECT_EQ(readList(), (QVariantMap{{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Tessaro_4_0"), expectedEntry()}}}}));
}

TEST_F(LauncherList, OtherApplicationsAndKeysSurviveUnchanged)
{
    const QVariantMap other{{QStringLiteral("AppPath"), QStringLiteral("/opt/Other.app")}, {QStringLiteral("Version"), 2}};
    writeList({{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Other_1_0"), other},
                                                            {QStringLiteral("Tessaro_4_0"), QVariantMap{{QStringLiteral("Extra"), true}}}}},
               {QStringLiteral("ListVersion"), 3}});

    run();

    const QVariantMap root = readList();
    EXPECT_EQ(root.value(QStringLiteral("ListVersion")), QVariant(qint64(3)));
    const QVariantMap applications = root.value(QStringLiteral("Applications")).toMap();
    EXPECT_EQ(applications.value(QStringLiteral("Other_1_0")).toMap().value(QStringLiteral("AppPath")), QStringLiteral("/opt/Other.app"));
    // setText touches only its own keys, so "Extra" inside our entry has to survive beside the
    // three written values.
    QVariantMap entry = expectedEntry();
    entry.insert(QStringLiteral("Extra"), true);
    EXPECT_EQ(ourEntry(), entry);
}

// In the second run path and name already match; the matching version alone marks the list as
// changed and has it written again.
TEST_F(LauncherList, OurInstalledVersionRewritesTheSameValuesEveryRun)
{
    run();
    ageList();

    run();

    EXPECT_NE(listTime(), 1'000'000'000);
    EXPECT_EQ(ourEntry(), expectedEntry());
}

TEST_F(LauncherList, AnotherInstalledVersionLeavesAnUnchangedListUnwrittenButShared)
{
    // Three versions show where a value came from: 4.0.7 stands in the list, 4.0.8 in the bundle
    // and 4.0.9 is this build's. As 4.0.8 is not 4.0.9, the stored 4.0.7 must stay.
    installedVersion(QStringLiteral("4.0.8"));
    writeList({{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Tessaro_4_0"), expectedEntry(QStringLiteral("4.0.7"))}}}});
    // Starting from 0600 shows that the unwritten list still gets its mode. The dating back comes
    // after writeList, which would otherwise renew the time; changing a mode leaves the
    // modification time alone.
    ASSERT_EQ(::chmod(QFile::encodeName(places.listPath).constData(), 0600), 0);
    ageList();

    EXPECT_EQ(run(), QString());

    EXPECT_EQ(listTime(), 1'000'000'000);
    EXPECT_EQ(modeOf(places.listPath), 0664u);
    EXPECT_EQ(ourEntry(), expectedEntry(QStringLiteral("4.0.7")));
}

TEST_F(LauncherList, WithoutAnInstalledInfoTheVersionIsNeitherAddedNorRemoved)
{
    installedVersion({});
    run();
    EXPECT_EQ(ourEntry(), expectedEntry(QVariant()));

    QVariantMap entry = expectedEntry(QStringLiteral("3.1"));
    // The outdated path forces a real write, so 3.1 is shown to survive a rewrite and not just an
    // untouched file.
    entry.insert(QStringLiteral("AppPath"), QStringLiteral("/old/place/Tessaro.app"));
    writeList({{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Tessaro_4_0"), entry}}}});
    run();
    EXPECT_EQ(ourEntry(), expectedEntry(QStringLiteral("3.1")));
}

struct DamagedListCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // A function, so that the bytes are built when the case runs and not when the cases are
    // registered.
    std::function<QByteArray()> bytes;
};

class DamagedLauncherList : public LauncherList, public ::testing::WithParamInterface<DamagedListCase> {};

TEST_P(DamagedLauncherList, IsKeptAsBadAndReplacedByOurEntryOnly)
{
    const QByteArray damaged = GetParam().bytes();
    writeTestFile(places.listPath, damaged);

    const QString told = run();

    // Keeping the damaged file and replacing it count as one event, told in one line.
    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
    QFile kept(places.listPath + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(kept.readAll() == damaged);
    EXPECT_EQ(readList(), (QVariantMap{{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Tessaro_4_0"), expectedEntry()}}}}));
    EXPECT_EQ(modeOf(places.listPath), 0664u);
}

// The first two cases fail in parsing, the array parses but fails the check for a dictionary root,
// and the last is refused for its size.
INSTANTIATE_TEST_SUITE_P(Registrar, DamagedLauncherList,
    ::testing::Values(
        DamagedListCase{"garbage", [] { return QByteArray("\x01\x02not a list at all"); }},
        DamagedListCase{"truncatedXml", [] { return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Applications</key>"); }},
        DamagedListCase{"rootIsAnArray", [] { return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"); }},
        DamagedListCase{"seventeenMebibytes", [] {
            // Well-formed XML around 17,825,792 bytes of padding, so its size is the only reason
            // to refuse it.
            QByteArray big("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Padding</key><string>");
            big.append(QByteArray(17 * 1024 * 1024, 'x'));
            return big.append("</string></dict></plist>");
        }}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrongTypeCase {
    const char* name;
    QVariantMap root;
    QVariantMap keptRoot;   // root keys other than "Applications" that must stay
};

class WrongTypesInTheList : public LauncherList, public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongTypesInTheList, BecomeDictionariesKeepingTheRest)
{
    writeList(GetParam().root);

    run();

    QVariantMap root = readList();
    EXPECT_EQ(root.value(QStringLiteral("Applications")).toMap(),
              (QVariantMap{{QStringLiteral("Tessaro_4_0"), expectedEntry()}}));
    // "Applications" has been checked by now; what remains must be exactly the other root keys, or
    // nothing in the second case.
    root.remove(QStringLiteral("Applications"));
    EXPECT_EQ(root, GetParam().keptRoot);
}

INSTANTIATE_TEST_SUITE_P(Registrar, WrongTypesInTheList,
    ::testing::Values(
        WrongTypeCase{"applicationsIsAnArray",
                      {{QStringLiteral("Applications"), QVariantList{QStringLiteral("x")}}, {QStringLiteral("Keep"), QStringLiteral("me")}},
                      {{QStringLiteral("Keep"), QStringLiteral("me")}}},
        WrongTypeCase{"ourEntryIsAString",
                      {{QStringLiteral("Applications"), QVariantMap{{QStringLiteral("Tessaro_4_0"), QStringLiteral("/x")}}}},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotAFileCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything. False means the
    // obstacle could not be made.
    bool (*make)(const QString& path);
};

class NotAListFile : public LauncherList, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAListFile, IsLeftAloneAtOnce)
{
    ASSERT_TRUE(GetParam().make(places.listPath));
    const mode_t before = modeOf(places.listPath);
    QElapsedTimer guard;   // only guards against a hang on a FIFO
    guard.start();

    // The path is examined with lstat before any open, so a FIFO without a writer cannot block the
    // run.
    const QString told = run();

    EXPECT_LT(guard.elapsed(), 60'000);
    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
    EXPECT_EQ(modeOf(places.listPath), before);
    // The run ends before readList, which is where a ".bad" copy would be made.
    EXPECT_FALSE(QFileInfo::exists(places.listPath + QStringLiteral(".bad")));
}

INSTANTIATE_TEST_SUITE_P(Registrar, NotAListFile,
    ::testing::Values(
        NotAFileCase{"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        NotAFileCase{"folder", [](const QString& at) { return QDir().mkpath(at); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherList, AnUnwritableDataFolderChangesNothingAndSaysSoOnce)
{
    // Permission bits do not stop the superuser, so the write would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    const QString folder = QFileInfo(places.listPath).absolutePath();
    // 0500 still allows looking into the folder, so the run gets as far as opening the new file.
    // After that failure the list is still missing, so no attempt to set its mode adds a second
    // message.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);

    const QString told = run();

    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(places.listPath));
}

TEST_F(LauncherList, AFileWhereTheDataFolderBelongsIsToldOnce)
{
    const QString folder = QFileInfo(places.listPath).absolutePath();
    QDir(folder).removeRecursively();
    // The path exists, so no folder is created; the list below it counts as missing, and opening
    // it for writing gives the one message.
    writeTestFile(folder, "not a folder");

    const QString told = run();

    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
}

TEST(LauncherVersion, OnlyThisBuildsVersionCounts)
{
    QTemporaryDir dir;
    const QString info = dir.path() + QStringLiteral("/share/Tessaro/Info.plist");
    QDir().mkpath(QFileInfo(info).absolutePath());
    // No Info.plist exists yet, so this covers the unreadable case. The same file is then
    // rewritten twice, which also shows that each call reads it anew.
    EXPECT_EQ(checkAppVersion(dir.path()), 0);
    ASSERT_TRUE(PropertyList::writeFile(info, QVariantMap{{QStringLiteral("CFBundleVersion"), QStringLiteral("4.0.8")}}));
    EXPECT_EQ(checkAppVersion(dir.path()), 0);
    ASSERT_TRUE(PropertyList::writeFile(info, QVariantMap{{QStringLiteral("CFBundleVersion"), QString::fromLatin1(kOurVersion)}}));
    EXPECT_EQ(checkAppVersion(dir.path()), 1);
}

} // namespace
