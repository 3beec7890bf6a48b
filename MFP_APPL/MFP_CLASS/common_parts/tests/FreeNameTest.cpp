/*
 * Checks how a free file name is found in a folder and how moves and renames use one without
 * replacing a file. The tests put files, folders or links into an empty target folder to take
 * names, then compare the name that comes back. The naming is reached through forms taking a URL,
 * a path, Str255 buffers or a memory card source. gMFPGlobal and the hook called before a move are
 * shared by the whole process, so the fixture resets both after each test.
 */
#include "mfpUtil.h"

#include "MFPGlobalRecord.h"

#include "Clock.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

class FreeNameTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        folder = path(QStringLiteral("target"));
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // A hook may hold references to locals of the test that set it, so it is removed before
        // the next test can move a file.
        mfp_Util_SetBeforeMoveHookForTest({});
        gMFPGlobal = MFPGlobalRecord {};
        TempHome::TearDown();
    }

    void touch(const QString& name, const QByteArray& data = "x")
    {
        writeTestFile(folder + QLatin1Char('/') + name, data);
    }
    QString freeName(const QString& base, const QString& extension) const
    {
        return mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), base, extension);
    }

    QString folder;
};

struct FreeNameCase {
    const char* name;
    std::vector<const char*> files; // a name ending in "/" is a folder
    const char* base;
    const char* extension;
    const char* expected;
};

class FreeNameRule : public FreeNameTest, public ::testing::WithParamInterface<FreeNameCase> { };

TEST_P(FreeNameRule, FirstCandidateNoPictureOfThatNameHolds)
{
    for (const char* file : GetParam().files) {
        const QString entry = QString::fromUtf8(file);
        if (entry.endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + entry);
        else
            touch(entry);
    }
    EXPECT_EQ(freeName(QString::fromUtf8(GetParam().base), QString::fromUtf8(GetParam().extension)).toStdString(),
        GetParam().expected);
}

// Scan.pdf takes Scan and Scan_0001.jpg takes the first counter, so a wanted .png becomes
// Scan_0002.png. P.png takes P when .png is the wanted extension, but not when .jpg is.
INSTANTIATE_TEST_SUITE_P(Names, FreeNameRule,
    ::testing::Values(FreeNameCase { "emptyFolderKeepsTheBase", {}, "IMG", ".tif", "IMG.tif" },
        FreeNameCase { "anotherPictureKindTakesTheName", { "IMG.jpg" }, "IMG", ".tif", "IMG_0001.tif" },
        FreeNameCase {
            "counterStepsOverEveryTakenKind", { "Scan.pdf", "Scan_0001.jpg" }, "Scan", ".png", "Scan_0002.png" },
        FreeNameCase { "folderCountsAsTaken", { "IMG.jpg", "IMG_0001.pdf/" }, "IMG", ".tif", "IMG_0002.tif" },
        FreeNameCase { "jpegTakes", { "P.jpeg" }, "P", ".png", "P_0001.png" },
        FreeNameCase { "tiffTakes", { "P.tiff" }, "P", ".png", "P_0001.png" },
        FreeNameCase { "pictTakes", { "P.pct" }, "P", ".png", "P_0001.png" },
        FreeNameCase { "bitmapTakes", { "P.bmp" }, "P", ".png", "P_0001.png" },
        FreeNameCase { "wantedKindTakes", { "P.png" }, "P", ".png", "P_0001.png" },
        FreeNameCase { "otherKindsDoNotTake", { "P.png", "P.txt", "P" }, "P", ".jpg", "P.jpg" },
        FreeNameCase { "differentBaseDoesNotTake", { "IMGX.jpg" }, "IMG", ".jpg", "IMG.jpg" }),
    [](const auto& info) { return std::string(info.param.name); });

