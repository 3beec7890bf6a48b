// The detail window: the picture fitted and zoomed, stepping through the
// list, the trimming frame written to the record, and what it posts.

#include "DetailWindow.h"
#include "DetailPictures.h"
#include "TestPaths.h"
#include "NotificationCenter.h"
#include "TempHome.h"
#include "mfpCloseviewDelegate.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A list of pictures as its owner keeps it.
class PictureList final : public DetailPictures {
public:
    qint64 count() const override { return qint64(pictures.size()); }
    // An index outside 0..count()-1 gives nullopt, while setTrimFrame throws on one, because it
    // goes through at().
    std::optional<DetailPicture> pictureAt(qint64 index) const override
    {
        if (index < 0 || index >= count())
            return std::nullopt;
        return pictures[std::size_t(index)];
    }
    void setTrimFrame(qint64 index, const QRectF& frame) override { pictures.at(std::size_t(index)).trimFrame = frame; }

    // Public so that a test can append records or read a frame back directly, past the
    // DetailPictures interface.
    std::vector<DetailPicture> pictures;
};

// A notification cut down to what the tests compare; item is -1 when the notification carries no
// "ItemID".
struct Posted {
    QString name;
    qint64 item;
    bool fromSelectedList;
};

// Draws white lines over a plain ground. The diagonal runs through the centre, so a test that
// wants the ground colour must sample beside it.
QImage testPicture(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20));
    painter.drawLine(0, 0, size.width(), size.height());
    return picture;
}

class DetailWindowTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The order fixes the record indexes the tests use: 0 red, 1 green (portrait), 2 blue (the
        // wide one). PNG keeps the colours exact, which the pixel comparison needs.
        const struct {
            const char* name;
            QSize size;
            QColor colour;
        } pictures[] = {
            {"red.png", {400, 300}, QColor(200, 40, 40)},
            {"green.png", {300, 400}, QColor(40, 160, 60)},
            {"blue.png", {1280, 720}, QColor(40, 60, 200)},
        };
        QDir().mkpath(home());
        for (const auto& p : pictures) {
            const QString path = home() + QLatin1Char('/') + QLatin1String(p.name);
            ASSERT_TRUE(testPicture(p.size, p.colour).save(path));
            DetailPicture picture;
            picture.path = path;
            list.pictures.push_back(picture);
        }
        // The one observer collects the different names in the order they arrive, so tests can
        // check the sequence as well as the content.
        NotificationCenter::defaultCenter().addObserver(&observer, QString(), nullptr, [this](const Notification& n) {
            posted.push_back({n.name, n.userInfo.value(QStringLiteral("ItemID"), -1).toLongLong(),
                              n.userInfo.value(QStringLiteral("IsSltView")).toBool()});
        });
    }
    void TearDown() override
    {
        // The observer goes first, so that nothing posted while the window is destroyed reaches
        // it. The window goes next, while the list it points to still exists.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        detail.reset();
        TempHome::TearDown();
    }
    // Valid only once mAct_Show has made the window; before that the pointer is null and must not
    // be dereferenced.
    closeview::DetailWindow& window() { return *static_cast<closeview::DetailWindow*>(detail->window()); }
    // Finds the button by its Qt object name, so these names must match the ones the window sets;
    // an unknown name would dereference null.
    QPushButton& button(const char* name) { return *window().findChild<QPushButton*>(QLatin1String(name)); }
    // Sends a real mouse click, so a disabled button does not react. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void click(const char* name)
    {
        ASSERT_TRUE(button(name).isVisible()) << name;
        QTest::mouseClick(&button(name), Qt::LeftButton);
    }
    QStringList postedNames() const
    {
        QStringList names;
        for (const Posted& p : posted)
            names << p.name;
        return names;
    }
    // Keeps a picture of the widget for people to look at; only the saving is checked, not the
    // content.
    static void saveShot(QWidget& widget, const char* name)
    {
        const QString folder = tessaroBinaryPath("/test-output");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
    }

    PictureList list;
    std::unique_ptr<mfpCloseviewDelegate> detail = std::make_unique<mfpCloseviewDelegate>();
    QObject observer;
    std::vector<Posted> posted;
};

