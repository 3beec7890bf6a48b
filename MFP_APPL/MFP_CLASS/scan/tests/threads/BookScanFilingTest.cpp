// What the document scan panel scans from the virtual scanner's platen with
// the automatic size is filed by its content, through the real scene
// detection: a 4 x 6 inch portrait as a colour photo lands among the photos
// with people, a 55 x 91 mm business card as a colour document among the
// business cards. The platen holds a picture that records its resolution,
// which the device scans at its own size.

#include "BookPanelScene.h"

#include "SceneSet.h"
#include "ScriptedAlerts.h"
#include "ShelfwrightWrapper.h"
#include "VirtualScanner.h"
#include "mfpMessageDlgDelegate.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t kColourDocument = 0;
constexpr std::int64_t kColourPhoto = 1;
constexpr std::int64_t kAutomaticSize = 0;

// The astronaut of python3-skimage (no face the face detector's trainer
// saw), cut to 2 : 3 and stated as 4 x 6 inches.
QImage portrait()
{
    const QImage photo(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    if (photo.isNull())
        return {};
    const int width = photo.height() * 2 / 3;
    QImage print = photo.copy((photo.width() - width) / 2, 0, width, photo.height()).convertToFormat(QImage::Format_RGB888);
    const int dpi = print.width() / 4;
    print.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    print.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return print;
}

// A card of the evaluation set's generator, with a seed of its own.
QImage businessCard()
{
    QImage card = SceneSet::renderDocument(SceneSet::Kind::Card, 20001, 1, 300);
    card.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    card.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    return card;
}

struct FilingCase {
    const char* name;
    QImage (*platen)();
    std::int64_t sheetType;
    IndexCode expected;
};

class BookScanFiling : public VirtualScannerTest, public ::testing::WithParamInterface<FilingCase> {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
    }
    void TearDown() override
    {
        mfpMessageDlgDelegate::releaseMessageDlg();
        ShelfwrightWrapper::setSharedForTest(nullptr);
        VirtualScannerTest::TearDown();
    }
};

TEST_P(BookScanFiling, PlatenScanWithTheAutomaticSizeIsFiledByItsContent)
{
    const FilingCase& c = GetParam();
    const QImage platen = c.platen();
    ASSERT_FALSE(platen.isNull()) << "python3-matplotlib is missing (./setup.sh deps)";
    const QString platenFile = path(QStringLiteral("platen.png"));
    ASSERT_TRUE(platen.save(platenFile, "PNG"));
    writeConfig("device mfp-a4\n  platen A4\n  resolutions 75 150 300\n  platen-image " + platenFile.toUtf8() + "\n");

    ScriptedAlerts::install();
    BookPanelScene scene;
    mfpPicViewControl_BOOK& panel = *scene.panel;
    ScanPref& pref = *panel.mGetScanPrefPtr();
    pref.sheetType = c.sheetType;
    ScanTypeInfo& type = scene.type(c.sheetType);
    type.numResolusions = 3;
    type.resolution = 150;
    type.numSizes = 1;
    type.sheetSize = kAutomaticSize;
    type.directionDetection = 0;
    type.tiltCorrection = 0;

    panel.mAct_ScanStart();
    ASSERT_TRUE(waitUntil([&] { return !panel.mGetNowScanning(); }));
    Rosterkeep* roster = mfpPicViewControlScan::sharedRoster();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->numOfItems(), 1);
    const QString page = roster->path(0, true);
    // The page comes at the picture's own size, not the platen's.
    const QSize scanned = QImage(page).size();
    const double inches = std::max(platen.width(), platen.height()) / (platen.dotsPerMeterX() * 0.0254);
    EXPECT_NEAR(std::max(scanned.width(), scanned.height()), inches * 150, inches * 150 * 0.03);

    IndexCode filed = kUnclassifiedIndex;
    EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(page, &filed), kIndexNoErr);
    EXPECT_EQ(filed, c.expected) << page.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panel, BookScanFiling,
    ::testing::Values(FilingCase {"portraitAsColourPhoto", portrait, kColourPhoto, 1010000},
        FilingCase {"businessCardAsColourDocument", businessCard, kColourDocument, 2010000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
