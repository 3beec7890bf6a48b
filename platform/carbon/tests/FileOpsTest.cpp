/*
 * Tests the FileOps helpers against real files, links, pipes and folders below the temporary home
 * of the fixture. The plain tests each build a small folder, call a helper and check both its
 * status and what is left on disk. The parameterised suites run one body over a table of cases:
 * broken reads, kinds of input file, byte names and numbered names. Names of temporaries are
 * checked against ProcessServices, as they carry the pid and start time of their writer.
 */
#include "FileOps.h"
#include "ProcessServices.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives "<missing>", so a lost file does not pass for an empty one in
// a comparison.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileOpsTest : public TempHome {};

TEST_F(FileOpsTest, RenameNeverReplacesAnExistingFile)
{
    const QString from = path(QStringLiteral("a/new.jpg"));
    const QString to = path(QStringLiteral("a/IMG.jpg"));
    writeTestFile(from, "new");
    writeTestFile(to, "kept");
    // A refused rename must leave both sides as they were, so the two contents are checked as well
    // as the status.
    EXPECT_EQ(FileOps::renameNoReplace(from, to), kDupFNErr);
    EXPECT_EQ(contents(to), QByteArray("kept"));
    EXPECT_EQ(contents(from), QByteArray("new"));
    // The same source then moves to a free name, which shows that the refusal came from the taken
    // name alone.
    const QString free = path(QStringLiteral("a/IMG_0001.jpg"));
    EXPECT_EQ(FileOps::renameNoReplace(from, free), kNoErr);
    EXPECT_EQ(contents(free), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(from));
}

