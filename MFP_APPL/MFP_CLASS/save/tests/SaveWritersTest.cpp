/*
 * Runs the save writers on real files in a temporary folder and reads the results back. A test
 * makes marked source pictures, calls a writer with a wanted name, then lists the folder and
 * checks sizes, resolution, page widths or raw bytes. Writers take the destination by reference
 * and may change it when the name is taken, so it is part of the result. Process-wide hooks and a
 * write limit let a test step in just before a file gets its name, run out of disk space or kill
 * the writer, and they must be cleared again after each test.
 */
#include "CIntakery.h"
#include "COutfoldry.h"
#include "OutputFile.h"
#include "PdfCreatorMarker.h"
#include "PdfTestFiles.h"
#include "SaveExecutor.h"
#include "TempHome.h"
#include "mfpSaveWriters.h"
#include "mfpUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SaveWriters : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Reset here and again in TearDown, so that a test neither inherits COutfoldry state nor
        // hands it on.
        COutfoldry::resetForTest();
        QDir().mkpath(folder());
    }
    void TearDown() override
    {
        // The hooks capture local variables of the test body by reference. Those are gone by now,
        // so a hook left in place would use dead memory in the next save.
        SaveExecutor::setBeforeMoveHookForTest({});
        mfp_Util_SetBeforeMoveHookForTest({});
        // -1 lifts the limit; a test that stops early on a failed ASSERT would otherwise leave
        // later saves short of room.
        OutputFile::setWriteRoomForTest(-1);
        COutfoldry::resetForTest();
        TempHome::TearDown();
    }
    QString folder() const { return path(QStringLiteral("out")); }
    QString out(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Hidden files are included because temporaries may start with a dot, and sorting by name lets
    // whole lists be compared.
    QStringList entries() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // JPEG pages told apart by their widths: 100, 200, ... pixels at 72 dpi.
    QList<QUrl> pages(int count, const QString& stem, int firstWidth = 100)
    {
        QList<QUrl> urls;
        for (int index = 0; index < count; ++index) {
            // Two sets of pages in one test need different stems, or the second would reuse the
            // paths of the first.
            const QString file = path(QStringLiteral("pages/%1%2.jpg").arg(stem).arg(index));
            QDir().mkpath(QFileInfo(file).absolutePath());
            // At 72 dpi one pixel is one point, so a picture 300 pixels wide becomes a page 300
            // points wide and can be recognised in the PDF.
            urls.append(QUrl::fromLocalFile(writeQtJpeg(file, markedPicture(firstWidth + 100 * index, 120, Qt::white, 72))));
        }
        return urls;
    }
    // Returns the page widths in page order, rounded to whole points so that they can be compared
    // exactly. This shows both which pages are there and in what order.
    static std::vector<double> widths(const QString& pdf)
    {
        std::vector<double> result;
        for (const ShownPage& page : shownPages(pdf))
            result.push_back(std::round(page.points.width()));
        return result;
    }
};

struct WriterCase {
    const char* name;
    const char* extension;
    // The destination goes in as the wanted name and comes back as the name really used.
    StatusCode (*write)(const QString& source, QString& destination, const ExportOptions& options);
};

// Gives the PDF writer the same signature as the others by fixing its two extra arguments, so that
// it fits into WriterCase.
StatusCode writePdf(const QString& source, QString& destination, const ExportOptions& options)
{
    return mfpSaveWriters::mExe_SavePDF(source, destination, false, 0, options);
}

class EachWriter : public SaveWriters, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(EachWriter, WritesTheWantedNameThatReadsBackWithItsSizeAndResolution)
{
    const WriterCase& row = GetParam();
    const QString source = writeQtPng(path(QStringLiteral("src/picture.png")), markedPicture(300, 200, Qt::blue, 150));
    QString destination = out(QStringLiteral("Scan.") + QLatin1String(row.extension));
    QStringList duringMove;
    // Runs when the temporary is complete but does not have its final name yet, the one moment at
    // which it can be seen in the folder.
    SaveExecutor::setBeforeMoveHookForTest([&](const QString& temporary) {
        duringMove = entries();
        EXPECT_EQ(QFileInfo(temporary).absolutePath(), folder()) << "written in the destination folder";
    });
    ASSERT_EQ(row.write(source, destination, {}), kNoErr);
    EXPECT_EQ(destination, out(QStringLiteral("Scan.") + QLatin1String(row.extension)));
    // This also proves that the hook ran, since the list would otherwise still be empty.
    EXPECT_EQ(duringMove.size(), 1);
    EXPECT_FALSE(duringMove.contains(QFileInfo(destination).fileName())) << "only the temporary name while writing";
    EXPECT_EQ(entries(), QStringList({QFileInfo(destination).fileName()}));

