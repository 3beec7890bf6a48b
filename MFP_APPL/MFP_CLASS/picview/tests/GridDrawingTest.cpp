// What the grid writes: labels under pictures and texts of separator bars.

#include "GridFixture.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"

#include <QLocale>
#include <QPainter>

// Checks the texts the grid gives for picture labels and separator bars, and what a drawing pass
// does to the image and the tool tips. The label and bar tests ask the grid for the text directly,
// without painting, and two of them run one body over a table of cases. The bar text tests replace
// the default locale of the whole process and put the system's back as their last step. The
// drawing tests paint into an image of the grid's own size and then look at pixels, records and
// the list's lock.
struct LabelCase {
    const char* name;
    std::int32_t mode;
    qint64 size;
    std::int8_t hidePageLabel;
    // The word page makes the test expect the localized page label with number 3; other texts are
    // compared as they stand.
    QString expected;
};

class GridLabels : public GridFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GridLabels, ByModeAndThumbnailSize)
{
    makeGrid(QSize(400, 300), GetParam().size);
    grid->mInitPicData(GetParam().mode, nullptr, 0);
    PicData record;
    record.name = QStringLiteral("IMG_0001.jpg");
    record.pageNumber = 3;
    record.hidePageLabel = GetParam().hidePageLabel;
    // The page label is the localized text, filled in here rather than at load time.
    const QString expected = GetParam().expected == QLatin1String("page")
        ? LocalizedString(QStringLiteral("IDS_SUB_MSG_42")).arg(QStringLiteral("3"))
        : GetParam().expected;
    EXPECT_EQ(grid->labelText(record), expected);
}

// In mode 3 at size 0 the label loses .jpg, while mode 4 at size 2 keeps the full name. Mode 1
// shows the page label instead of the name. With the hide flag set the label is empty, which a
// null QString equals.
INSTANTIATE_TEST_SUITE_P(Grid, GridLabels,
    ::testing::Values(LabelCase { "smallestCardSizeDropsTheExtension", 3, 0, 0, QStringLiteral("IMG_0001") },
        LabelCase { "largerDiskSizeFullName", 4, 2, 0, QStringLiteral("IMG_0001.jpg") },
        LabelCase { "scanPageLabel", 1, 2, 0, QStringLiteral("page") },
        LabelCase { "scanPageLabelHidden", 2, 0, 1, QString() }),
    [](const auto& info) { return std::string(info.param.name); });

struct BarCase {
    const char* name;
    std::int32_t separateMode;
    std::int32_t kind;
    const char* key; // null: the date itself
};

class GridBars : public GridFixture, public ::testing::WithParamInterface<BarCase> {};

TEST_P(GridBars, TextByModeAndHistoryKind)
{
    // The expected 3/5/2024 has the month before the day, which holds on every machine only with a
    // fixed locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    makeGrid(QSize(400, 300), 2);
    grid->mChangeSeparateMode(GetParam().separateMode);
    ViewKeepRow bar;
    bar.isSeparator = true;
    bar.separatorKind = GetParam().kind;
    bar.separatorDate = DateTimeRec { 2024, 3, 5, 12, 0, 0, 3 };
    const QString date = QStringLiteral("3/5/2024");
    QString expected = date;
    if (GetParam().key) {
        const QString text = LocalizedString(QString::fromLatin1(GetParam().key));
        // Some of the texts may have no place for a date; calling arg on those would only log a
        // warning.
        expected = text.contains(QLatin1String("%1")) ? text.arg(date) : text;
    }
    EXPECT_EQ(grid->barText(bar), expected);
    QLocale::setDefault(QLocale::system());
}