// IMG.jpg and the counters 0001 to 9999 take 10,000 names, which uses up four digits; the next
// counter, 10000, is then written with eight.
TEST_F(FreeNameTest, TenThousandTakenNamesGiveTheEightDigitForm)
{
    touch(QStringLiteral("IMG.jpg"));
    for (int n = 1; n <= 9'999; ++n)
        touch(QStringLiteral("IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(freeName(QStringLiteral("IMG"), QStringLiteral(".jpg")), QStringLiteral("IMG_00010000.jpg"));
}

// An existence check that follows links would report this name as free, because the link's target
// is not there. The link itself must count as an entry.
TEST_F(FreeNameTest, DanglingLinkTakesItsName)
{
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(folder + QStringLiteral("/IMG.jpg")).constData()), 0);
    EXPECT_EQ(freeName(QStringLiteral("IMG"), QStringLiteral(".jpg")), QStringLiteral("IMG_0001.jpg"));
}

// When lookups in an unreachable folder fail, no name looks taken; the search must tell that
// failure from a free name and give null.
TEST_F(FreeNameTest, FolderThatCannotBeSearchedIsAnErrorNotAllFree)
{
    touch(QStringLiteral("plain-file"));
    EXPECT_TRUE(mfp_Util_NSGetDocumentFileNameForPCSave(
        QUrl::fromLocalFile(folder + QStringLiteral("/plain-file")), QStringLiteral("IMG"), QStringLiteral(".jpg"))
                    .isNull());
    EXPECT_TRUE(mfp_Util_NSGetDocumentFileNameForPCSave(
        QUrl::fromLocalFile(folder + QStringLiteral("/missing")), QStringLiteral("IMG"), QStringLiteral(".jpg"))
                    .isNull());
    // Root passes permission checks, so for root the folder would still be searchable and the
    // check would fail.
    if (::geteuid() != 0) {
        // Read without execute lets names be listed but not looked up, so the state of a candidate
        // cannot be known.
        QFile::setPermissions(folder, QFileDevice::ReadOwner);
        EXPECT_TRUE(freeName(QStringLiteral("IMG"), QStringLiteral(".jpg")).isNull());
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// With a slash the base would name a place outside the folder, here its parent.
TEST_F(FreeNameTest, BaseWithSlashIsRefused)
{
    EXPECT_TRUE(freeName(QStringLiteral("../IMG"), QStringLiteral(".jpg")).isNull());
}

TEST_F(FreeNameTest, LengthPrefixedFormsFitTheirBuffer)
{
    touch(QStringLiteral("IMG.jpg"));
    Str255 base;
    Str255 extension;
    Str255 name;
    ASSERT_TRUE(base.assign(QStringLiteral("IMG")));
    ASSERT_TRUE(extension.assign(QStringLiteral(".jpg")));
    EXPECT_EQ(mfp_Util_GetSeqFileName(QUrl::fromLocalFile(folder), base, extension, &name), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("IMG_0001.jpg"));
    EXPECT_EQ(mfp_Util_GetSeqFileNameReal(folder, base, extension), QStringLiteral("IMG_0001.jpg"));

    // 252 bytes of base leave no room for "_0001.jpg": refused, buffer unchanged.
    touch(QString(250, QLatin1Char('L')) + QStringLiteral(".jpg"));
    // The plain name is 254 bytes and fits, but it is taken; with the counter it needs 250 + 9 =
    // 259 bytes, over the 255 a Str255 holds.
    ASSERT_TRUE(base.assign(QString(250, QLatin1Char('L'))));
    EXPECT_EQ(mfp_Util_GetSeqFileName(QUrl::fromLocalFile(folder), base, extension, &name), kBadNameErr);
    EXPECT_EQ(name.toString(), QStringLiteral("IMG_0001.jpg"));
}

TEST_F(FreeNameTest, TodaysFolderNamesForHandOver)
{
    // Both calls below take their folder from this global, not from an argument.
    gMFPGlobal.todaySaveDir = DirInfo::forFolder(folder);
    touch(QStringLiteral("IMG.jpg"));
    Str255 extension;
    ASSERT_TRUE(extension.assign(QStringLiteral(".jpg")));
    Str255 name;
    EXPECT_EQ(mfp_Util_GetDocumentFileNameForAESend(&name, extension), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("IMG_0001.jpg"));

    touch(QStringLiteral("Trip.pdf"));
    // Here name is both input and output: the base Trip goes in, and Trip_0001.jpg comes back
    // because Trip.pdf takes the plain name.
    ASSERT_TRUE(name.assign(QStringLiteral("Trip")));
    EXPECT_EQ(mfp_Util_GetDocumentFileNameForAESend4(&name, extension), kNoErr);
    EXPECT_EQ(name.toString(), QStringLiteral("Trip_0001.jpg"));
}

TEST_F(FreeNameTest, CardFileNames)
{
    struct Row {
        const char* name;
        QString source;
        QStringList present;
        QString expected;
    };
    const QString longBase(70, QLatin1Char('a'));
    // Digits already in the name belong to the base: DSC_0001 gets a further _0001 and is not
    // counted up to DSC_0002. A base of 70 units is cut to 64 before the extension is added. A
    // name without a dot is all base, so README.jpg takes README.
    const Row rows[] = {
        { "freeNameIsKept", QStringLiteral("DSC_0001.JPG"), {}, QStringLiteral("DSC_0001.JPG") },
        { "takenNameGetsACounter", QStringLiteral("DSC_0001.JPG"), { QStringLiteral("DSC_0001.pdf") },
            QStringLiteral("DSC_0001_0001.JPG") },
        { "longBaseIsCutTo64Units", longBase + QStringLiteral(".jpg"), {},
            QString(64, QLatin1Char('a')) + QStringLiteral(".jpg") },
        { "nameWithoutDotHasNoExtension", QStringLiteral("README"), { QStringLiteral("README.jpg") },
            QStringLiteral("README_0001") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString card = path(QStringLiteral("card/") + QString::fromLatin1(row.name));
        writeTestFile(card + QLatin1Char('/') + row.source, "jpeg");
        const QString destination = path(QStringLiteral("copies/") + QString::fromLatin1(row.name));
        QDir().mkpath(destination);
        for (const QString& file : row.present)
            writeTestFile(destination + QLatin1Char('/') + file, "x");
        QString name;
        EXPECT_EQ(mfp_Util_GetSeqFileNameForMemCard(destination, card + QLatin1Char('/') + row.source, &name), kNoErr);
        EXPECT_EQ(name, row.expected);
    }
    // A failed call empties the output, unlike the Str255 form above, which leaves its buffer
    // alone; the old text shows the difference.
    QString name = QStringLiteral("left over");
    EXPECT_NE(mfp_Util_GetSeqFileNameForMemCard(folder, folder + QStringLiteral("/gone.jpg"), &name), kNoErr);
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(FreeNameTest, MoveTakesTheFirstFreeName)
{
    touch(QStringLiteral("IMG.jpg"), "older picture");
    const QString temporary = path(QStringLiteral("work/page.tmp"));
    writeTestFile(temporary, "new page");
    QString moved;
    ASSERT_EQ(
        mfp_Util_MoveToFreeName(temporary, folder, QStringLiteral("IMG"), QStringLiteral(".jpg"), &moved), kNoErr);
    EXPECT_EQ(moved, folder + QStringLiteral("/IMG_0001.jpg"));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    QFile result(moved);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("new page"));
}

// A free name can be taken after the check, so the move itself must refuse an existing target and
// the search must then go on.
TEST_F(FreeNameTest, NameTakenBetweenCheckAndMoveIsNeverOverwritten)
{
    const QString temporary = path(QStringLiteral("work/page.tmp"));
    writeTestFile(temporary, "new page");
    int races = 0;
    // Another writer creates each wanted name just before our move, twice.
    mfp_Util_SetBeforeMoveHookForTest([&races](const QString& target) {
        // Calls 0 and 1 create IMG.jpg and IMG_0001.jpg; the third leaves IMG_0002.jpg free, so
        // that move succeeds.
        if (races++ < 2)
            writeTestFile(target, "other writer");
    });
    QString moved;
    ASSERT_EQ(
        mfp_Util_MoveToFreeName(temporary, folder, QStringLiteral("IMG"), QStringLiteral(".jpg"), &moved), kNoErr);
    EXPECT_EQ(moved, folder + QStringLiteral("/IMG_0002.jpg"));
    for (const QString& other : { QStringLiteral("/IMG.jpg"), QStringLiteral("/IMG_0001.jpg") }) {
        QFile file(folder + other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("other writer"));
    }
}

TEST_F(FreeNameTest, TemporaryNameIsIdentitySecondsAndTicks)
{
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    Clock::setCurrentForTest(&clock);
    clock.advance(2'000); // 120 ticks; the wall clock moves along
    Str255 extension;
    ASSERT_TRUE(extension.assign(QStringLiteral(".tiff")));
    Str255 name;
    // The identity appears as lower-case hex without a prefix, followed by the seconds and the
    // ticks with no separator. The expected seconds are read after the advance, so they match the
    // clock at the time of the call.
    ASSERT_EQ(mfp_Util_MakeUniqueFileName(&name, 0xBEEF, extension), kNoErr);
    EXPECT_EQ(name.toString(),
        QStringLiteral("beef") + QString::number(clock.now().toSecsSinceEpoch()) + QStringLiteral("120.tiff"));
}

// The taken target is given up for a free name on its base without the counter: IMG_0003.jpg leads
// to IMG.jpg, which is free, and not to IMG_0003_0001.jpg.
TEST_F(FreeNameTest, RenameNeverReplacesAndRetriesOnceUnderAFreeName)
{
    touch(QStringLiteral("scan.jpg"), "mine");
    touch(QStringLiteral("IMG_0003.jpg"), "someone else's");
    const QString renamed
        = mfp_Util_RenameFile(folder + QStringLiteral("/scan.jpg"), folder + QStringLiteral("/IMG_0003.jpg"));
    EXPECT_EQ(renamed, folder + QStringLiteral("/IMG.jpg"));
    QFile other(folder + QStringLiteral("/IMG_0003.jpg"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));

    EXPECT_EQ(mfp_Util_RenameFile(renamed, folder + QStringLiteral("/Trip.jpg")), folder + QStringLiteral("/Trip.jpg"));
}

// Null means that no rename took place. The file's own entry must not count as a name taken by
// another, or IMG.jpg would move to IMG_0001.jpg.
TEST_F(FreeNameTest, RenameToTheSameNameTouchesNothing)
{
    touch(QStringLiteral("IMG.jpg"));
    EXPECT_TRUE(mfp_Util_RenameFile(folder + QStringLiteral("/IMG.jpg"), folder + QStringLiteral("/IMG.jpg")).isNull());
    EXPECT_TRUE(mfp_Util_RenameFile2(folder + QStringLiteral("/IMG.jpg")).isNull());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/IMG.jpg")));
}

} // namespace
