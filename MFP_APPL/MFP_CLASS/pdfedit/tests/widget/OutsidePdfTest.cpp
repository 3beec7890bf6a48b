// PDFs from outside handed to the page editor: another program's or an
// encrypted one, one cut short, one of a hundred thousand pages and one with
// a page of 14,400 points a side.

#include "PageEditorFixture.h"

#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "MFPPDFEditPhotoView.h"
#include "MFPPDFEditTabView.h"
#include "MFPPDFEditWindow.h"
#include "PDFSheafUtility.h"
#include "PdfTestFiles.h"
#include "ScriptedAlerts.h"
#include "WDCImagePage.h"

#include <QFile>
#include <QProcess>

#include <sys/resource.h>

namespace {

using Button = MFPPDFEditWindow::Button;

// A PDF of `count` empty pages, with a correct cross-reference table.
QByteArray manyPagesPdf(int count)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qint64> offsets;
    // Notes the offset before the object is written and numbers objects from 1 in the order of the
    // calls. The catalog is therefore 1, the page tree 2 and page i, counted from 0, is i + 3,
    // which the references in the other objects depend on.
    const auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<</Type/Catalog/Pages 2 0 R>>");
    QByteArray kids;
    kids.reserve(count * 10);
    // The page tree names its pages before they exist in the file, which holds as long as exactly
    // two objects precede them.
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(i + 3) + " 0 R ";
    object("<</Type/Pages/Count " + QByteArray::number(count) + "/Kids[" + kids + "]>>");
    for (int i = 0; i < count; ++i)
        object("<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>");
    // Taken before the table is appended, since startxref has to point at the word "xref".
    const qint64 xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Entries have a fixed length of 20 bytes, line end included, hence the padding to ten digits.
    // The counts are one higher than the number of objects because of the free entry 0.
    for (qint64 offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<</Size " + QByteArray::number(offsets.size() + 1) + "/Root 1 0 R>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// On Linux ru_maxrss is in KiB and is the highest value the process has reached, so it does not go
// down when memory is freed.
qint64 peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class OutsidePdf : public PageEditorFixture {
protected:
    void SetUp() override
    {
        PageEditorFixture::SetUp();
        // The test clock is in place before the editor window is made, and TearDown removes the
        // window before the clock, so the window lives entirely under this clock.
        Clock::setCurrentForTest(&clock);
        gMFPGlobal.pdfEditViewMode = 0;
        MFPPDFEditWindow::setSharedForTest(std::make_unique<MFPPDFEditWindow>());
    }
    void TearDown() override
    {
        MFPPDFEditWindow::setOpenPanelForTest(nullptr);
        MFPPDFEditWindow::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        PageEditorFixture::TearDown();
    }
    MFPPDFEditWindow& editor() { return MFPPDFEditWindow::sharedPDFEditWindow(); }
    WDCImagePageTableView& pages() { return *editor().tabView()->currentPageView(); }

    ManualClock clock;
};

TEST_F(OutsidePdf, AnEncryptedCopyOfOurPdfIsNotTakenAsOurs)
{
    const QString ours = writeOurPdf(QStringLiteral("ours.pdf"), { Qt::red, Qt::green });
    const QString locked = path(QStringLiteral("pictures/locked.pdf"));
    // Needs the qpdf program on the search path; if it cannot be started, execute returns a
    // negative value and the test stops here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"),
                  { QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
                      QStringLiteral("--"), ours, locked }),
        0);
    editor().openWindowWithFiles({ writeJpeg(QStringLiteral("A.jpg"), Qt::gray) });
    waitForPages(pages());
    MFPPDFEditWindow::setOpenPanelForTest([=] { return QStringList { locked }; });
    ScriptedAlerts::install().expect(QStringLiteral("IDS_SAVEPDF_MSG_26"));
    editor().buttonAction(Button::Add);
    EXPECT_EQ(pages().numOfCells(), 1);
}

TEST_F(OutsidePdf, OurPdfCutInHalfIsRefusedOrShowsInvalidPagesWithoutHanging)
{
    const QString whole = writeOurPdf(QStringLiteral("whole.pdf"), { Qt::red, Qt::green, Qt::blue });
    const QByteArray bytes = fileBytes(whole);
    const QString cut = path(QStringLiteral("pictures/cut.pdf"));
    writeTestFile(cut, bytes.left(bytes.size() / 2));
    ScriptedAlerts& alerts = ScriptedAlerts::install();
    // Either outcome is allowed for half a file, but a negative page count has to come with the
    // alert. The expectation is set before the window opens the file.
    if (MFPPDFEditWindow::pagesOfFile(cut) < 0)
        alerts.expect(QStringLiteral("IDS_ERROR8_MSG_1"));
    editor().openWindowWithFiles({ cut, writeJpeg(QStringLiteral("A.jpg"), Qt::gray) });
    waitForPages(pages());
    for (const auto& page : pages().imagePages()) {
        if (page->pageNo() > 0)
            EXPECT_TRUE(page->isInvalid() || !page->thumbnail().isNull());
    }
    // The picture listed after the damaged PDF is still taken in, as the last page.
    EXPECT_EQ(pages().imagePages().last()->path(), path(QStringLiteral("pictures/A.jpg")));
}

TEST_F(OutsidePdf, AHundredThousandPagesAreRefusedBeforeAnythingIsRendered)
{
    const QString huge = path(QStringLiteral("pictures/huge.pdf"));
    writeTestFile(huge, manyPagesPdf(100'000));
    ScriptedAlerts& alerts = ScriptedAlerts::install().expect(QStringLiteral("IDS_TESRX_MSG_106"));
    editor().openWindowWithFiles({ huge });
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(pages().numOfCells(), 0);
    // Fatal, because the next line reads the first alert.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].messageText.contains(QStringLiteral("100")));
}

TEST_F(OutsidePdf, AVeryLargePageIsPreviewedAtTheSizeShown)
{
    // 2,000 pixels at 10 dpi: a page 14,400 points a side.
    const QString picture = writeQtJpeg(path(QStringLiteral("sources/large.jpg")), markedPicture(2000, 2000, Qt::red, 10));
    const QString large = path(QStringLiteral("pictures/large.pdf"));
    ASSERT_EQ(PDFSheafUtility::SavePDF(large, { { picture, -1, 0 } }, 0, 0, false, 0), 0);
    const std::vector<ShownPage> shown = shownPages(large);
    ASSERT_EQ(shown.size(), 1u);
    // 2,000 pixels at 10 dpi are 200 inches, and at 72 points an inch that makes 14,400.
    EXPECT_NEAR(shown[0].points.width(), 14'400, 1);

    // Taken after the PDF has been made and checked, so the memory used for that is already part
    // of the baseline.
    const qint64 before = peakResidentKiB();
    editor().openWindowWithFiles({ large });
    waitForPages(pages());
    editor().buttonAction(Button::Preview);
    clock.advance(20);
    const QImage& photo = editor().tabView()->photoView()->photo();
    ASSERT_FALSE(photo.isNull());
    EXPECT_LE(std::max(photo.width(), photo.height()), 8192);
    // Growth of the peak stays under 300 MiB. The whole page at one pixel a point and 4 bytes a
    // pixel would take 14,400 * 14,400 * 4 bytes, about 791 MiB.
    EXPECT_LT(peakResidentKiB() - before, 300 * 1024);
}

} // namespace
