// The register of scanning panels: how a page, the end of a scan and a reset
// reach every panel, and the page-file buffer each panel keeps.

#include "Rosterkeep.h"
#include "mfpPicViewControlScan.h"

#include <QImage>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for a real panel and writes each call it receives into a log shared by the panels, so
// one list shows who was called, in what form and in which order.
class RecordingPanel final : public mfpPicViewControlScan {
public:
    // The panel registers itself once its members are set, so the order of construction is the
    // order in which the register calls the panels. The log is held by reference and must outlive
    // the panel.
    RecordingPanel(QString name, QStringList& log) : name(std::move(name)), log(log)
    {
        mRegisterController(this);
    }

    // Clearing the current roster mimics the side effect of a real panel, which lets a test check
    // that the sender of the page restores it afterwards.
    void mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url) override
    {
        page(QStringLiteral("page"), image, imageID, url);
        // A receiving panel makes its own list current while it adds the page.
        Rosterkeep::setCurrentRosterkeep(nullptr);
    }
    void mSetDeactiveScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url) override
    {
        page(QStringLiteral("inactivePage"), image, imageID, url);
        Rosterkeep::setCurrentRosterkeep(nullptr);
    }
    // Only the presence of the parameter is logged, as 1 or 0, because an address would differ
    // from run to run.
    void mAfterLaunchingVexlor(std::int32_t status, void* param) override
    {
        note(QStringLiteral("end:%1:%2").arg(status).arg(param != nullptr));
    }
    void mSetImageAfterLaunchingVexlor(std::int32_t status) override { note(QStringLiteral("inactiveEnd:%1").arg(status)); }
    void mReturnBeforeScan() override { note(QStringLiteral("reset")); }
    void mSimpleReturnBeforeScan() override { note(QStringLiteral("simpleReset")); }
    void mDeactiveModeStart() override { note(QStringLiteral("deactiveModeStart")); }
    void mDeactiveScanStart() override { note(QStringLiteral("deactiveScanStart")); }

private:
    void note(const QString& what) { log << name + QLatin1Char('.') + what; }
    // Passing all texts to one arg call replaces the places in a single pass, so a percent sign in
    // a file name is not taken for another place. Page 3 of 24 by 16 becomes
    // page:3:24x16:IMG_0003.jpg.
    void page(const QString& kind, const QImage& image, std::int32_t imageID, const QUrl& url)
    {
        note(QStringLiteral("%1:%2:%3x%4:%5")
                 .arg(kind, QString::number(imageID), QString::number(image.width()),
                     QString::number(image.height()), url.fileName()));
    }

    QString name;
    QStringList& log;
};

// The order of the members matters: the log comes first, so it exists before the panels and is
// destroyed after them, and BOOK registers before FILM. Each test gets a fresh fixture, and
// destroying the panels empties their places in the register for the next test.
class PanelRegister : public ::testing::Test {
protected:
    QStringList log;
    std::unique_ptr<RecordingPanel> book = std::make_unique<RecordingPanel>(QStringLiteral("BOOK"), log);
    std::unique_ptr<RecordingPanel> film = std::make_unique<RecordingPanel>(QStringLiteral("FILM"), log);
    const QImage thumbnail = QImage(24, 16, QImage::Format_RGB32);
    const QUrl pageURL = QUrl::fromLocalFile(QStringLiteral("/tmp/SCN_MFP/IMG_0003.jpg"));
};

// The sender is told apart by its pointer, not by its place: when FILM sends, BOOK is still called
// first but gets the inactive form.
TEST_F(PanelRegister, APageReachesTheSenderInFullAndTheOtherPanelInactive)
{
    std::int32_t status = 0;
    // Becomes the current roster on construction. Both panels reset that to null during the call,
    // so the later check passes only if the class function puts it back.
    Rosterkeep current(0, &status, nullptr);

    mfpPicViewControlScan::mSetScannedImage(thumbnail, 3, pageURL, book.get());
    EXPECT_EQ(log, QStringList({"BOOK.page:3:24x16:IMG_0003.jpg", "FILM.inactivePage:3:24x16:IMG_0003.jpg"}));
    EXPECT_EQ(Rosterkeep::currentRosterkeep(), &current);

    log.clear();
    mfpPicViewControlScan::mSetScannedImage(thumbnail, 4, pageURL, film.get());
    EXPECT_EQ(log, QStringList({"BOOK.inactivePage:4:24x16:IMG_0003.jpg", "FILM.page:4:24x16:IMG_0003.jpg"}));
}