TEST_F(FileOpsTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryOnFailure)
{
    const QString target = path(QStringLiteral("w/prefs.plist"));
    ASSERT_EQ(FileOps::writeAtomically(target, "one"), kNoErr);
    ASSERT_EQ(FileOps::writeAtomically(target, "two"), kNoErr);
    EXPECT_EQ(contents(target), QByteArray("two"));
    struct stat info {};
    ::stat(QFile::encodeName(target).constData(), &info);
    // The mode is read after the second write, so the file that replaced the first one must be
    // private to its owner too.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder in the way makes the final rename fail.
    const QString blocked = path(QStringLiteral("w/blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    EXPECT_NE(FileOps::writeAtomically(blocked, "x"), kNoErr);
    // The filter lists files only, so the folder `blocked` is not counted; with Hidden it would
    // show a temporary whose name starts with a dot.
    EXPECT_EQ(QDir(path(QStringLiteral("w"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "only prefs.plist may remain";
}

// Content written in pieces replaces the file only at the commit; a writer
// given up before it leaves the old file and no temporary.
TEST_F(FileOpsTest, AtomicWriterReplacesOnlyAtTheCommit)
{
    const QString folder = path(QStringLiteral("p"));
    const QString target = folder + QStringLiteral("/store.plist");
    writeTestFile(target, "old");
    // Hidden is needed here, as the temporaries start with a dot and would otherwise be missed.
    const auto files = [&folder] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
    {
        FileOps::AtomicWriter writer(target);
        ASSERT_EQ(writer.status(), kNoErr);
        // The empty write in the middle must succeed and add nothing.
        EXPECT_TRUE(writer.write("ab", 2) && writer.write("", 0) && writer.write("cde", 3));
        EXPECT_EQ(contents(target), QByteArray("old")) << "replaced before the commit";
        // The two files are the untouched target and the temporary beside it. The end of this
        // block destroys the writer without a commit.
        EXPECT_EQ(files().size(), 2);
    }
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_EQ(files(), QStringList {QStringLiteral("store.plist")}) << "the temporary of a writer given up stays";

    // A new writer on the same target starts from nothing: only its own two pieces end up in the
    // file.
    FileOps::AtomicWriter writer(target);
    EXPECT_TRUE(writer.write("new ", 4) && writer.write("content", 7));
    EXPECT_EQ(writer.commit(), kNoErr);
    EXPECT_EQ(contents(target), QByteArray("new content"));
    EXPECT_EQ(files(), QStringList {QStringLiteral("store.plist")});
}

TEST_F(FileOpsTest, CheckedReadRefusesLinksOversizeAndForeignWritableFiles)
{
    const QString file = path(QStringLiteral("r/event.plist"));
    writeTestFile(file, "12345");
    QByteArray data;
    // The size cap is inclusive: five bytes pass with a cap of 5 and are refused with a cap of 4.
    EXPECT_EQ(FileOps::readFile(file, &data, 5, FileOps::Trust::OwnedPrivate), kNoErr);
    EXPECT_EQ(data, QByteArray("12345"));
    EXPECT_EQ(FileOps::readFile(file, &data, 4), kParamErr) << "over the size cap";

    const QString link = path(QStringLiteral("r/link.plist"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_NE(FileOps::readFile(link, &data, 100), kNoErr) << "a final symbolic link is not followed";

    ::chmod(QFile::encodeName(file).constData(), 0622);
    // Mode 0622 lets group and others write, which OwnedPrivate refuses; the next line reads the
    // same file with Trust::Any, so the mode alone makes the difference.
    EXPECT_EQ(FileOps::readFile(file, &data, 100, FileOps::Trust::OwnedPrivate), kPermErr);
    EXPECT_EQ(FileOps::readFile(file, &data, 100, FileOps::Trust::Any), kNoErr);
    EXPECT_EQ(FileOps::readFile(path(QStringLiteral("r")), &data, 100), kParamErr) << "a folder is not a file";
}

// A read that cannot deliver the size the file had when it was opened is a
// failure, never a shorter file: the file shrinks, or the read itself fails.
struct BrokenRead {
    const char* name;
    // Runs between the opening and the read, so it can spoil a file that has already been opened
    // successfully. It gets the open file, its path and its folder, and each case uses what it
    // needs.
    void (*breakIt)(const FileOps::InputFile& file, const QString& path, const QString& folder);
};

class BrokenReads : public TempHome, public ::testing::WithParamInterface<BrokenRead> {};

TEST_P(BrokenReads, GiveAnErrorCodeAndNoData)
{
    const QString file = path(QStringLiteral("b/page.jpg"));
    writeTestFile(file, "0123456789");
    // Opened while the file still has its ten bytes; the damage comes only afterwards.
    const FileOps::InputFile opened(file, FileOps::InputFile::Links::Refuse);
    ASSERT_TRUE(opened.isOpen());
    GetParam().breakIt(opened, file, path(QStringLiteral("b")));

    StatusCode status = kNoErr;
    // The returned bytes are ignored, as the status alone must tell a failed read from a short
    // file.
    opened.read(100, 0, &status);
    EXPECT_NE(status, kNoErr);
    // A marker in the buffer shows that a failed readFile leaves the caller's data alone instead
    // of clearing it or filling it in part.
    QByteArray data("untouched");
    EXPECT_NE(FileOps::readFile(opened, &data, 100), kNoErr);
    EXPECT_EQ(data, QByteArray("untouched"));
}

INSTANTIATE_TEST_SUITE_P(Carbon, BrokenReads,
    ::testing::Values(
        BrokenRead {"FileShrankAfterOpening",
                    [](const FileOps::InputFile&, const QString& path, const QString&) {
                        // Shrinks the file from 10 bytes to 4, so a read of the size seen at
                        // opening comes up 6 bytes short.
                        ASSERT_TRUE(QFile::resize(path, 4));
                    }},
        BrokenRead {"ReadFails",
                    [](const FileOps::InputFile& file, const QString&, const QString& folder) {
                        // A folder behind the same descriptor: pread answers EISDIR.
                        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
                        ASSERT_GE(dir, 0);
                        // dup2 puts the folder behind the descriptor number that the InputFile
                        // already holds, so its next read meets the folder without a new open. The
                        // spare descriptor is closed afterwards; the InputFile keeps its own.
                        ASSERT_EQ(::dup2(dir, file.descriptor()), file.descriptor());
                        ::close(dir);
                    }}),
    [](const ::testing::TestParamInfo<BrokenRead>& info) { return std::string(info.param.name); });

TEST_F(FileOpsTest, ContainmentComparesCanonicalPaths)
{
    // Cutting the last component off leaves the folder cache/Temp/SCN_MFP; the same step below
    // gives cache/Temp.
    const QString work = path(QStringLiteral("cache/Temp/SCN_MFP/x")).section(QLatin1Char('/'), 0, -2);
    const QString outside = path(QStringLiteral("outside/file"));
    writeTestFile(outside, "x");
    EXPECT_TRUE(FileOps::isInsideFolder(work, path(QStringLiteral("cache/Temp/x")).section(QLatin1Char('/'), 0, -2)));
    // The text starts with `work`, yet three steps up from SCN_MFP lead through Temp and cache to
    // the root, and from there to outside/file. A comparison of prefixes alone would call it
    // inside.
    EXPECT_FALSE(FileOps::isInsideFolder(work + QStringLiteral("/../../../outside/file"), work));
    ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("/sneaky")));
    EXPECT_FALSE(FileOps::isInsideFolder(work + QStringLiteral("/sneaky"), work)) << "links are resolved first";
}

TEST_F(FileOpsTest, FreeSpaceIsMeasuredOnTheNearestExistingFolder)
{
    // Only a positive number can be expected, as the free space depends on the machine that runs
    // the test.
    EXPECT_GT(FileOps::freeBytes(path(QStringLiteral("not/yet/made/file")).section(QLatin1Char('/'), 0, -2)), 0);
}

TEST_F(FileOpsTest, LocksExcludeEachOtherUntilReleased)
{
    const QString lockPath = runtime() + QStringLiteral("/device.lock");
    // DontBlock makes a held lock answer at once; a waiting lock would hang the test, since the
    // holder is in the same thread.
    FileOps::FileLock first(lockPath, FileOps::FileLock::Wait::DontBlock);
    ASSERT_TRUE(first.isLocked());
    FileOps::FileLock second(lockPath, FileOps::FileLock::Wait::DontBlock);
    EXPECT_FALSE(second.isLocked()) << "flock locks are per open file, so a second open is refused";
    first.release();
    // `second` was refused when it was made, so a new object is needed to show that the lock is
    // free again.
    FileOps::FileLock third(lockPath, FileOps::FileLock::Wait::DontBlock);
    EXPECT_TRUE(third.isLocked());
}

TEST_F(FileOpsTest, UniqueFilesAreCreatedExclusively)
{
    QString a;
    QString b;
    // Both calls use the same folder, prefix and suffix, and the first file still exists at the
    // second call, so only the part in between can keep the names apart.
    ASSERT_EQ(FileOps::createUniqueFile(root(), QStringLiteral("tmp."), QStringLiteral(".jpg"), &a), kNoErr);
    ASSERT_EQ(FileOps::createUniqueFile(root(), QStringLiteral("tmp."), QStringLiteral(".jpg"), &b), kNoErr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".jpg")));
}

// ------------------------------------------------------------ input files

struct InputCase {
    const char* name;
    // Creates the entry to be opened inside `folder`.
    QString (*make)(const QString& folder);   // gives the path to open
    FileOps::InputFile::Links links;
    // The status expected from opening; any value but kNoErr also means that isOpen() must be
    // false.
    StatusCode status;
};

class InputFiles : public TempHome, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputFiles, OnlyRegularFilesOpenAndNothingBlocks)
{
    const InputCase& c = GetParam();
    const QString folder = path(QStringLiteral("in"));
    QDir().mkpath(folder);
    // The opening itself is under test: a plain blocking open of a pipe for reading waits until a
    // writer comes, so a wrong open would hang here.
    const FileOps::InputFile file(c.make(folder), c.links);
    EXPECT_EQ(file.status(), c.status);
    EXPECT_EQ(file.isOpen(), c.status == kNoErr);
    if (c.status == kNoErr) {
        EXPECT_EQ(file.read(100), QByteArray("picture"));
        // The length comes first, then the offset: three bytes from index 2 of "picture" are
        // "ctu".
        EXPECT_EQ(file.read(3, 2), QByteArray("ctu"));
        // Opening the descriptor's path again must reach the same file and give it whole from the
        // start, whatever was read before.
        QFile again(file.descriptorPath());
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), QByteArray("picture"));
    }
}

QString regularFile(const QString& folder)
{
    writeTestFile(folder + QStringLiteral("/a.jpg"), "picture");
    return folder + QStringLiteral("/a.jpg");
}

QString linkToRegularFile(const QString& folder)
{
    // The target is made first, so the link leads to a file that exists and only the Links setting
    // decides the outcome.
    QFile::link(regularFile(folder), folder + QStringLiteral("/link.jpg"));
    return folder + QStringLiteral("/link.jpg");
}

// No process opens this pipe for writing, which is the case where a blocking open would not
// return.
QString fifo(const QString& folder)
{
    ::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.jpg")).constData(), 0600);
    return folder + QStringLiteral("/fifo.jpg");
}

// /dev/zero never reaches an end, so a reader that went by the link's harmless name would read
// without limit.
QString linkToDevZero(const QString& folder)
{
    QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.jpg"));
    return folder + QStringLiteral("/zero.jpg");
}

// The same link appears twice to show both settings: Follow opens it and Refuse gives kIoErr.
// Pipe, device and folder exist but are not regular files and give kParamErr, while a missing name
// gives kFnfErr.
INSTANTIATE_TEST_SUITE_P(Carbon, InputFiles,
    ::testing::Values(
        InputCase{"regularFile", regularFile, FileOps::InputFile::Links::Follow, kNoErr},
        InputCase{"linkFollowedForPictures", linkToRegularFile, FileOps::InputFile::Links::Follow, kNoErr},
        InputCase{"linkRefusedForOurFiles", linkToRegularFile, FileOps::InputFile::Links::Refuse, kIoErr},
        InputCase{"fifoWithoutWriter", fifo, FileOps::InputFile::Links::Follow, kParamErr},
        InputCase{"linkToDevZero", linkToDevZero, FileOps::InputFile::Links::Follow, kParamErr},
        InputCase{"folder", [](const QString& folder) { return folder; }, FileOps::InputFile::Links::Follow, kParamErr},
        InputCase{"missing", [](const QString& folder) { return folder + QStringLiteral("/none.jpg"); },
                  FileOps::InputFile::Links::Follow, kFnfErr}),
    [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------- our temporaries

// A pid no process has any more: that of a child that has ended.
qint64 endedPid()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(child.waitForFinished());
    return child.processId() > 0 ? child.processId() : 999999;
}

TEST_F(FileOpsTest, TemporariesAreHiddenAndNameTheirWriter)
{
    const QString folder = path(QStringLiteral("t"));
    QDir().mkpath(folder);
    QString temporary;
    ASSERT_EQ(FileOps::createTemporary(folder, QStringLiteral(".pdf"), &temporary), kNoErr);
    const QString name = QFileInfo(temporary).fileName();
    const qint64 pid = ProcessServices::currentPid();
    // The name starts with the pid and start time of its writer. Both are needed, as a pid alone
    // may later belong to another process.
    EXPECT_TRUE(name.startsWith(QStringLiteral(".tsr-%1-%2-").arg(pid).arg(ProcessServices::startTime(pid))))
        << qPrintable(name);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")));
    // The result counts the removed files; 0 means that the sweep spared the temporary because
    // this process still runs.
    EXPECT_EQ(FileOps::removeStaleTemporaries(folder), 0) << "its writer runs";
    EXPECT_TRUE(QFile::exists(temporary));
}

TEST_F(FileOpsTest, StaleTemporariesAreSweptOncePerFolderAndRun)
{
    const QString folder = path(QStringLiteral("once"));
    QDir().mkpath(folder);
    // Built like a real temporary name, but with the pid of no running process, so a sweep has to
    // remove it.
    const QString stale = folder + QStringLiteral("/.tsr-%1-4242-AbCdEfGh.pdf").arg(endedPid());
    writeTestFile(stale, "");
    QString temporary;
    // The slash at the end is deliberate: the later call passes the folder without it, and both
    // spellings must count as the same folder.
    ASSERT_EQ(FileOps::createTemporary(folder + QLatin1Char('/'), QStringLiteral(".pdf"), &temporary), kNoErr);
    EXPECT_FALSE(QFile::exists(stale)) << "the first temporary sweeps the folder";

    // The stale file is put back under its old name; a second sweep would remove it again, so its
    // survival shows that none took place.
    writeTestFile(stale, "");
    ASSERT_EQ(FileOps::createTemporary(folder, QStringLiteral(".pdf"), &temporary), kNoErr);
    // An atomic write makes a temporary in the same folder and must not start another sweep
    // either.
    ASSERT_EQ(FileOps::writeAtomically(folder + QStringLiteral("/prefs.plist"), "x"), kNoErr);
    EXPECT_TRUE(QFile::exists(stale)) << "later ones do not list the folder again";
}

TEST_F(FileOpsTest, OnlyStaleTemporariesOfOursAreRemoved)
{
    const QString folder = path(QStringLiteral("s"));
    QDir().mkpath(folder);
    const qint64 self = ProcessServices::currentPid();
    const qint64 started = ProcessServices::startTime(self);
    const QString ended = QString::number(endedPid());
    // The second name carries our own running pid, but a start time one tick off, so a sweep that
    // looked only at the pid would keep it. The third has a longer ending with a dot inside, which
    // must still be recognised.
    const QStringList stale {
        QStringLiteral(".tsr-%1-4242-AbCdEfGh.pdf").arg(ended),                // its writer ended
        QStringLiteral(".tsr-%1-%2-AbCdEfGh.jpg").arg(self).arg(started + 1),  // the pid was used again
        QStringLiteral(".tsr-%1-4242-AbCdEfGh.Preferences.plist").arg(ended),
    };
    // The first name matches this process in both pid and start time. The second has the prefix
    // but no pid or start time, so the prefix alone must not be enough to delete a file.
    const QStringList kept {
        QStringLiteral(".tsr-%1-%2-AbCdEfGh.pdf").arg(self).arg(started),      // written now
        QStringLiteral(".tsr-AbCdEfGh.pdf"),                                   // not a name of ours
        QStringLiteral("Scan_0001.pdf"),
    };
    for (const QString& name : stale + kept)
        writeTestFile(folder + QLatin1Char('/') + name, "");
    // Links and folders with our names are never removed.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/Scan_0001.pdf"),
                            folder + QStringLiteral("/.tsr-%1-4242-LinkLink.pdf").arg(ended)));
    // Pid and start time would make this name stale; only its being a folder keeps it.
    QDir().mkpath(folder + QStringLiteral("/.tsr-%1-4242-FolderAb.pdf").arg(ended));

    // The count must be exactly the three stale files, so neither the link nor the folder may be
    // counted.
    EXPECT_EQ(FileOps::removeStaleTemporaries(folder), stale.size());
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + name)) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name)) << qPrintable(name);
    // isSymLink looks at the link itself, so this fails if the link was removed even though its
    // target is still there.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.tsr-%1-4242-LinkLink.pdf").arg(ended)).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.tsr-%1-4242-FolderAb.pdf").arg(ended)).isDir());
}

} // namespace

