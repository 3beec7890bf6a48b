/*
 * Tests setting file dates, copying files and reporting a full disk, mostly by looking at what is
 * left in the folder afterwards. Failures that are hard to bring about come from two switches of
 * OutputFile: a hook that runs just before the finished temporary file takes its final name, and a
 * limit on how much may be written. Both are set through static calls and stay in force until
 * changed, so a test that goes on to a normal write has to reset them first.
 */
#include "COutfoldry.h"
#include "ExportTestFiles.h"
#include "OutputFile.h"
#include "Outfoldry_p.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Hidden files are included so that temporary files show up, and sorting by name lets the list be
// compared directly.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(ExportTest, FileDateIsSetToTheSecond)
{
    writeTestFile(file(QStringLiteral("page.jpg")), "x");
    // Given in UTC and compared in UTC, so the result does not depend on the machine's time zone.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    ASSERT_EQ(COutfoldry::SetFileDateAtURL(url(QStringLiteral("page.jpg")), when), kNoErr);
    EXPECT_EQ(QFileInfo(file(QStringLiteral("page.jpg"))).lastModified().toUTC(), when);
    EXPECT_EQ(COutfoldry::SetFileDateAtURL(url(QStringLiteral("gone.jpg")), when), kFnfErr);
    // A default QDateTime is invalid, and the call must refuse it although the file exists.
    EXPECT_EQ(COutfoldry::SetFileDateAtURL(url(QStringLiteral("page.jpg")), QDateTime()), kParamErr);
}

TEST_F(ExportTest, CopyKeepsContentAndDateAndNeverOverwrites)
{
    const QString source = file(QStringLiteral("in/scan.tif"));
    // Three megabytes (3 * 1048576 bytes), so the copy is tested on more than a few bytes of
    // content.
    writeTestFile(source, QByteArray(3 << 20, 'k'));
    // A date long past cannot be mistaken for the time the copy itself was written.
    const QDateTime when(QDate(2019, 1, 2), QTime(3, 4, 5), Qt::UTC);
    ASSERT_EQ(COutfoldry::SetFileDateAtURL(QUrl::fromLocalFile(source), when), kNoErr);
    QDir().mkpath(file(QStringLiteral("out")));

    ASSERT_EQ(CopyFileAtURLforResult(QUrl::fromLocalFile(source), url(QStringLiteral("out/scan.tif")), true), kNoErr);
    EXPECT_EQ(fileBytes(file(QStringLiteral("out/scan.tif"))), fileBytes(source));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("out/scan.tif"))).lastModified().toUTC(), when);

    writeTestFile(file(QStringLiteral("out/kept.tif")), "the user's");
    EXPECT_EQ(CopyFileAtURLforResult(QUrl::fromLocalFile(source), url(QStringLiteral("out/kept.tif")), true), kDupFNErr);
    EXPECT_EQ(fileBytes(file(QStringLiteral("out/kept.tif"))), QByteArray("the user's"));
    EXPECT_EQ(CopyFileAtURLforResult(url(QStringLiteral("in/gone.tif")), url(QStringLiteral("out/x.tif")), true), kFnfErr);
}

TEST_F(ExportTest, ACopyWhoseNameIsTakenMeanwhileLeavesTheOtherFileAndNoTemporary)
{
    const QString source = file(QStringLiteral("in/scan.tif"));
    writeTestFile(source, "scanned");
    QDir().mkpath(file(QStringLiteral("out")));
    // The hook creates the target after the copy has started and returns kNoErr, so the commit
    // goes ahead and must itself notice that the name is taken.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString& destination) {
        writeTestFile(destination, "arrived while copying");
        return kNoErr;
    });
    EXPECT_EQ(CopyFileAtURLforResult(QUrl::fromLocalFile(source), url(QStringLiteral("out/scan.tif")), false), kDupFNErr);
    EXPECT_EQ(fileBytes(file(QStringLiteral("out/scan.tif"))), QByteArray("arrived while copying"));
    EXPECT_EQ(entries(file(QStringLiteral("out"))), QStringList({QStringLiteral("scan.tif")}));
}

TEST_F(ExportTest, ACopyOverAFileReplacesItOnlyWhenComplete)
{
    const QString source = file(QStringLiteral("in/scan.tif"));
    writeTestFile(source, "new scan");
    const QString target = file(QStringLiteral("out/scan.tif"));
    writeTestFile(target, "the old file");

    // Stops the replacement at the last moment with a full disk. The old file must still be whole,
    // since it is not touched before the commit.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString&) { return kDskFulErr; });
    EXPECT_EQ(CopyFileAtURLReplacing(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target), true), kDskFulErr);
    EXPECT_EQ(fileBytes(target), QByteArray("the old file"));
    EXPECT_EQ(entries(file(QStringLiteral("out"))), QStringList({QStringLiteral("scan.tif")})) << "no temporary left";

    // An empty hook takes the failure away, so the same call can now succeed.
    OutputFile::setBeforeCommitHookForTest({});
    EXPECT_EQ(CopyFileAtURLReplacing(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target), true), kNoErr);
    EXPECT_EQ(fileBytes(target), QByteArray("new scan"));
}

} // namespace

namespace {

// A write that fails tells why: a full disk is not a plain write error, for
// the kinds the converter writes through its output file, and nothing is
// left behind.
TEST_F(ExportTest, AFullDiskIsToldAsSuch)
{
    const QString source = writeQtPng(file(QStringLiteral("source.png")), markedPicture(300, 200, Qt::blue, 150));
    for (const char* kind : {"jpg", "pct"}) {
        SCOPED_TRACE(kind);
        const QString target = file(QStringLiteral("full/picture.") + QLatin1String(kind));
        QDir().mkpath(QFileInfo(target).path());
        // A hundred bytes are too few for either file, so the write breaks off partway.
        OutputFile::setWriteRoomForTest(100);
        EXPECT_EQ(COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), QUrl::fromLocalFile(target)), kDskFulErr);
        // Lifts the limit again before the next kind is tried.
        OutputFile::setWriteRoomForTest(-1);
        EXPECT_TRUE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

} // namespace