    // A PDF has no pixel size or resolution of its own to read, so its page size is checked
    // instead and the rest is skipped.
    if (QLatin1String(row.extension) == QLatin1String("pdf")) {
        const std::vector<ShownPage> shown = shownPages(destination);
        ASSERT_EQ(shown.size(), 1u);
        // 300 pixels at 150 dpi are 2 inches, or 144 points, and 200 pixels give 96.
        EXPECT_NEAR(shown[0].points.width(), 144, 0.05);
        EXPECT_NEAR(shown[0].points.height(), 96, 0.05);
        return;
    }
    QRect bounds;
    qint64 bytes = 0;
    ASSERT_EQ(CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(destination), &bounds, &bytes), kNoErr);
    EXPECT_EQ(bounds.size(), QSize(300, 200));
    double horizontal = 0;
    double vertical = 0;
    ASSERT_EQ(CIntakery::GetFileResolutionFromURL(QUrl::fromLocalFile(destination), &horizontal, &vertical), kNoErr);
    // PNG stores whole pixels per metre, and 150 dpi is about 5905.5 of them, so the source
    // resolution is already slightly rounded.
    EXPECT_NEAR(horizontal, 150, 0.5);
    EXPECT_NEAR(vertical, 150, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, EachWriter,
    ::testing::Values(WriterCase {"Jpeg", "jpg", &mfpSaveWriters::mExe_SaveJPEG},
                      WriterCase {"Tiff", "tif", &mfpSaveWriters::mExe_SaveTIFF},
                      WriterCase {"Pict", "pct", &mfpSaveWriters::mExe_SavePICT},
                      WriterCase {"Pdf", "pdf", &writePdf}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveWriters, ANameTakenBetweenTheCheckAndTheMoveIsNeverOverwritten)
{
    const QString source = writeQtJpeg(path(QStringLiteral("src/a.jpg")), markedPicture(64, 48, Qt::red, 72));
    const QString wanted = out(QStringLiteral("Scan.jpg"));
    // Another program takes the name after the free-name check, just before the move.
    mfp_Util_SetBeforeMoveHookForTest([&](const QString& target) {
        // Only the wanted name is taken away. The writer then tries another name, and that one has
        // to stay free for the save to succeed.
        if (target == wanted && !QFile::exists(wanted))
            writeTestFile(wanted, "someone else's file");
    });
    QString destination = wanted;
    ASSERT_EQ(mfpSaveWriters::mExe_SaveJPEG(source, destination, {}), kNoErr);
    EXPECT_EQ(fileBytes(wanted), QByteArray("someone else's file"));
    // The caller learns the new name through the destination, which moves on to the first counter
    // value.
    EXPECT_EQ(destination, out(QStringLiteral("Scan_0001.jpg")));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Scan.jpg"), QStringLiteral("Scan_0001.jpg")}));
}

TEST_F(SaveWriters, FailuresLeaveNoTemporaryFileAndTheNameUntouched)
{
    const QString picture = writeQtJpeg(path(QStringLiteral("src/a.jpg")), markedPicture(64, 48, Qt::red, 72));
    writeTestFile(path(QStringLiteral("src/broken.jpg")), "not a picture");
    struct Case {
        const char* what;
        QString source;
        QString destination;
        StatusCode expected;
    };
    // gone.jpg and the folder nowhere are never created, and broken.jpg exists but holds plain
    // text.
    const Case cases[] = {
        {"missing source", path(QStringLiteral("src/gone.jpg")), out(QStringLiteral("A.jpg")), kFnfErr},
        {"missing folder", picture, root() + QStringLiteral("/nowhere/A.jpg"), kBadNameErr},
        {"unreadable source", path(QStringLiteral("src/broken.jpg")), out(QStringLiteral("A.jpg")), kParamErr},
    };
    for (const Case& row : cases) {
        // These three share one signature and can be looped over; the PDF writer takes more
        // arguments and is called separately below.
        for (auto write : {&mfpSaveWriters::mExe_SaveJPEG, &mfpSaveWriters::mExe_SaveTIFF, &mfpSaveWriters::mExe_SavePICT}) {
            // A fresh copy for each writer, so that a change made by one can't hide in the next
            // comparison.
            QString destination = row.destination;
            const StatusCode status = write(row.source, destination, {});
            EXPECT_NE(status, kNoErr) << row.what;
            // kParamErr in the table stands for any failure: the writers need not agree on a code
            // for an unreadable picture.
            if (row.expected != kParamErr) {
                EXPECT_EQ(status, row.expected) << row.what;
            }
            EXPECT_EQ(destination, row.destination) << row.what;
        }
        QString destination = row.destination;
        EXPECT_NE(mfpSaveWriters::mExe_SavePDF(row.source, destination, false, 0, {}), kNoErr) << row.what;
        // Checked once after all four writers, so a temporary left by any of them is found.
        EXPECT_TRUE(entries().isEmpty()) << row.what;
    }
}

// The PDF writers of a one-click save on a disk that fills up while the
// document is written: a full disk is reported, and neither the wanted name
// nor a temporary is left in the folder.
TEST_F(SaveWriters, PdfWritersOnAFullDiskReportItAndLeaveNothing)
{
    const QList<QUrl> sources = pages(3, QStringLiteral("p"));
    struct Case {
        const char* name;
        // Each call builds its own destination, so the second run asks for IMG.pdf again and not
        // for a name changed by the first.
        std::function<StatusCode()> write;
    };
    const Case cases[] = {
        {"one page",
         [&] {
             QString destination = out(QStringLiteral("IMG.pdf"));
             return mfpSaveWriters::mExe_SavePDF(sources[0].toLocalFile(), destination, false, 0, ExportOptions{});
         }},
        {"all pages",
         [&] {
             QUrl destination = QUrl::fromLocalFile(out(QStringLiteral("IMG.pdf")));
             return mfpSaveWriters::mExe_SaveMultiPDF(sources, 3, destination, false, 0, QUrl(), ExportOptions{});
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A room of 600 is too little for either document, so the failure comes while data is
        // being written.
        OutputFile::setWriteRoomForTest(600);
        EXPECT_EQ(row.write(), kDskFulErr);
        EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
        OutputFile::setWriteRoomForTest(-1);
        // The same call must succeed once the limit is gone, which shows that the lack of room was
        // the only cause and that the failed try did not keep the name.
        ASSERT_EQ(row.write(), kNoErr);
        EXPECT_TRUE(qpdfCheckPasses(out(QStringLiteral("IMG.pdf"))));
        // The next case expects an empty folder after its failed write.
        QFile::remove(out(QStringLiteral("IMG.pdf")));
    }
}

TEST_F(SaveWriters, PdfSourceIsConvertedAndLargePicturesLoseTheCreatorMark)
{
    // A PDF source passes through as a PDF with its pages.
    QUrl three = QUrl::fromLocalFile(out(QStringLiteral("three.pdf")));
    ASSERT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(pages(3, QStringLiteral("a")), 3, three, false, 0, QUrl(), {}), kNoErr);
    QString copy = out(QStringLiteral("copy.pdf"));
    ASSERT_EQ(mfpSaveWriters::mExe_SavePDF(three.toLocalFile(), copy, false, 0, {}), kNoErr);
    // The writer for a single source must carry over all three pages, not just the first.
    EXPECT_EQ(widths(copy), (std::vector<double> {100, 200, 300}));

    struct Case {
        int width;
        int height;
        bool marked;
    };
    // 9,600 is the last size that keeps the mark. The third row is only 16 wide, so it shows that
    // the height counts too.
    for (const Case row : {Case {9600, 16, true}, Case {9601, 16, false}, Case {16, 10000, false}}) {
        const QString source = writeQtJpeg(path(QStringLiteral("src/big%1x%2.jpg").arg(row.width).arg(row.height)),
                                           markedPicture(row.width, row.height, Qt::white, 300));
        QString destination = out(QStringLiteral("big.pdf"));
        ASSERT_EQ(mfpSaveWriters::mExe_SavePDF(source, destination, false, 0, {}), kNoErr);
        // The marker at the start of the page content and the page thumbnail go together: both are
        // there or neither is.
        EXPECT_EQ(firstContentStream(destination).startsWith(kMORIX_PFINF_TYPE), row.marked) << row.width << "x" << row.height;
        EXPECT_EQ(!thumbnailSize(destination, 0).isEmpty(), row.marked) << row.width << "x" << row.height;
        // Frees big.pdf for the next row, so the writer doesn't have to pick another name.
        QFile::remove(destination);
    }
}

TEST_F(SaveWriters, SeveralPicturesMakeOnePdfAndAJpegPageKeepsItsBytes)
{
    const QList<QUrl> sources = pages(5, QStringLiteral("p"));
    QUrl destination = QUrl::fromLocalFile(out(QStringLiteral("Scan.pdf")));
    ASSERT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(sources, 5, destination, false, 0, QUrl(), {}), kNoErr);
    EXPECT_EQ(destination.toLocalFile(), out(QStringLiteral("Scan.pdf")));
    EXPECT_EQ(shownPages(destination.toLocalFile()).size(), 5u);
    EXPECT_EQ(widths(destination.toLocalFile()), (std::vector<double> {100, 200, 300, 400, 500}));
    // Index 2 is the third page. Equal bytes mean that the picture was not decoded and compressed
    // again, so no quality is lost.
    EXPECT_EQ(pageImages(destination.toLocalFile(), 2).at(0).rawStream, fileBytes(sources[2].toLocalFile()))
        << "the JPEG is embedded as it is";
    EXPECT_TRUE(qpdfCheckPasses(destination.toLocalFile()));
    // Six pages are asked for but only five sources are given, and this is refused as a bad
    // parameter.
    EXPECT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(sources, 6, destination, false, 0, QUrl(), {}), kParamErr);
}

