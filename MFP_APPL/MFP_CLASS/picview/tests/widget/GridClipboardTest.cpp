// Copy, paste and trash through the system clipboard and the desktop trash,
// with the clipboard the offscreen platform keeps for the process.

#include "GridActionFixture.h"

#include "MFPGlobalRecord.h"
#include "OutputFile.h"
#include "Pasteboard.h"
#include "ShelfwrightWrapper.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// Drives the grid's copy, paste and trash actions from outside and checks what lands on the
// clipboard, on disk, in the image index and in the recorded refreshes, alerts and dialogs. A test
// first builds a grid, usually with showFolder, then fills the clipboard through the grid's own
// copy or as another application would, and then runs the action. Expected dialogs and alerts are
// registered before the action, because they come up while it runs. Clipboard and gMFPGlobal are
// process-wide, so a test sets the parts it depends on itself.
class GridClipboard : public GridActionFixture {
protected:
    // What another application puts on the clipboard when it copies files.
    static void otherApplicationCopies(const QStringList& paths)
    {
        // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
        // It carries URLs only, without the gnome entry or a picture, so the paste has to work
        // from the URL list alone.
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : paths)
            urls.append(QUrl::fromLocalFile(file));
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Hidden files are included so that a leftover temporary with a dot name shows up in the
    // comparisons. Sorting by name lets tests compare against a fixed list.
    QStringList folderFiles() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Counts from the start of the test, not since the last action, so expected numbers are
    // totals. A paste that changed something gives 2, one that failed gives 1.
    int refreshes() const { return int(neighbours.actions.count(QStringLiteral("refresh"))); }
};

TEST_F(GridClipboard, ACopiedPictureGoesOutAsAFileAFileManagerPastes)
{
    showFolder(2);
    grid->performCopyAction({ files[1] });
    // The clipboard keeps ownership of this object; it must not be used after the clipboard's
    // content is replaced.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage()) << "one picture also goes as a picture";
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(60, 40));

    // A file manager's Paste: the copied-files entry names what to copy into its folder.
    const QString managerFolder = path(QStringLiteral("Desktop"));
    QDir().mkpath(managerFolder);
    // One copied file gives exactly two lines, the word copy and the file's URL. A newline at the
    // end would add an empty third element and fail the size check.
    const QList<QByteArray> lines = data->data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("copy"));
    // The entry holds a percent-encoded URL, so it has to be decoded before it can serve as a
    // local path.
    const QString copied = QUrl::fromEncoded(lines[1]).toLocalFile();
    ASSERT_TRUE(QFile::copy(copied, managerFolder + QLatin1Char('/') + QFileInfo(copied).fileName()));
    EXPECT_EQ(fileBytes(managerFolder + QStringLiteral("/IMG_0002.jpg")), fileBytes(files[1]));
    EXPECT_EQ(data->urls(), QList<QUrl> { QUrl::fromLocalFile(files[1]) });
}

TEST_F(GridClipboard, AFileCopiedElsewherePastesIntoThePictureFolderWithItsCategory)
{
    showFolder(1);
    const QString outside = path(QStringLiteral("Downloads/holiday.jpg"));
    writeTestFile(outside, "from a file manager");
    // Gives the source a category in the index before the paste. The same code, 1010000, is looked
    // up under the pasted path below, which shows that the category travelled with the copy.
    ASSERT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(outside, 1010000), kIndexNoErr);
    otherApplicationCopies({ outside });
    ASSERT_EQ(mfpPicView::filesInClipboard(), QStringList { outside });

    // The selected-image list names the file the paste writes over.
    const QString pasted = folder() + QStringLiteral("/holiday.jpg");
    imageList.list({ pasted });
    grid->performPasteAction();
    EXPECT_EQ(fileBytes(pasted), QByteArray("from a file manager"));
    // Starts at a value that is not the expected category, so a lookup that leaves it untouched
    // cannot pass.
    IndexCode code = -1;
    ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(pasted, &code);
    EXPECT_EQ(code, 1010000);
    EXPECT_EQ(imageList.removed, QStringList { pasted }) << "the copy leaves the selected-image list";
    EXPECT_EQ(refreshes(), 2) << "once more because something changed";
}