namespace {

// Names as bytes: every one comes back unchanged from its decoded form, and
// valid UTF-8 decodes exactly as Qt decodes it.
struct NameCase {
    const char* name;
    QByteArray bytes;
    // Whether `bytes` is valid UTF-8, which selects the second check of the test.
    bool utf8;
};

class NativeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NativeNames, BytesSurviveTheRoundTrip)
{
    const NameCase& c = GetParam();
    const QString decoded = FileOps::pathFromNative(c.bytes);
    EXPECT_EQ(FileOps::nativePath(decoded), c.bytes);
    // Valid bytes must decode as Qt decodes them. For the other rows Qt's own encoding must differ
    // from the input, or the row would prove nothing about pathFromNative and nativePath.
    if (c.utf8)
        EXPECT_EQ(decoded, QString::fromUtf8(c.bytes));
    else
        EXPECT_NE(QFile::encodeName(decoded), c.bytes) << "Qt alone would lose these bytes";
}

// The invalid rows break UTF-8 in different ways: a lone Latin-1 byte, the same after a valid
// four-byte character, a sequence cut short, an overlong form, a surrogate, a lead byte with
// nothing after it, and a value past the last code point.
INSTANTIATE_TEST_SUITE_P(FileOps, NativeNames,
    ::testing::Values(NameCase {"ascii", "/home/u/IMG_0001.jpg", true},
                      NameCase {"utf8", "/home/u/caf\xc3\xa9 \xf0\x9f\x93\xb7.jpg", true},
                      NameCase {"latin1", "/home/u/caf\xe9.jpg", false},
                      NameCase {"pairThenLatin1", "/home/u/\xf0\x9f\x93\xb7\xe9.jpg", false},
                      NameCase {"cutSequence", "/home/u/\xe2\x82.jpg", false},
                      NameCase {"overlong", "/home/u/\xc0\xaf.jpg", false},
                      NameCase {"encodedSurrogate", "/home/u/\xed\xb3\xa9.jpg", false},
                      NameCase {"leadAtEnd", "/home/u/a\xf0", false},
                      NameCase {"beyondUnicode", "/home/u/\xf4\x90\x80\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOpsTest, FolderListingKeepsEveryNameAndSkipsHiddenEntriesAndLinkedFolders)
{
    const QString folder = path(QStringLiteral("list"));
    QDir().mkpath(folder + QStringLiteral("/b-folder"));
    QDir().mkpath(folder + QStringLiteral("/.hidden-folder"));
    writeTestFile(folder + QStringLiteral("/a.jpg"), "a");
    writeTestFile(folder + QStringLiteral("/.hidden.jpg"), "h");
    // The folder as bytes, because the names below are put together and compared without going
    // through QString.
    const QByteArray base = QFile::encodeName(folder);
    writeTestFile(folder + QStringLiteral("/latin.jpg"), "l");
    // The file is written under a plain name and renamed with the system call, since QFile would
    // not encode this lone byte as it stands.
    ASSERT_EQ(::rename((base + "/latin.jpg").constData(), (base + "/caf\xe9.jpg").constData()), 0);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/link.jpg")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/b-folder"), folder + QStringLiteral("/linked-folder")));
    // Nothing named "gone" exists, so this link leads nowhere.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/broken.jpg")));
    ASSERT_EQ(::mkfifo((base + "/pipe.jpg").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/pipe.jpg"), folder + QStringLiteral("/link-to-pipe.jpg")));

    QStringList files;
    QStringList folders;
    ASSERT_TRUE(FileOps::listFolder(folder, &files, &folders));
    QList<QByteArray> names;
    for (const QString& file : files)
        names.append(FileOps::nativePath(file));
    // Compared as bytes and in this order. The link to a.jpg counts as a file, while the hidden
    // file, the broken link, the pipe and the link to the pipe are left out.
    EXPECT_EQ(names, (QList<QByteArray> {base + "/a.jpg", base + "/caf\xe9.jpg", base + "/link.jpg"}));
    // The linked folder is missing from the result, so a walk that goes down through these folders
    // cannot be led in a circle by a link.
    EXPECT_EQ(folders, QStringList {folder + QStringLiteral("/b-folder")});
    for (const QString& file : files)
        EXPECT_TRUE(FileOps::existsAsFile(file)) << file.toStdString();
    EXPECT_FALSE(FileOps::existsAsFile(folder + QStringLiteral("/b-folder")));
    // A path that is a file and not a folder must be reported as a failure.
    EXPECT_FALSE(FileOps::listFolder(folder + QStringLiteral("/a.jpg"), &files, nullptr));
}

// Every numbered name of the application (page files, saved files, the
// editor's PDFs, the OCR hand-over, corrected copies) takes this width.
struct SequenceCase {
    const char* name;
    // 0 stands for no number at all and gives the bare stem.
    qint64 number;
    const char* stem;
};

class SequenceNames : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceNames, NumberGetsFourEightOrTwelveDigits)
{
    EXPECT_EQ(FileOps::sequenceName(QStringLiteral("IMG"), GetParam().number), QLatin1String(GetParam().stem));
}

// The rows sit on both sides of each change of width: 9999 still fits four digits, 10000 goes
// straight to eight, and 100000000 with its nine digits goes to twelve. The gaps are filled with
// leading zeros.
INSTANTIATE_TEST_SUITE_P(FileOps, SequenceNames,
    ::testing::Values(
        SequenceCase{"unnumbered", 0, "IMG"},
        SequenceCase{"first", 1, "IMG_0001"},
        SequenceCase{"lastOfFour", 9999, "IMG_9999"},
        SequenceCase{"firstOfEight", 10000, "IMG_00010000"},
        SequenceCase{"lastOfEight", 99999999, "IMG_99999999"},
        SequenceCase{"firstOfTwelve", 100000000, "IMG_000100000000"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