// With FILM gone, a page and an end must each leave exactly one entry. The null parameter is
// logged as the final 0.
TEST_F(PanelRegister, WithOnePanelTheInactiveFormIsNeverSent)
{
    film.reset();
    mfpPicViewControlScan::mSetScannedImage(thumbnail, 0, pageURL, book.get());
    mfpPicViewControlScan::mAfterLaunchingVexlor(0, nullptr, book.get());
    EXPECT_EQ(log, QStringList({"BOOK.page:0:24x16:IMG_0003.jpg", "BOOK.end:0:0"}));
}

// A reset without a sender gives both panels the simple form; with FILM as sender, FILM gets the
// full one and BOOK the simple one. The two inactive-mode calls skip the panel passed in: BOOK as
// argument reaches only FILM, and the reverse.
TEST_F(PanelRegister, EndsAndResetsFanOutInRegistrationOrder)
{
    int parameter = 0;
    mfpPicViewControlScan::mAfterLaunchingVexlor(5, &parameter, film.get());
    mfpPicViewControlScan::mReturnBeforeScan(nullptr);
    mfpPicViewControlScan::mReturnBeforeScan(film.get());
    mfpPicViewControlScan::mDeactiveModeStart(book.get());
    mfpPicViewControlScan::mDeactiveScanStart(film.get());
    EXPECT_EQ(log, QStringList({"BOOK.inactiveEnd:5", "FILM.end:5:1", "BOOK.simpleReset", "FILM.simpleReset",
                                "BOOK.simpleReset", "FILM.reset", "FILM.deactiveModeStart",
                                "BOOK.deactiveScanStart"}));
}

// An empty URL takes no slot, so three calls leave a count of 2.
TEST_F(PanelRegister, PageBufferReusesItsSlotsAfterAClear)
{
    const auto url = [](const char* name) { return QUrl::fromLocalFile(QStringLiteral("/p/") + QLatin1String(name)); };
    book->mAddScanedFilesToBuffer(url("a.jpg"));
    book->mAddScanedFilesToBuffer(QUrl());
    book->mAddScanedFilesToBuffer(url("b.jpg"));
    EXPECT_EQ(book->mGetNumScanedFiles(), 2);

    // The clear goes through the class and still empties this panel's buffer. Afterwards c.jpg
    // must stand alone: if b.jpg appeared behind it, an old slot would have been counted as
    // filled. Two more pages then grow the list past its earlier length.
    mfpPicViewControlScan::mClearScanedFiles_class();
    EXPECT_EQ(book->mGetNumScanedFiles(), 0);
    book->mAddScanedFilesToBuffer(url("c.jpg"));
    EXPECT_EQ(book->scanedFiles(), QList<QUrl>({url("c.jpg")}));
    book->mAddScanedFilesToBuffer(url("d.jpg"));
    book->mAddScanedFilesToBuffer(url("e.jpg"));
    EXPECT_EQ(book->scanedFiles(), QList<QUrl>({url("c.jpg"), url("d.jpg"), url("e.jpg")}));
}

// Valid page numbers run from 0 to 999. The loop tries one below, the first above and one far
// above, and none of them may write outside the storage.
TEST_F(PanelRegister, DocumentInfoOutsideThePageRangeIsNotStored)
{
    for (const std::int32_t pageID : {-1, 1000, 4096})
        book->setDetectedInfo(pageID);
    book->setDetectedInfo(999);
    EXPECT_EQ(book->documentInfo(1000).SourceType, 0);
    EXPECT_EQ(book->documentInfo(999).SourceType, 0);
}

// The register holds pointers it does not own, so a panel has to remove itself on destruction;
// otherwise the reset below would call a destroyed object.
TEST_F(PanelRegister, APanelLeavesTheRegisterWhenDestroyed)
{
    book.reset();
    // Stops before the reset if the destroyed panel is still listed.
    ASSERT_EQ(mfpPicViewControlScan::registeredControllers().size(), 1u);
    mfpPicViewControlScan::mReturnBeforeScan(nullptr);
    EXPECT_EQ(log, QStringList({"FILM.simpleReset"}));
}

} // namespace
