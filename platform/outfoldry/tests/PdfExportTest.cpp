/*
 * Tests the three ways COutfoldry writes a PDF: a list of sources in one call, a document opened,
 * fed page by page and closed, and pages appended to an existing file. Pages are recognised by
 * their width, so a list of widths shows both which pages arrived and their order. The
 * page-by-page calls share one open document between them, which is why Body and Close are refused
 * once it is closed. Failed writes are judged by comparing folder listings and file bytes from
 * before and after.
 */
#include "COutfoldry.h"
#include "ExportTestFiles.h"
#include "OutputFile.h"
#include "PdfCreatorMarker.h"
#include "PdfStatus.h"

#include <QDir>
#include <QFile>

namespace {

// Adds page files and lookups to ExportTest. The pictures are made at 72 dpi, where one pixel is
// one point, so a picture 200 pixels wide gives a page 200 points wide.
class PdfExport : public ExportTest {
protected:
    // Page files whose widths (in points) tell them apart: 100, 200, ...
    QList<QUrl> pageFiles(int count, const QString& stem)
    {
        QList<QUrl> pages;
        for (int index = 1; index <= count; ++index)
            pages.append(QUrl::fromLocalFile(writeQtJpeg(file(QStringLiteral("%1%2.jpg").arg(stem).arg(index)),
                                                         markedPicture(100 * index, 120, Qt::white, 72))));
        return pages;
    }

    // Rounds to whole points, since the resolution kept in an image file is not exact and widths
    // are compared as equal numbers.
    static std::vector<double> widths(const QString& pdf)
    {
        std::vector<double> result;
        for (const ShownPage& page : shownPages(pdf))
            result.push_back(std::round(page.points.width()));
        return result;
    }

    // Lists hidden files too, so a forgotten temporary file makes two listings differ.
    QStringList folderEntries() const
    {
        return QDir(file(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(PdfExport, OnePdfOfAllSourcesKeepsJpegDataAndFollowsTheSettings)
{
    const QList<QUrl> pages = pageFiles(3, QStringLiteral("p"));
    ExportOptions options;
    options.creator = true;
    options.thumbnail = true;
    // The count of 2 rules over the list of 3, so the third page must stay out.
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pages, 2, url(QStringLiteral("two.pdf")), false, 0, 0, options), kNoErr);
    const QString two = file(QStringLiteral("two.pdf"));
    EXPECT_EQ(widths(two), (std::vector<double>{100, 200}));
    // The image stream of the second page must equal its JPEG file byte for byte, which shows that
    // the picture was not decoded and compressed again.
    EXPECT_EQ(pageImages(two, 1).at(0).rawStream, fileBytes(pages[1].toLocalFile()));
    EXPECT_TRUE(firstContentStream(two).startsWith(kMORIX_PFINF_TYPE));
    EXPECT_FALSE(thumbnailSize(two, 0).isEmpty());

    // An OCR hand-over is neither marked nor given thumbnails, whatever is set.
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pages, 1, url(QStringLiteral("ocr.pdf")), false, 0, 1, options), kNoErr);
    EXPECT_FALSE(firstContentStream(file(QStringLiteral("ocr.pdf"))).startsWith(kMORIX_PFINF_TYPE));
    EXPECT_TRUE(thumbnailSize(file(QStringLiteral("ocr.pdf")), 0).isEmpty());

    // Thumbnails stay switched on here; the missing marker is thus due to the creator setting
    // alone.
    options.creator = false;
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pages, 1, url(QStringLiteral("plain.pdf")), false, 0, 0, options), kNoErr);
    EXPECT_FALSE(firstContentStream(file(QStringLiteral("plain.pdf"))).startsWith(kMORIX_PFINF_TYPE));

    // Asking for 4 pages from a list of 3 is a parameter error, while a listed file that is
    // missing gives kFnfErr. Neither call may leave x.pdf behind.
    EXPECT_EQ(COutfoldry::ExportToPDFNA(pages, 4, url(QStringLiteral("x.pdf")), false, 0, 0), kParamErr);
    EXPECT_EQ(COutfoldry::ExportToPDFNA({url(QStringLiteral("gone.jpg"))}, 1, url(QStringLiteral("x.pdf")), false, 0, 0),
              kFnfErr);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("x.pdf"))));
}

