// Pages a killed run left, kept at the next start: the document panel shows
// them as scanned pages, ticked in the selected-image list, to be saved.

#include "BrowserController.h"
#include "SelectedImageList.h"
#include "StartedApplication.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_BOOK.h"

#include "Rosterkeep.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Writes two small JPEG pages into the work folder before the application starts, as an earlier
// run would have left them, and then follows them through the start. The alert about keeping pages
// has to be expected before startOn, since it comes up during the start. Afterwards the browser's
// document panel and the selected-image list must both hold the two pages.
class LeftPages : public StartedApplication { };

TEST_F(LeftPages, KeptPagesOpenInTheDocumentPanel)
{
    // Both pages carry the same file name in different folders, so the count of 2 also shows that
    // neither replaced the other.
    const QStringList pages = {QStringLiteral("/SCN_MFP/IMG_0001.jpg"), QStringLiteral("/OSCN_MFP/IMG_0001.jpg")};
    for (const QString& page : pages) {
        QImage image(60, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString file = workFolder() + page;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(image.save(file, "JPEG"));
    }
    alerts->expect(QStringLiteral("IDS_START_KEEP_PAGES"), 0);
    startOn(QStringLiteral("tessaro:mfp-a4"));

    EXPECT_EQ(BrowserController::sharedBrowserController().viewMode(), 0) << "the platen's document panel";
    mfpPicViewControl_BOOK* panel = mfpPicViewControl_BOOK::sgThisBookViewController();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->mGetContentView(), nullptr);
    EXPECT_EQ(panel->mGetContentView()->mGetNumOfItem(), 2);
    EXPECT_TRUE(panel->mHasUnsavedImages()) << "quitting asks before they go";
    Rosterkeep* list = SelectedImageList::current().rosterkeep();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numOfItems(), 2);
}

} // namespace