TEST_F(SaveWriters, AppendingMakesANewFileAndLeavesTheExistingPdfAlone)
{
    QUrl existing = QUrl::fromLocalFile(out(QStringLiteral("existing.pdf")));
    ASSERT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(pages(3, QStringLiteral("a")), 3, existing, false, 0, QUrl(), {}), kNoErr);
    const QByteArray before = fileBytes(existing.toLocalFile());

    // The existing PDF must be untouched at every moment: check it when the new
    // file is about to get its name.
    bool untouchedWhileWriting = true;
    mfp_Util_SetBeforeMoveHookForTest([&](const QString&) {
        // The result is combined with the earlier one, so a change seen in any call stays recorded
        // even if a later call finds the file as it was.
        untouchedWhileWriting = untouchedWhileWriting && fileBytes(existing.toLocalFile()) == before;
    });
    QUrl destination = QUrl::fromLocalFile(out(QStringLiteral("Added.pdf")));
    // The new pages start at 600, so their widths can't be confused with the existing 100 to 300,
    // and the expected list shows that they come after the old ones.
    ASSERT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(pages(2, QStringLiteral("n"), 600), 2, destination, false, 0, existing, {}),
              kNoErr);
    EXPECT_TRUE(untouchedWhileWriting);
    EXPECT_EQ(fileBytes(existing.toLocalFile()), before);
    EXPECT_EQ(destination.toLocalFile(), out(QStringLiteral("Added.pdf")));
    EXPECT_EQ(widths(destination.toLocalFile()), (std::vector<double> {100, 200, 300, 600, 700}));
    EXPECT_EQ(entries().size(), 3) << "existing, the new file and the pages file removed later";
}