// Walks through the required order of calls: open, one body call for each page, close. Afterwards
// both a further page and a second close are refused.
TEST_F(PdfExport, PageByPageDocumentHasItsPagesInCallOrder)
{
    const QList<QUrl> pages = pageFiles(5, QStringLiteral("p"));
    const QUrl target = url(QStringLiteral("Scan.pdf"));
    ASSERT_EQ(COutfoldry::ExportToMultiPDFOpenNA(target, false, 0, 0), kNoErr);
    EXPECT_TRUE(QFile::exists(target.toLocalFile())) << "the name is held while pages arrive";
    for (const QUrl& page : pages)
        ASSERT_EQ(COutfoldry::ExportToMultiPDFBodyNA(page), kNoErr);
    ASSERT_EQ(COutfoldry::ExportToMultiPDFClose(), kNoErr);
    EXPECT_EQ(widths(target.toLocalFile()), (std::vector<double>{100, 200, 300, 400, 500}));
    EXPECT_TRUE(qpdfCheckPasses(target.toLocalFile()));
    EXPECT_EQ(COutfoldry::ExportToMultiPDFBodyNA(pages[0]), kParamErr) << "closed";
    EXPECT_EQ(COutfoldry::ExportToMultiPDFClose(), kParamErr);
}

TEST_F(PdfExport, PageByPageDocumentRefusesATakenNameAndCleansUpAfterNoPages)
{
    // The file has content, so opening must refuse the name and leave the bytes alone.
    writeTestFile(file(QStringLiteral("taken.pdf")), "a user's file");
    EXPECT_EQ(COutfoldry::ExportToMultiPDFOpenNA(url(QStringLiteral("taken.pdf")), false, 0, 0), kDupFNErr);
    EXPECT_EQ(fileBytes(file(QStringLiteral("taken.pdf"))), QByteArray("a user's file"));

    // An empty file the caller made to hold the name is taken over.
    writeTestFile(file(QStringLiteral("held.pdf")), QByteArray());
    ASSERT_EQ(COutfoldry::ExportToMultiPDFOpenNA(url(QStringLiteral("held.pdf")), false, 0, 0), kNoErr);
    // A page that cannot be found is reported but does not end the document; it stays open and the
    // close below still has to deal with it.
    EXPECT_EQ(COutfoldry::ExportToMultiPDFBodyNA(url(QStringLiteral("gone.jpg"))), kFnfErr);
    // With no page added there is nothing to write, so the close fails and also removes the file
    // that held the name.
    EXPECT_EQ(COutfoldry::ExportToMultiPDFClose(), kParamErr) << "no page arrived";
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("held.pdf"))));
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("taken.pdf")}));
}

// A disk that fills up while the page-by-page document is written: told as a
// full disk, and no file stays under the name it held.
TEST_F(PdfExport, PageByPageDocumentOnAFullDiskLeavesNothingUnderItsName)
{
    const QList<QUrl> pages = pageFiles(3, QStringLiteral("p"));
    // Taken before the document is opened, so the file that holds the name is not in the list and
    // must be gone at the end.
    const QStringList entries = folderEntries();
    const QUrl target = url(QStringLiteral("IMG.pdf"));
    ASSERT_EQ(COutfoldry::ExportToMultiPDFOpenNA(target, false, 0, 0), kNoErr);
    for (const QUrl& page : pages)
        ASSERT_EQ(COutfoldry::ExportToMultiPDFBodyNA(page), kNoErr);
    // The limit is set after the pages have been accepted, so it strikes while the close writes
    // the document.
    OutputFile::setWriteRoomForTest(1000);
    EXPECT_EQ(COutfoldry::ExportToMultiPDFClose(), kDskFulErr);
    OutputFile::setWriteRoomForTest(-1);
    EXPECT_FALSE(QFile::exists(target.toLocalFile()));
    EXPECT_EQ(folderEntries(), entries);
}