// A paste goes into the folder the panel shows: the save folder in My Box, the
// chosen picture folder in the folder view, whichever folder was chosen last.
TEST_F(GridClipboard, APasteGoesIntoTheFolderThePanelShows)
{
    showFolder(1);
    const QString myBox = path(QStringLiteral("Pictures/Tessaro"));
    QDir().mkpath(myBox);
    gMFPGlobal.autoSaveDir = DirInfo::forFolder(myBox);
    const QString outside = path(QStringLiteral("Downloads/harbour.jpg"));
    writeTestFile(outside, "from a file manager");
    struct Row {
        const char* name;
        std::int32_t diskViewMode;
        QString into;
    } rows[] = {
        {"myBox", 5, myBox},
        {"folder", 6, folder()},
    };
    for (const Row& row : rows) {
        // Only the second mode differs between the rows: 5 sends the paste to the save folder, 6
        // to the chosen picture folder. Both folders stay set throughout, so the mode alone
        // decides the destination.
        viewModes.setModes(6, row.diskViewMode);
        otherApplicationCopies({outside});
        grid->performPasteAction();
        EXPECT_EQ(fileBytes(row.into + QStringLiteral("/harbour.jpg")), QByteArray("from a file manager")) << row.name;
        // Removes the copy so that the folder listing after the loop can be compared with the one
        // original picture.
        QFile::remove(row.into + QStringLiteral("/harbour.jpg"));
    }
    EXPECT_EQ(folderFiles(), QStringList {QStringLiteral("IMG_0001.jpg")});
    // The global record outlives this test, so the save folder is cleared for the tests that
    // follow.
    gMFPGlobal.autoSaveDir = DirInfo {};
}