// Kind 2 gives a different text in mode 5 than in mode 4, and in mode 3 the kind is ignored and
// the plain date remains.
INSTANTIATE_TEST_SUITE_P(Grid, GridBars,
    ::testing::Values(BarCase { "dayGroup", 3, 0, nullptr }, BarCase { "historyScannedOnADay", 6, 1, "IDS_SUBRECENT_MSG_6" },
        BarCase { "historyMailedOnADay", 6, 3, "IDS_SUBRECENT_MSG_8" },
        BarCase { "historyCardBySource", 5, 2, "IDS_SUBRECENT_MSG_5" },
        BarCase { "historyReadGroupsCards", 4, 2, "IDS_SUBRECENT_MSG_1" },
        BarCase { "historySentToApplication", 4, 4, "IDS_SUBRECENT_MSG_3" },
        BarCase { "historyKindInDayMode", 3, 1, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridBars, MonthAndYearGroupsAndTheSearchLabel)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    makeGrid(QSize(400, 300), 2);
    ViewKeepRow bar;
    bar.isSeparator = true;
    bar.separatorDate = DateTimeRec { 2024, 3, 5, 12, 0, 0, 3 };
    grid->mChangeSeparateMode(2);
    EXPECT_EQ(grid->barText(bar), QStringLiteral("March 2024"));
    grid->mChangeSeparateMode(1);
    EXPECT_EQ(grid->barText(bar), QStringLiteral("2024"));
    grid->mChangeSeparateMode(0);
    // Mode 0 pads month and day with zeros and keeps year, month, day order even under the US
    // locale.
    EXPECT_EQ(grid->barText(bar), QStringLiteral("2024/03/05"));
    // The label kind wins over the separate mode, which is still 0 here.
    bar.separatorKind = ViewKeepRow::kSearchResultLabel;
    EXPECT_TRUE(grid->barText(bar).endsWith(LocalizedString(QStringLiteral("IDS_SUB_MSG_32")).arg(QStringLiteral("0"))));
    QLocale::setDefault(QLocale::system());
}

TEST_F(GridBars, AnEmptyGridDrawsOnlyItsBackground)
{
    makeGrid(QSize(120, 80), 2);
    QImage image(grid->size(), QImage::Format_RGB32);
    // Black first, so that a white pixel can only come from the drawing.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        grid->drawRect(painter, QRectF(0, 0, 120, 80));
    }
    for (QPoint p : { QPoint(0, 0), QPoint(60, 40), QPoint(119, 79) })
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white));
}

// Drawing shows the tool tips built where the pictures were read and builds
// none itself (building one reads the file); it leaves the list unlocked.
class ToolTipWatchingGrid final : public mfpPicView {
public:
    void mSetToolTipToData(PicData& record, qint64 index) override
    {
        // The base method is not called, so no file is read and a call leaves its trace in the
        // list.
        built << index;
        record.toolTip = QStringLiteral("picture %1").arg(index);
    }
    QList<qint64> built;
};

using GridItems = GridFixture;

TEST_F(GridItems, DrawingShowsTheBuiltToolTipsAndBuildsNone)
{
    writePictures(path(QStringLiteral("pics")), {QStringLiteral("jpg"), QStringLiteral("png")});
    gMFPGlobal.thumbnailSizeLevel = 2;
    scroll = std::make_unique<mfpPicScrollView>();
    scroll->resize(400, 300);
    // The grid is set up by hand here because it has to be the watching subclass.
    auto* watching = new ToolTipWatchingGrid;
    grid = watching;
    grid->resize(400, 300);
    scroll->setGrid(grid);
    scroll->show();
    fillFromFolder(path(QStringLiteral("pics")), mfpPicView::kModeDisk);
    ASSERT_EQ(grid->mGetNumOfItem(), 2);
    // Only the first record gets a text, so after drawing its tag must be set while the second
    // one's stays 0.
    record(0).toolTip = QStringLiteral("loaded");
    QImage image(grid->size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        grid->drawRect(painter, QRectF(QPointF(0, 0), QSizeF(grid->size())));
    }
    EXPECT_TRUE(watching->built.isEmpty()) << "no tool tip is built while drawing";
    EXPECT_FALSE(records().isLocked()) << "unlocked after drawing";
    EXPECT_NE(record(0).toolTipTag, 0) << "the tool tip went into the list";
    EXPECT_EQ(record(1).toolTipTag, 0) << "none before its picture is read";
}