TEST_F(SaveWriters, AFailedAppendKeepsTheNewPagesAndReportsIt)
{
    // Only a header with no objects or page tree, so it looks like a PDF by its first bytes but
    // has no pages to append to.
    writeTestFile(out(QStringLiteral("damaged.pdf")), "%PDF-1.4 nothing else");
    const QByteArray damaged = fileBytes(out(QStringLiteral("damaged.pdf")));
    QUrl destination = QUrl::fromLocalFile(out(QStringLiteral("Added.pdf")));
    const StatusCode status = mfpSaveWriters::mExe_SaveMultiPDF(
        pages(2, QStringLiteral("n")), 2, destination, false, 0, QUrl::fromLocalFile(out(QStringLiteral("damaged.pdf"))), {});
    EXPECT_NE(status, kNoErr);
    EXPECT_EQ(fileBytes(out(QStringLiteral("damaged.pdf"))), damaged);
    // Although the call reports failure, the destination names a readable PDF with just the two
    // new pages. A caller must not take an error here to mean that nothing was saved.
    EXPECT_EQ(widths(destination.toLocalFile()), (std::vector<double> {100, 200})) << "the new pages are not lost";
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Added.pdf"), QStringLiteral("damaged.pdf")}));

    // The same for a finished multi-page PDF added to the chosen PDF.
    EXPECT_EQ(mfpSaveWriters::mExe_SaveAddMultiPDF_AsURL(destination, QString()), kFnfErr);
    // Adding the finished file to the damaged one fails again, and both files must come through it
    // with the folder listing unchanged.
    EXPECT_NE(mfpSaveWriters::mExe_SaveAddMultiPDF_AsURL(destination, out(QStringLiteral("damaged.pdf"))), kNoErr);
    EXPECT_EQ(widths(destination.toLocalFile()), (std::vector<double> {100, 200}));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Added.pdf"), QStringLiteral("damaged.pdf")}));
}