TEST_F(DetailWindowTest, ShowsTheRecordFittedAndStepsThroughTheList)
{
    // With thumbnailFirst false the full picture is expected as soon as the call returns, so the
    // test needs no event loop.
    detail->mAct_Show(&list, 1, false, 4, nullptr, QImage(), false);
    ASSERT_TRUE(detail->window() && detail->window()->isVisible());
    EXPECT_EQ(window().canvas()->picture().size(), QSize(300, 400));
    // The 300 x 400 portrait is limited by the canvas height, not its width. The half pixel allows
    // for fractional scaling.
    const QRectF shown = window().canvas()->pictureRect();
    EXPECT_LE(shown.height(), window().canvas()->height() + 0.5);
    EXPECT_GE(shown.height(), window().canvas()->height() - 0.5) << "fitted by height";
    const QImage screen = window().canvas()->grab().toImage();
    // The exact centre lies on the white diagonal. Thirty pixels below it the line is about 18
    // pixels away, measured at right angles, and the ellipse is still far off, so the plain green
    // shows.
    EXPECT_EQ(screen.pixelColor(shown.center().toPoint() + QPoint(0, 30)), QColor(40, 160, 60));
    saveShot(window(), "detail-window.png");

    click("next");
    EXPECT_EQ(window().index(), 2);
    EXPECT_EQ(window().canvas()->picture().size(), QSize(1280, 720));
    EXPECT_FALSE(button("next").isEnabled()) << "the last picture has no next";
    click("previous");
    click("previous");
    EXPECT_EQ(window().index(), 0);
    EXPECT_FALSE(button("previous").isEnabled());
    // Three clicks, three notifications: showing the first picture posts nothing.
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(postedNames(), (QStringList {"MFPDetailNext", "MFPDetailPrev", "MFPDetailPrev"}));
    // "ItemID" is the index arrived at, not the one left: the clicks go 1 to 2, 2 to 1 and 1 to 0.
    EXPECT_EQ(posted[0].item, 2);
    EXPECT_EQ(posted[2].item, 0);
    EXPECT_FALSE(posted[0].fromSelectedList);

    click("close");
    // Closing only hides the window; the object stays and can be shown again.
    EXPECT_FALSE(detail->window()->isVisible());
    EXPECT_EQ(postedNames().last(), QStringLiteral("MFPDetailClose"));
}

TEST_F(DetailWindowTest, TheSelectedImageListIsNamedInWhatTheWindowPosts)
{
    // The mode must be set before the show, since mAct_Show passes on the value held at that
    // moment.
    detail->setViewMode(1);
    detail->mAct_Show(&list, 0, false, 4, nullptr, QImage(), false);
    click("next");
    ASSERT_FALSE(posted.empty());
    EXPECT_TRUE(posted.back().fromSelectedList);
}

TEST_F(DetailWindowTest, ZoomGoesFromFitToActualSizeAndBack)
{
    detail->mAct_Show(&list, 2, false, 4, nullptr, QImage(), false);
    closeview::PictureCanvas& canvas = *window().canvas();
    const double fitted = canvas.shownScale();
    EXPECT_LT(fitted, 1.0) << "a 1280-wide picture is shrunk into the window";
    click("actualSize");
    EXPECT_DOUBLE_EQ(canvas.shownScale(), 1.0);
    // When zoomed, the canvas itself takes the size of the scaled picture.
    EXPECT_EQ(canvas.size(), QSize(1280, 720));
    click("zoomIn");
    // One step is a factor of 1.25: 1280 x 720 becomes 1600 x 900. Two steps out then give 1.25 /
    // 1.25 = 1 and 1 / 1.25 = 0.8.
    EXPECT_DOUBLE_EQ(canvas.shownScale(), 1.25);
    EXPECT_EQ(canvas.size(), QSize(1600, 900));
    click("zoomOut");
    click("zoomOut");
    EXPECT_DOUBLE_EQ(canvas.shownScale(), 0.8);
    click("fit");
    EXPECT_DOUBLE_EQ(canvas.shownScale(), fitted);
}