TEST_F(PdfExport, AppendedPagesFollowTheExistingOnes)
{
    const QString existing = file(QStringLiteral("existing.pdf"));
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pageFiles(3, QStringLiteral("a")), 3, QUrl::fromLocalFile(existing), false, 0, 0),
              kNoErr);
    const QString added = file(QStringLiteral("added.pdf"));
    // Widths of 600 and 700 occur in neither of the earlier pages, so the joined list shows where
    // the new ones begin.
    const QList<QUrl> newPages = {QUrl::fromLocalFile(writeQtJpeg(file(QStringLiteral("n1.jpg")), markedPicture(600, 120, Qt::white, 72))),
                                  QUrl::fromLocalFile(writeQtJpeg(file(QStringLiteral("n2.jpg")), markedPicture(700, 120, Qt::white, 72)))};
    ASSERT_EQ(COutfoldry::ExportToPDFNA(newPages, 2, QUrl::fromLocalFile(added), false, 0, 0), kNoErr);
    ASSERT_EQ(COutfoldry::AddToPDFNA(QUrl::fromLocalFile(existing), QUrl::fromLocalFile(added)), kNoErr);
    EXPECT_EQ(widths(existing), (std::vector<double>{100, 200, 300, 600, 700}));
    EXPECT_TRUE(qpdfCheckPasses(existing));
    EXPECT_EQ(widths(added).size(), 2u) << "the pages file is left as it was";
}

TEST_F(PdfExport, AFailedAppendLeavesTheExistingPdfByteForByte)
{
    const QString existing = file(QStringLiteral("existing.pdf"));
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pageFiles(3, QStringLiteral("a")), 3, QUrl::fromLocalFile(existing), false, 0, 0),
              kNoErr);
    const QString added = file(QStringLiteral("added.pdf"));
    ASSERT_EQ(COutfoldry::ExportToPDFNA(pageFiles(2, QStringLiteral("b")), 2, QUrl::fromLocalFile(added), false, 0, 0),
              kNoErr);
    // Both records are made once the two PDFs exist, and the checks after each failure compare
    // against them.
    const QByteArray before = fileBytes(existing);
    const QStringList entries = folderEntries();

    bool completeCopySeen = false;
    // Runs when the new file is written but has not yet replaced the old one: it must hold 3 + 2 =
    // 5 pages while the destination still has its old bytes. The status returned then makes the
    // append fail.
    OutputFile::setBeforeCommitHookForTest([&](const QString& temporary, const QString& destination) {
        // The new copy is complete beside the untouched original; then the disk fills.
        completeCopySeen = shownPages(temporary).size() == 5 && fileBytes(destination) == before;
        return kDskFulErr;
    });
    EXPECT_EQ(COutfoldry::AddToPDFNA(QUrl::fromLocalFile(existing), QUrl::fromLocalFile(added)), kDskFulErr);
    // Proves that the hook really ran at that point; without it, an append that failed earlier
    // would pass as well.
    EXPECT_TRUE(completeCopySeen);
    EXPECT_EQ(fileBytes(existing), before);
    EXPECT_EQ(folderEntries(), entries) << "no temporary file left";

    // The hook is removed so that the errors below come from the input files. It also refers to
    // local variables of this test and must not outlive them.
    OutputFile::setBeforeCommitHookForTest({});
    // Begins like a PDF but has no usable structure, so the failure comes from reading it and not
    // from a missing file.
    writeTestFile(file(QStringLiteral("broken.pdf")), "%PDF-1.4 broken");
    EXPECT_EQ(COutfoldry::AddToPDFNA(QUrl::fromLocalFile(existing), url(QStringLiteral("broken.pdf"))), kPdfCantReadErr);
    EXPECT_EQ(COutfoldry::AddToPDFNA(url(QStringLiteral("gone.pdf")), QUrl::fromLocalFile(added)), kFnfErr);
    EXPECT_EQ(fileBytes(existing), before);
}

} // namespace