// kill -9 in the middle of a multi-page PDF save: what stays in the user's
// folder is hidden and named after the killed writer, and the next save into
// that folder removes it. The save runs in a new process of this program
// (a fork of a process with running threads can hang in the export), which
// takes this test's folders from the environment.
TEST_F(SaveWriters, AKilledMultiPagePdfSaveLeavesOnlyHiddenTemporariesThatTheNextSaveRemoves)
{
    const char* const kShared = "TESSARO_TEST_KILLED_SAVE_ROOT";
    // The threadsafe death test starts this program again and runs the test from the top. The
    // first process finds the variable unset, makes the pages and publishes its root; the new one
    // finds it set and uses those same files.
    if (!qEnvironmentVariableIsSet(kShared)) {
        pages(3, QStringLiteral("p"));
        setEnv(kShared, root());
    }
    const QString shared = qEnvironmentVariable(kShared);
    QList<QUrl> sources;
    // These paths must match the names that pages() gives for the stem p, because the new process
    // doesn't call it.
    for (int index = 0; index < 3; ++index)
        sources.append(QUrl::fromLocalFile(shared + QStringLiteral("/pages/p%1.jpg").arg(index)));
    const QString wanted = shared + QStringLiteral("/out/Scan.pdf");

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGKILL can't be caught, so the writer gets no chance to clean up. If the hook never ran,
    // the block would end with exit code 0 and the expectation would fail.
    EXPECT_EXIT(
        {
            if (root() != shared)
                QDir(root()).removeRecursively();   // the new process's own folders
            OutputFile::setBeforeCommitHookForTest([](const QString&, const QString&) {
                ::kill(::getpid(), SIGKILL);
                // Not reached after the kill, but the hook has to return a status.
                return kNoErr;
            });
            QUrl destination = QUrl::fromLocalFile(wanted);
            mfpSaveWriters::mExe_SaveMultiPDF(sources, 3, destination, false, 0, QUrl(), {});
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    const QStringList left = entries();
    EXPECT_FALSE(left.isEmpty());
    // The process number is part of the temporary name. The leftovers must carry another number
    // than this process, which shows that they came from the killed one.
    const QString ours = QStringLiteral(".tsr-%1-").arg(::getpid());
    for (const QString& name : left)
        EXPECT_TRUE(name.startsWith(QStringLiteral(".tsr-")) && !name.startsWith(ours)) << qPrintable(name);

    QUrl destination = QUrl::fromLocalFile(wanted);
    ASSERT_EQ(mfpSaveWriters::mExe_SaveMultiPDF(sources, 3, destination, false, 0, QUrl(), {}), kNoErr);
    // The wanted name is still free because the killed save never got as far as giving it to its
    // file. The new save therefore gets Scan.pdf without a counter, and the old temporaries are
    // gone.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Scan.pdf")}));
}

} // namespace