TEST_F(DetailWindowTest, TrimmingWritesTheFrameOnlyWhenAccepted)
{
    // Both cases make the same drag and differ only in the button pressed. For cancel the expected
    // frame is the empty one set before the show.
    const struct {
        const char* name;
        const char* button;
        QRectF trimRect;
        QStringList notes;
    } cases[] = {
        {"trim", "trimOK", QRectF(0.25, 0.25, 0.5, 0.5), {"MFPDetailRetouchUpdate", "MFPDetailClose"}},
        {"cancel", "trimCancel", QRectF(), {"MFPDetailClose"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one list and one window, so the notes and the frame of the previous
        // case are cleared first.
        posted.clear();
        list.pictures[0].trimFrame = QRectF();
        detail->mAct_Show(&list, 0, true, 1, nullptr, QImage(), false);
        EXPECT_FALSE(button("next").isVisible()) << "trimming edits one page";
        closeview::PictureCanvas& canvas = *window().canvas();
        const QRectF shown = canvas.pictureRect();
        // Turns fractions of the picture into canvas points. Rounding to whole pixels is why the
        // frame is compared with a tolerance of 0.01.
        const auto at = [&](double x, double y) {
            return QPointF(shown.x() + x * shown.width(), shown.y() + y * shown.height()).toPoint();
        };
        // The drag runs from bottom right to top left, so the frame must come out normalised:
        // corners 0.75 and 0.25 give x = 0.25 and width = 0.5, not a negative width.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, at(0.75, 0.75));
        QTest::mouseMove(&canvas, at(0.5, 0.5));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(0.25, 0.25));
        if (c.button == std::string("trimOK"))
            saveShot(window(), "detail-window-trimming.png");
        click(c.button);
        const QRectF trimmed = list.pictures[0].trimFrame;
        EXPECT_NEAR(trimmed.x(), c.trimRect.x(), 0.01);
        EXPECT_NEAR(trimmed.y(), c.trimRect.y(), 0.01);
        EXPECT_NEAR(trimmed.width(), c.trimRect.width(), 0.01);
        EXPECT_NEAR(trimmed.height(), c.trimRect.height(), 0.01);
        // The order counts too: on OK the record update is posted before the close.
        EXPECT_EQ(postedNames(), c.notes);
        for (const Posted& p : posted) {
            if (p.name == QLatin1String("MFPDetailRetouchUpdate"))
                EXPECT_EQ(p.item, 0);
        }
        EXPECT_FALSE(detail->window()->isVisible());
    }
}

TEST_F(DetailWindowTest, AnUnreadablePictureIsReported)
{
    DetailPicture broken;
    broken.path = home() + QStringLiteral("/broken.jpg");
    // The file exists and has a picture's extension, but its content cannot be decoded. Appended
    // after the three good pictures, it gets index 3.
    writeTestFile(broken.path, "not a picture");
    list.pictures.push_back(broken);
    detail->mAct_Show(&list, 3, false, 4, nullptr, QImage(), false);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, QStringLiteral("MPFDetailInvalidImage"));
    EXPECT_EQ(posted[0].item, 3);
    EXPECT_FALSE(button("zoomIn").isEnabled());
}

TEST_F(DetailWindowTest, EndingClosesAnOpenWindowOnly)
{
    // Covers the three states in turn: no window yet, an open window, and one already hidden. Only
    // the second may post a close.
    detail->ending();
    EXPECT_TRUE(posted.empty()) << "no window yet";
    detail->mAct_Show(&list, 0, false, 4, nullptr, QImage(), false);
    detail->ending();
    EXPECT_FALSE(detail->window()->isVisible());
    detail->ending();
    EXPECT_EQ(postedNames(), QStringList {"MFPDetailClose"});
}

} // namespace