TEST_F(GridClipboard, PastingIntoTheSourceFolderDuplicatesUnderAFreeName)
{
    showFolder(1);
    // The name the duplicate will get, IMG_0001 plus _0001, is listed beforehand. If the paste
    // treated the duplicate as an ordinary copy, this entry would be recorded as removed.
    imageList.list({ folder() + QStringLiteral("/IMG_0001_0001.jpg") });
    grid->performCopyAction({ files[0] });
    grid->performPasteAction();
    EXPECT_EQ(folderFiles(), QStringList({ QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0001_0001.jpg") }));
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/IMG_0001_0001.jpg")), fileBytes(files[0]));
    EXPECT_TRUE(dialogs->seen.isEmpty()) << "no question";
    EXPECT_TRUE(imageList.removed.isEmpty()) << "a duplicate is no copy into the list's folder";
}

// One answer to the conflict panel and the folder's state after it. The file c.jpg meets no
// existing file, so thirdCopied is false only where the answer ends the whole paste: cancel leaves
// 2 files, the other answers 3.
struct ConflictCase {
    const char* name;
    std::function<int(QDialog&)> answer;
    QByteArray first; // the first existing file afterwards
    QByteArray second;
    bool thirdCopied;
};

class GridPasteConflicts : public GridClipboard, public ::testing::WithParamInterface<ConflictCase> {};

// Three files pasted, the first two meeting files of their names: the panel
// asks once, then the apply-to-all box repeats the answer.
TEST_P(GridPasteConflicts, FollowTheAnswer)
{
    const ConflictCase& row = GetParam();
    showFolder(0);
    const QStringList sources { path(QStringLiteral("in/a.jpg")), path(QStringLiteral("in/b.jpg")),
        path(QStringLiteral("in/c.jpg")) };
    for (const QString& source : sources)
        writeTestFile(source, "new " + QFileInfo(source).fileName().toLatin1());
    // Old and new contents differ for each name, so the bytes alone tell whether a file was
    // replaced or kept.
    writeTestFile(folder() + QStringLiteral("/a.jpg"), "old a.jpg");
    writeTestFile(folder() + QStringLiteral("/b.jpg"), "old b.jpg");
    // Registered once although two files conflict; the second conflict has to be settled by the
    // apply-to-all box.
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), row.answer);
    otherApplicationCopies(sources);
    grid->performPasteAction();
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/a.jpg")), row.first);
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/b.jpg")), row.second);
    EXPECT_EQ(QFileInfo::exists(folder() + QStringLiteral("/c.jpg")), row.thirdCopied);
    EXPECT_EQ(folderFiles().size(), row.thirdCopied ? 3 : 2) << "no temporary file left";
}

// The second argument of press ticks the apply-to-all box; cancel needs none, as it stops at the
// first conflict. With keepAll the paste still goes on to c.jpg, which has nothing to overwrite.
INSTANTIATE_TEST_SUITE_P(Picview, GridPasteConflicts,
    ::testing::Values(
        ConflictCase{"overwriteAll", GridActionFixture::press("oOverwriteBtn", true), "new a.jpg", "new b.jpg", true},
        // A file the user chose to keep is never replaced by a later "all".
        ConflictCase{"keepAll", GridActionFixture::press("oNotOverwriteBtn", true), "old a.jpg", "old b.jpg", true},
        ConflictCase{"cancel", GridActionFixture::press("oCancelBtn"), "old a.jpg", "old b.jpg", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridClipboard, AFailedCopyOverAFileLeavesThatFileAsItWas)
{
    showFolder(1);
    const QString source = path(QStringLiteral("in/IMG_0001.jpg"));
    writeTestFile(source, "the newer picture");
    const QByteArray before = fileBytes(files[0]);
    // Makes the write fail at its last step, after the user has already agreed to overwrite. The
    // old file must therefore stay intact until the new one is complete.
    OutputFile::setBeforeCommitHookForTest([](const QString&, const QString&) { return kDskFulErr; });
    dialogs->expectDialog(QStringLiteral("MFPCopyAlertPanelController"), press("oOverwriteBtn"));
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_118"));
    otherApplicationCopies({ source });
    grid->performPasteAction();
    EXPECT_EQ(fileBytes(files[0]), before);
    EXPECT_EQ(folderFiles(), QStringList { QStringLiteral("IMG_0001.jpg") });
    EXPECT_EQ(alerts->beeps, 1);
    EXPECT_EQ(refreshes(), 1) << "refreshed though nothing changed";
}

// The limit is on folder bytes plus name bytes, without the slash between them: 800 + 24 = 824 is
// refused, 800 + 23 = 823 is copied.
struct LengthCase {
    const char* name;
    int folderBytes;
    int nameBytes;
    bool copied;
};

class GridPastePathLength : public GridClipboard, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(GridPastePathLength, RefusesNamesThatMakeThePathTooLong)
{
    const LengthCase& row = GetParam();
    // A picture folder whose path has exactly `folderBytes` bytes.
    QString longFolder = root();
    while (longFolder.size() < row.folderBytes) {
        // Each pass adds a slash and up to 200 letters, which keeps a folder name below the usual
        // 255-byte limit. The 1 taken off is the slash: at length 790 with 800 wanted, step is 9
        // and the path grows by 10.
        const int step = std::min<int>(200, row.folderBytes - int(longFolder.size()) - 1);
        longFolder += QLatin1Char('/') + QString(std::max(step, 1), QLatin1Char('d'));
    }
    // The loop counts characters while the limit is in bytes, and from length 799 it would
    // overshoot to 801. This check stops the test if the length is not exact.
    ASSERT_EQ(QFile::encodeName(longFolder).size(), row.folderBytes);
    ASSERT_TRUE(QDir().mkpath(longFolder));
    gMFPGlobal.picturesDir = DirInfo::forFolder(longFolder);
    // The 4 bytes taken off are the extension, so 24 gives twenty letters and .jpg.
    const QString name = QString(row.nameBytes - 4, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString source = path(QStringLiteral("in/") + name);
    writeTestFile(source, "x");
    if (!row.copied)
        alerts->expect(QStringLiteral("IDS_TESRX_MSG_118"));
    makeGrid(QSize(200, 100), 1);
    otherApplicationCopies({ source });
    grid->performPasteAction();
    EXPECT_EQ(QFileInfo::exists(longFolder + QLatin1Char('/') + name), row.copied);
    if (!row.copied) {
        // Has to stop the test on a mismatch, since the next line reads the first alert.
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_TRUE(alerts->shown[0].messageText.contains(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Picview, GridPastePathLength,
    ::testing::Values(LengthCase{"reaches824", 800, 24, false}, LengthCase{"below824", 800, 23, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no picture folder chosen the destination path is empty; joined with
// a file name it would name a file in the root folder.
class GridPasteWithoutFolder : public GridClipboard, public ::testing::WithParamInterface<const char*> {};

TEST_P(GridPasteWithoutFolder, PastesNothing)
{
    makeGrid(QSize(200, 100), 1);
    gMFPGlobal.picturesDir = DirInfo {};
    // The temporary root's own name makes a file name that is unlikely to exist in the system's
    // root folder, so a wrongly placed copy would show as a new entry there.
    const QString unique = QFileInfo(root()).fileName();
    const QString source = path(QStringLiteral("in/") + unique + QStringLiteral(".jpg"));
    writeTestFile(source, "x");
    // The parameter is a C string, so its text is compared, not its pointer.
    if (QLatin1String(GetParam()) == QLatin1String("file")) {
        otherApplicationCopies({ source });
    } else {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
    }
    const QStringList rootBefore = QDir(QStringLiteral("/")).entryList(QDir::Files);
    grid->performPasteAction();
    const QStringList rootAfter = QDir(QStringLiteral("/")).entryList(QDir::Files);
    // Deletes what a wrong paste left in the root folder, so that a failing run does not affect
    // the next one.
    for (const QString& added : rootAfter) {
        if (!rootBefore.contains(added))
            QFile::remove(QStringLiteral("/") + added);
    }
    EXPECT_EQ(rootAfter, rootBefore);
    EXPECT_EQ(alerts->beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(Picview, GridPasteWithoutFolder, ::testing::Values("file", "picture"),
    [](const auto& info) { return std::string(info.param); });

TEST_F(GridClipboard, APictureFromAnApplicationWithoutFilesPastesAsANewFile)
{
    showFolder(0);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(picture);
    grid->performPasteAction();
    ASSERT_EQ(folderFiles(), QStringList { QStringLiteral("IMG.png") });
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(QImage(folder() + QStringLiteral("/IMG.png")).pixelColor(3, 3), QColor(Qt::darkCyan));
}

TEST_F(GridClipboard, TrashStopsAtAFailureAndRefreshesStill)
{
    showFolder(3);
    QDir().mkpath(home() + QStringLiteral("/.local/share"));
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // Puts the picture in the index first; without an entry the failed lookup below would prove
    // nothing.
    ASSERT_EQ(index.easyChangeImage(files[0], 2010000), kIndexNoErr);
    // The middle path was never created, so the action succeeds on the first file, fails on the
    // second and must not reach the third.
    grid->performTrashAction({ files[0], path(QStringLiteral("gone.jpg")), files[2] });
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(QDir(path(QStringLiteral("home/.local/share/Trash/files"))).exists(QStringLiteral("IMG_0001.jpg")));
    IndexCode code = -1;
    EXPECT_NE(index.easySearchImage(files[0], &code), kIndexNoErr) << "a trashed file leaves the index";
    EXPECT_TRUE(QFileInfo::exists(files[2])) << "the action ends at the failure";
    EXPECT_EQ(alerts->beeps, 1);
    EXPECT_EQ(refreshes(), 1) << "the grid must not show the trashed file";
}

} // namespace
