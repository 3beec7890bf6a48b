// The panel of pictures on the computer: a chosen folder listed on the worker
// and handed to its grid, My Box grouped by month, the unreadable and empty
// folders, Refresh, search hits while another sub-view shows, the easy
// search, zoom, colour correction, the folder shown in the file manager, the
// status bar's path, and a push scan's folder handed over into the
// chosen-folder grid. Writes test-output/disk-panel-grid.png.

#include "CIntakery.h"
#include "TestPaths.h"
#include "Clock.h"
#include "FBTabViewController.h"
#include "FileOps.h"
#include "MFPTreeView.h"
#include "DiskPanelRules.h"
#include "MyBoxViewMgr.h"
#include "BrowserController.h"
#include "NavigationTargets.h"
#include "NavigationRows.h"
#include "PicViewNeighbours.h"
#include "Handle.h"
#include "MFPGlobalRecord.h"
#include "NotificationCenter.h"
#include "PushScanReceiver.h"
#include "RecordingProcessLauncher.h"
#include "SearchViewMgr.h"
#include "StatusArea.h"
#include "mfpPicViewManage.h"
#include "PreferenceManager.h"
#include "Rosterkeep.h"
#include "SaveFolders.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "ViewKeepRow.h"
#include "WarningCapture.h"
#include "MFPExtendedPicView.h"
#include "MFPIndexToolBar.h"
#include "ShelfwrightWrapper.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QSlider>

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <cstdio>
#include <unistd.h>

namespace {

// Small JPEGs named IMG_0000.jpg onwards, each dated by its file time.
void writePictures(const QString& folder, const QList<QDateTime>& dates, int first = 0)
{
    QDir().mkpath(folder);
    for (int i = 0; i < dates.size(); ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(first + i));
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(first + i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(image.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(dates[i], QFileDevice::FileModificationTime));
    }
}

// An uncompressed RGB TIFF of one colour (the Qt build here writes none).
void writeTiff(const QString& path, int width, int height, QColor colour)
{
    QByteArray data("II*\0", 4);
    const auto u16 = [&](quint16 v) { data.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    constexpr quint16 kEntries = 9;
    const quint32 ifd = 8, bits = ifd + 2 + kEntries * 12 + 4, pixels = bits + 6;
    const quint32 bytes = quint32(width * height * 3);
    u32(ifd);
    u16(kEntries);
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    entry(256, 4, 1, quint32(width));
    entry(257, 4, 1, quint32(height));
    entry(258, 3, 3, bits);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, quint32(height));
    entry(279, 4, 1, bytes);
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    for (int i = 0; i < width * height; ++i)
        data.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
    writeTestFile(path, data);
}

QList<QDateTime> sameDay(int count)
{
    return QList<QDateTime>(count, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
}

// Records the detail-window and image-fix requests the panel makes.
class RecordingManager final : public mfpPicViewManage {
public:
    bool mAct_Detail(PicView* view, qint64 item, bool trimmingMode) override
    {
        calls << QStringLiteral("detail %1 %2").arg(view ? view->objectName() : QString()).arg(item) + (trimmingMode ? " trim" : "");
        return true;
    }
    bool mAct_DetailFromImageListView(qint64 picNum) override
    {
        calls << QStringLiteral("list detail %1").arg(picNum);
        return true;
    }
    void mAct_Mendpix(PicView* grid, bool taskBtn) override
    {
        calls << QStringLiteral("fix %1").arg(grid ? grid->objectName() : QString()) + (taskBtn ? " task" : "");
    }
    QStringList calls;
};

class DiskPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        // The save folder first: making it also resets the chosen folder.
        ASSERT_TRUE(SaveFolders::resolveTessaroDir(false));
        window.resize(900, 640);
        panel = std::make_unique<mfpPicViewControl_DISK>(&window);
        panel->setSources({ [this] { return subType; }, [](std::int64_t) { return QVariantList(); } });
        window.show();
    }
    void TearDown() override
    {
        panel.reset();
        MFPGlobalRecord& g = gMFPGlobal;
        if (mfpPicViewManage::registered() == manager.get())
            mfpPicViewManage::registered() = nullptr;
        manager.reset();
        g.diskSubView = 0;
        g.picturesDir.clear();
        g.autoSaveDir.clear();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Enters the view in sub-view `sub` and lists it to the end.
    void enter(std::int32_t sub)
    {
        subType = sub;
        gMFPGlobal.diskSubView = sub;
        ASSERT_TRUE(panel->mModeStart());
        panel->mShowInit();
        panel->mExecute();
        settle();
    }
    void settle()
    {
        panel->waitForListing();
        panel->waitForHitTelling();
        QCoreApplication::sendPostedEvents();
    }

    // Names of the grid's pictures in shown order.
    static QStringList names(mfpPicView* grid)
    {
        QStringList result;
        std::int32_t count = 0;
        Handle<PicData>* block = grid->mGetPicDataH(&count);
        if (!block)
            return result;
        HandleLock<PicData> lock(*block);
        for (const PicData& record : lock.records()) {
            Str255 name;
            grid->mGetStorageCache()->GetFileNameAt(std::int32_t(record.cacheIndex), &name);
            result.append(name.toString());
        }
        return result;
    }
    static QList<QDate> bars(mfpPicView* grid)
    {
        QList<QDate> result;
        Handle<ViewKeepRow>* rows = grid->mGetViewKeepH();
        if (!rows)
            return result;
        HandleLock<ViewKeepRow> lock(*rows);
        for (const ViewKeepRow& row : lock.records()) {
            if (row.isSeparator)
                result.append(QDate(row.separatorDate.year, row.separatorDate.month, 1));
        }
        return result;
    }

    QString folder(const char* name) const { return path(QString::fromLatin1(name)); }

    // `count` copies of one small JPEG in `photos`, named IMG_00000.jpg on;
    // their names, or fewer when a file could not be written.
    static QStringList writeCopies(const QString& photos, qsizetype count)
    {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG") || !QDir().mkpath(photos))
            return {};
        QStringList names;
        for (qsizetype i = 0; i < count; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            QFile file(QDir(photos).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                break;
            names.append(name);
        }
        return names;
    }

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    QWidget window;
    std::unique_ptr<mfpPicViewControl_DISK> panel;
    std::unique_ptr<RecordingManager> manager;
    std::int32_t subType = 0;
};

// A folder of ten thousand pictures must not write ten thousand lines to the
// log: the panel's texts and pictures all exist, and each picture's tool tip
// gets its texts filled without a warning.
class QuietDiskPanel : public DiskPanel {
protected:
    void SetUp() override
    {
        capture.emplace();
        DiskPanel::SetUp();
    }
    void TearDown() override
    {
        DiskPanel::TearDown();
        capture.reset();
    }
    std::optional<WarningCapture> capture;
};

TEST_F(QuietDiskPanel, ListingAFolderAndItsToolTipsLogsNoWarning)
{
    writePictures(folder("photos"), sameDay(3));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    enter(1);
    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);
    std::int32_t count = 0;
    Handle<PicData>* block = grid->mGetPicDataH(&count);
    ASSERT_NE(block, nullptr);
    {
        HandleLock<PicData> lock(*block);
        qint64 index = 0;
        for (PicData& record : lock.records()) {
            grid->mSetToolTipToData(record, index++);
            EXPECT_TRUE(record.toolTip.contains(record.name)) << record.toolTip.toStdString();
        }
    }
    // Ours, and Qt's about texts filled with the wrong number of arguments;
    // the offscreen platform's notes on window features are not the panel's.
    QStringList ours;
    for (const QString& warning : capture->warnings()) {
        if (warning.startsWith(QLatin1String("tessaro.")) || warning.contains(QLatin1String("QString::arg")))
            ours.append(warning);
    }
    EXPECT_EQ(ours, QStringList());
}

TEST_F(DiskPanel, ChosenFolderListsOnTheWorkerByNameDescending)
{
    writePictures(folder("photos"), sameDay(25));
    writeTestFile(folder("photos/notes.txt"), "not a picture");
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    PreferenceManager::sharedManager().setSortKind_Folder(3);

    subType = 1;
    gMFPGlobal.diskSubView = 1;
    ASSERT_TRUE(panel->mModeStart());
    panel->mShowInit();
    panel->mExecute();
    // Until the worker's listing arrives the reading view stands in.
    EXPECT_TRUE(panel->listingBusy());
    EXPECT_EQ(panel->readingMessage(), QStringLiteral("IDS_ERROR9_MSG_6"));
    EXPECT_FALSE(panel->controls().refresh->isEnabled());
    settle();

    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(grid->mGetNumOfItem(), 25);
    QStringList expected;
    for (int i = 24; i >= 0; --i)
        expected.append(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(names(grid), expected);
    EXPECT_TRUE(bars(grid).isEmpty()) << "a chosen folder is not grouped";
    EXPECT_EQ(gMFPGlobal.picturesEntry, 25);
    EXPECT_FALSE(panel->readingViewShown());
    EXPECT_EQ(grid->mGetNumOfSelectedItem(), 1) << "the first picture is selected";
    EXPECT_TRUE(panel->controls().sortPopUp->isEnabled());
    EXPECT_EQ(panel->controls().sortPopUp->tagOfSelectedItem(), 3);
    EXPECT_EQ(panel->controls().sortPopUp->count(), 5);
    EXPECT_TRUE(panel->controls().allSelect->isEnabled());
    EXPECT_TRUE(panel->dateJumpTexts().isEmpty()) << "name orders build no date jumps";
    EXPECT_EQ(panel->diskViewFiles(false).size(), 25);
}

TEST_F(DiskPanel, FolderOfMixedKindsShowsTheirThumbnails)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const QString lineCache = path(QStringLiteral("cache/LINECACHE"));
    QDir().mkpath(lineCache);
    gMFPGlobal.lineCacheDir = DirInfo::forFolder(lineCache);
    gMFPGlobal.mediaMode = MediaMode::Computer;
    gMFPGlobal.thumbnailSizeLevel = 2;

    QList<QDateTime> dates;
    for (int i = 0; i < 9; ++i)
        dates.append(QDateTime(QDate(2024, 1 + i % 3, 10 + i), QTime(10, 0)));
    writePictures(folder("mixed"), dates);
    QImage other(320, 240, QImage::Format_RGB32);
    other.fill(QColor(40, 120, 200));
    ASSERT_TRUE(other.save(folder("mixed/Drawing.png")));
    writeTiff(folder("mixed/Scan.tif"), 320, 240, QColor(200, 150, 40));
    {
        QPdfWriter pdf(folder("mixed/Letter.pdf"));
        QPainter painter(&pdf);
        painter.fillRect(QRect(0, 0, 3000, 4000), QColor(230, 230, 230));
        painter.drawText(QRect(0, 0, 3000, 1000), Qt::AlignCenter, QStringLiteral("Letter"));
    }
    ASSERT_EQ(SaveFolders::setPicFolder(folder("mixed")), kNoErr);
    enter(1);
    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(grid->mGetNumOfItem(), 12);
    {
        std::int32_t count = 0;
        const Handle<PicData>* block = grid->mGetPicDataH(&count);
        ASSERT_NE(block, nullptr);
        EXPECT_NE(block->values()[0].loadState, PicData::kNotRequested)
            << "the finished listing asks for its first thumbnail before any idle tick";
    }

    for (int tick = 0; tick < 40; ++tick) {
        panel->mIdle();
        grid->waitForThumbnailReads();
        clock.advance(100);
    }
    std::int32_t count = 0;
    Handle<PicData>* block = grid->mGetPicDataH(&count);
    ASSERT_NE(block, nullptr);
    {
        HandleLock<PicData> lock(*block);
        for (const PicData& record : lock.records())
            EXPECT_EQ(record.loadState, PicData::kLoaded) << record.name.toStdString();
    }
    QApplication::processEvents();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(window.grab().save(out + QStringLiteral("/disk-panel-grid.png")));

    panel.reset();
    Clock::setCurrentForTest(nullptr);
    gMFPGlobal.lineCacheDir = DirInfo {};
    gMFPGlobal.mediaMode = MediaMode::None;
    gMFPGlobal.thumbnailSizeLevel = 0;
}

TEST_F(DiskPanel, MyBoxNewestFirstGroupsByMonthWithItsBars)
{
    QList<QDateTime> dates;
    for (int i = 0; i < 25; ++i) {
        const int month = i < 10 ? 1 : (i < 18 ? 2 : 3);
        dates.append(QDateTime(QDate(2024, month, 1 + i % 9), QTime(9, 0)));
    }
    writePictures(gMFPGlobal.autoSaveDir.pathNSStr + QStringLiteral("/2024"), dates);
    PreferenceManager::sharedManager().setSortKind_MyBox(1);
    PreferenceManager::sharedManager().setSeparateMode_MyBox(2);

    enter(0);
    mfpPicView* grid = panel->grid(0);
    ASSERT_EQ(grid->mGetNumOfItem(), 25);
    EXPECT_EQ(bars(grid), (QList<QDate> { QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 1, 1) }));
    EXPECT_EQ(names(grid).first(), QStringLiteral("IMG_0024.jpg")) << "newest first";
    EXPECT_EQ(panel->dateJumpTexts().size(), 3);
    EXPECT_EQ(panel->controls().sortPopUp->count(), 3);

    // The tree's February aims at its last day; the grid lands on its bar.
    panel->mAct_JumpToDate(2024, 2, 0);
    EXPECT_EQ(PreferenceManager::sharedManager().separateMode_MyBox(), 2);
}

// The My Box category tree's jump: the grid is sorted and grouped by
// category, the category and its top group open, and its bar is scrolled to
// the top of the visible part; the category tool bar stands above the grid
// while My Box is by category and goes with a date order.
TEST_F(DiskPanel, MyBoxCategoryJumpOpensTheCategoryAndTheToolBarFollowsTheSort)
{
    ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
    manager = std::make_unique<RecordingManager>();
    manager->awakeFromNib();
    mfpPicViewManage::registered() = manager.get();
    const QString saved = gMFPGlobal.autoSaveDir.pathNSStr + QStringLiteral("/2024");
    QList<QDateTime> dates;
    // Enough unclassified pictures below the category to scroll its bar to the top.
    for (int i = 0; i < 240; ++i)
        dates.append(QDateTime(QDate(2024, 1, 1).addDays(i), QTime(9, 0)));
    writePictures(saved, dates);
    // Two business cards (a category under Documents); the others unclassified.
    constexpr std::int32_t kBusinessCards = 2010000;
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    for (const char* name : { "IMG_0040.jpg", "IMG_0041.jpg" })
        ASSERT_EQ(index.easyChangeImage(saved + QLatin1Char('/') + QLatin1String(name), kBusinessCards), 0);
    PreferenceManager::sharedManager().setSortKind_MyBox(0);
    enter(0);
    auto* grid = dynamic_cast<MFPExtendedPicView*>(panel->grid(0));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->height(), 2 * grid->visibleDocumentRect().height());
    MFPIndexToolBar* bar = manager->indexToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isShow()) << "a date order shows no category tool bar";

    // Everything closed first: the jump must open the category and its top group.
    panel->mAct_Sort(4);
    ASSERT_TRUE(bar->isShow());
    EXPECT_EQ(bar->parentWidget(), panel->view());
    grid->mAllChangeExpandingIDXCategory(false);
    grid->mChangeExpandingIDXCategoryAtID(-1, true, true);
    panel->mAct_JumpToIDXCategory(kBusinessCards);
    EXPECT_EQ(grid->separateMode(), 7);
    EXPECT_EQ(panel->controls().sortPopUp->tagOfSelectedItem(), 4);
    bool open = false;
    grid->mGetLabelNameFromIDXCategoryContainer(kBusinessCards, &open);
    EXPECT_TRUE(open);
    grid->mGetLabelNameFromIDXCategoryContainer(2000000, &open);
    EXPECT_TRUE(open);
    const QRectF arrow = grid->mGetRectInCategoryArrowAt(kBusinessCards);
    const QRectF shown = grid->visibleDocumentRect();
    EXPECT_DOUBLE_EQ(shown.y() + shown.height(), arrow.y() + arrow.height()) << "the bar's top is the visible top";
    ASSERT_EQ(grid->mGetNumOfSelectedItem(), 1);
    EXPECT_TRUE(grid->mGetSelectedPaths().first().endsWith(QStringLiteral("IMG_0040.jpg")));
    QApplication::processEvents();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(window.grab().save(out + QStringLiteral("/category-jump-panel.png")));

    panel->mAct_Sort(0);
    EXPECT_FALSE(bar->isShow());
    EXPECT_EQ(bar->parentWidget(), nullptr);
    EXPECT_NE(grid->separateMode(), 7);
    EXPECT_EQ(grid->container(), nullptr);
    ShelfwrightWrapper::setSharedForTest(nullptr);
}

// The grid's requests as they come while this panel shows its own pictures,
// and what the trees tell the panel, installed for one test.
class DiskPanelShown final : public PicViewNeighbours, public NavigationTargets {
public:
    DiskPanelShown()
    {
        PicViewNeighbours::setCurrent(this);
        NavigationTargets::setCurrent(this);
    }
    ~DiskPanelShown() override
    {
        PicViewNeighbours::setCurrent(nullptr);
        NavigationTargets::setCurrent(nullptr);
    }
    PanelKind currentPanelKind() override { return PanelKind::Disk; }
    bool isSearchResultViewController() override { return false; }
    void myBoxItemSelected(const QString& year, const QString& month, const QString& day) override
    {
        told << QStringLiteral("%1/%2/%3").arg(year, month, day);
    }
    QStringList told;
};

// A re-sort lists My Box again and fills its tree anew; the tree's row is
// then that of the selected picture, without the panel being told of it.
TEST_F(DiskPanel, AReSortSelectsTheTreeRowOfTheSelectedPictureAgain)
{
    DiskPanelShown shown;
    QWidget tabView;
    FolderTreeRules rules;
    rules.roots = {home()};
    rules.systemRoot = home();
    FBTabViewController tabs(&tabView, rules);
    writePictures(gMFPGlobal.autoSaveDir.pathNSStr + QStringLiteral("/2024"),
        {QDateTime(QDate(2024, 1, 5), QTime(9, 0)), QDateTime(QDate(2024, 1, 5), QTime(10, 0)),
            QDateTime(QDate(2024, 3, 9), QTime(9, 0))});
    PreferenceManager::sharedManager().setSortKind_MyBox(DiskPanelRules::kDateNewest);
    PreferenceManager::sharedManager().setSeparateMode_MyBox(3);
    enter(0);
    mfpPicView* grid = panel->grid(0);
    ASSERT_EQ(grid->mGetNumOfItem(), 3);
    {
        // Only the January picture shown last, newest first.
        HandleLock<PicData> lock(*grid->mGetPicDataH(nullptr));
        for (std::size_t i = 0; i < lock.size(); ++i)
            lock[i].selected = i == 2;
    }
    MyBoxViewMgr* tree = tabs.myBox();
    ASSERT_NE(tree->dateRoot(), nullptr);
    tree->view()->selectionModel()->clearSelection();

    panel->mAct_Sort(DiskPanelRules::kDateOldest);
    EXPECT_EQ(names(grid).first(), QStringLiteral("IMG_0000.jpg"));
    const QVariantMap row = NavigationRows::info(tree->view()->selectionModel()->currentIndex());
    EXPECT_EQ(row.value(QStringLiteral("year")).toString(), QStringLiteral("2024"));
    EXPECT_EQ(row.value(QStringLiteral("month")).toString(), QStringLiteral("1"));
    EXPECT_EQ(row.value(QStringLiteral("day")).toString(), QStringLiteral("5"));
    EXPECT_EQ(shown.told, QStringList {}) << "chosen for the grid, not by the user";
}

// Runs `body` as a user who may not read `folder`: the unprivileged user
// when the tests run as root (root reads everything), else this user with
// the folder's rights taken away. The real user changes too, since the
// permission test asks for the real user's rights; the saved id 0 lets the
// test become root again.
void withoutReadRight(const QString& folder, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        QFile::setPermissions(folder, QFileDevice::WriteOwner);
        body();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::setresuid(kNobody, kNobody, 0), 0);
    body();
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
}

TEST_F(DiskPanel, UnreadableFolderWarnsOnceAndKeepsThePreviousFolder)
{
    writePictures(folder("first"), sameDay(3));
    writePictures(folder("closed"), sameDay(2));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("first")), kNoErr);
    enter(1);
    ASSERT_EQ(panel->grid(1)->mGetNumOfItem(), 3);

    dialogs->expectFolderChooser(folder("closed"));
    alerts->expect(QStringLiteral("IDS_ERROR4_MSG_3"));
    withoutReadRight(folder("closed"), [&] { panel->mActSelectFolder(); });
    settle();

    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, folder("first"));
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 3);
    EXPECT_FALSE(panel->listingBusy());

    // A readable choice is taken and listed oldest first.
    dialogs->expectFolderChooser(folder("closed"));
    panel->mActSelectFolder();
    settle();
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, folder("closed"));
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 2);
    EXPECT_EQ(panel->controls().sortPopUp->tagOfSelectedItem(), 0);
}

// A folder the tree lists under a name that is not UTF-8 opens in the grid.
TEST_F(DiskPanel, AFolderWhoseNameIsNotUtf8Opens)
{
    writePictures(folder("first"), sameDay(1));
    writePictures(folder("plain"), sameDay(2));
    const QByteArray latin1 = QFile::encodeName(root()) + "/caf\xe9";
    ASSERT_EQ(::rename(QFile::encodeName(folder("plain")).constData(), latin1.constData()), 0);
    ASSERT_EQ(SaveFolders::setPicFolder(folder("first")), kNoErr);
    enter(1);

    panel->mAct_ChangeDirectory(FileOps::pathFromNative(latin1));
    settle();
    EXPECT_EQ(FileOps::nativePath(gMFPGlobal.picturesDir.pathNSStr), latin1);
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 2);
}

TEST_F(DiskPanel, ChoosingAFolderOutsideTheFolderViewOnlyBeeps)
{
    enter(0);
    const int beeps = alerts->beeps;
    panel->mActSelectFolder();
    EXPECT_EQ(alerts->beeps, beeps + 1);
    EXPECT_TRUE(dialogs->seen.isEmpty());
}

TEST_F(DiskPanel, EmptyFolderShowsItsMessageWithOnlyRefreshEnabled)
{
    QDir().mkpath(folder("empty"));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("empty")), kNoErr);
    enter(1);

    EXPECT_EQ(panel->readingMessage(), QStringLiteral("IDS_ERROR9_MSG_51"));
    const auto& c = panel->controls();
    EXPECT_TRUE(c.refresh->isEnabled());
    const std::pair<const char*, QWidget*> disabled[] = { { "sort", c.sortPopUp }, { "check all", c.allSelect },
        { "uncheck all", c.allUnselect }, { "zoom", c.zoom }, { "colour", c.colorCorrect }, { "slider", c.slider },
        { "zoom in", c.zoomIn }, { "zoom out", c.zoomOut } };
    for (const auto& [name, widget] : disabled)
        EXPECT_FALSE(widget->isEnabled()) << name;
    panel->mIdle();
    EXPECT_FALSE(c.zoom->isEnabled());
    EXPECT_FALSE(c.allSelect->isEnabled());

    // Refresh reads the folder again and finds what arrived.
    writePictures(folder("empty"), sameDay(2));
    panel->mAct_FlushCache(true);
    settle();
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 2);
    EXPECT_FALSE(panel->readingViewShown());
    EXPECT_TRUE(c.sortPopUp->isEnabled());
}

TEST_F(DiskPanel, SearchHitIsDroppedWhileAnotherSubViewShows)
{
    writePictures(folder("photos"), sameDay(2));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    enter(1);
    const QString hit = folder("photos/IMG_0001.jpg");
    panel->addFileToSearchedView(hit);
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 0);
    EXPECT_FALSE(panel->isSearchResultViewController());

    subType = 3;
    panel->mInitialySetUp();
    settle();
    ASSERT_TRUE(panel->isSearchResultViewController());
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 0);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setCurrentForTest(nullptr); });
    panel->addFileToSearchedView(hit);
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 1);
    EXPECT_TRUE(panel->controls().sortPopUp->isEnabled());
    EXPECT_FALSE(panel->readingViewShown());
    // The folder behind the search is still what the lists give.
    EXPECT_EQ(panel->currentViewFiles().size(), 2);
}

TEST_F(DiskPanel, LeavingDropsTheFolderListings)
{
    writePictures(folder("photos"), sameDay(2));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    enter(1);
    ASSERT_NE(gMFPGlobal.picturesImporter, nullptr);
    panel->mHideEnd();
    EXPECT_EQ(gMFPGlobal.picturesImporter, nullptr);
    EXPECT_EQ(gMFPGlobal.picturesEntry, 0);
    EXPECT_EQ(panel->grid(1)->mGetNumOfItem(), 0);
}

TEST_F(DiskPanel, ZoomAndColourCorrectionGoToTheManagerForTheShownGrid)
{
    writePictures(folder("photos"), sameDay(3));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    manager = std::make_unique<RecordingManager>();
    mfpPicViewManage::registered() = manager.get();
    enter(1);
    ASSERT_EQ(panel->grid(1)->mGetNumOfSelectedItem(), 1);
    ASSERT_TRUE(panel->controls().zoom->isEnabled()) << "one selected picture";
    panel->mAct_Zoom(true);
    panel->mAct_ColorCorrect();
    EXPECT_EQ(manager->calls, QStringList({ "detail FolderGrid 0", "fix FolderGrid" }));

    // Nothing selected: zoom only beeps.
    manager->calls.clear();
    panel->grid(1)->mClearAllSelection();
    panel->mAct_Zoom(true);
    EXPECT_TRUE(manager->calls.isEmpty());
}

TEST_F(DiskPanel, EasySearchFollowsTheTabsAndPostsTheWords)
{
    enter(0);
    MFPSearchTextField* field = panel->controls().easySearchField;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->keywordLimit(), 64);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The browser turns the field off while a tab view shows the search pane.
    struct Case {
        const char* name;
        bool enabled;
    } cases[] = { { "searchTab", false }, { "otherTab", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setEasySearchEnabled(c.enabled);
        EXPECT_EQ(field->isEnabled(), c.enabled);
        EXPECT_EQ(panel->controls().easySearch->isEnabled(), c.enabled);
    }

    QObject observer;
    QStringList asked;
    center.addObserver(&observer, QLatin1String(kMFPDoEasySearchNotification), nullptr,
        [&](const Notification& note) { asked << note.userInfo.value(QLatin1String(kEasySearchWordsKey)).toString(); });
    // Only what the panel posts is looked at here: no search panel answers
    // (an earlier test's browser may have made one).
    SearchViewMgr::releaseShared();
    field->setText(QStringLiteral("   "));
    panel->mAct_EasySearch();
    field->setText(QStringLiteral("  summer   beach "));
    panel->mAct_EasySearch();
    center.removeObserver(&observer);
    EXPECT_EQ(asked, QStringList({ "", "summer beach" })) << "blank words are asked too, to be refused";
}

TEST_F(DiskPanel, SearchHitsGoIntoTheSearchSubViewsGrid)
{
    writePictures(folder("photos"), sameDay(1));
    enter(3);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setCurrentForTest(nullptr); });
    panel->addFileToSearchedView(folder("photos/IMG_0000.jpg"));
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 1);
}

// Thousands of hits must not each re-sort and re-lay out the grid: those that
// arrive within a tenth of a second of the first go in together, and a new
// search drops what the last one left waiting.
TEST_F(DiskPanel, SearchHitsArrivingTogetherGoIntoTheGridTogether)
{
    writePictures(folder("photos"), sameDay(4));
    enter(3);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setCurrentForTest(nullptr); });
    for (int i = 0; i < 3; ++i) {
        panel->addFileToSearchedView(path(QStringLiteral("photos/IMG_000%1.jpg").arg(i)));
        clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs / 4);
    }
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 0) << "not one by one";
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs / 4);
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 3);

    panel->addFileToSearchedView(folder("photos/IMG_0003.jpg"));
    panel->resetSearchResult();
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 3) << "the waiting hit of the last search is dropped";

    panel->addFileToSearchedView(folder("photos/IMG_0003.jpg"));
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    panel->resetSearchResult();
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 3) << "a batch of the last search still being read is dropped";
}

// The hits' files are read on a worker, a batch at a time: what is no
// picture stays out, the dates read there order the grid, and hits that
// arrive while a batch is read make the next one, a batch's time later.
TEST_F(DiskPanel, SearchHitsAreReadOffTheMainThreadABatchAtATime)
{
    const QDateTime day(QDate(2023, 3, 1), QTime(9, 0));
    writePictures(folder("photos"), { day.addDays(3), day.addDays(2), day.addDays(1), day });
    QFile text(folder("photos/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    ASSERT_GT(text.write("not a picture"), 0);
    text.close();
    enter(3);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setCurrentForTest(nullptr); });

    for (const char* name : { "photos/IMG_0000.jpg", "photos/notes.txt", "photos/gone.jpg" })
        panel->addFileToSearchedView(folder(name));
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    for (const char* name : { "photos/IMG_0001.jpg", "photos/IMG_0002.jpg", "photos/IMG_0003.jpg" })
        panel->addFileToSearchedView(folder(name));
    settle();
    EXPECT_EQ(names(panel->grid(3)), QStringList { QStringLiteral("IMG_0000.jpg") });
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), 1) << "the next batch waits its time";
    clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
    settle();
    const QStringList byDate { QStringLiteral("IMG_0003.jpg"), QStringLiteral("IMG_0002.jpg"),
        QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0000.jpg") };
    const std::int32_t kind = panel->sortKind(3);
    ASSERT_TRUE(kind == mfpPicView::kSortDateAscending || kind == mfpPicView::kSortDateDescending);
    QStringList expected = byDate;
    if (kind == mfpPicView::kSortDateDescending)
        std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(names(panel->grid(3)), expected);
}

// A large batch goes into the grid a part at a time, each part in a turn
// of the event loop of its own; a new search drops the parts still waiting.
TEST_F(DiskPanel, ALargeBatchOfHitsGoesInAPartAtATime)
{
    writePictures(folder("photos"), sameDay(1));
    enter(3);
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    const auto restoreClock = qScopeGuard([] { Clock::setCurrentForTest(nullptr); });
    const qsizetype part = mfpPicViewControl_DISK::kSearchHitsPerStep;
    // The same file found again is another entry, as a search reports it.
    const auto report = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            panel->addFileToSearchedView(folder("photos/IMG_0000.jpg"));
        clock.advance(mfpPicViewControl_DISK::kSearchHitBatchMs);
        panel->waitForHitTelling();
    };
    report(part + part / 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_GE(panel->grid(3)->mGetNumOfItem(), 1);
    EXPECT_LE(panel->grid(3)->mGetNumOfItem(), part) << "one part in the first turn";
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), part + part / 2);

    panel->resetSearchResult();
    report(part + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const std::int32_t first = panel->grid(3)->mGetNumOfItem();
    panel->resetSearchResult();
    settle();
    EXPECT_EQ(panel->grid(3)->mGetNumOfItem(), first) << "the rest of the last search is dropped";
}

// A large folder's listing goes into the grid a part at a time, each part in
// a turn of the event loop of its own, the top of the grid's order first;
// the listing stays busy until the last part is in.
TEST_F(DiskPanel, ALargeFolderGoesIntoTheGridAPartAtATimeInTheGridsOrder)
{
    const qsizetype part = qsizetype(mfpPicViewControl_DISK::kListedRecordsPerTurn);
    const qsizetype total = 2 * part + part / 2;
    // Copies of one small JPEG, listed by name from the last: the grid's
    // order runs against the order the folder is read in.
    const QString photos = folder("many");
    const QStringList byName = writeCopies(photos, total);
    ASSERT_EQ(byName.size(), total);
    ASSERT_EQ(SaveFolders::setPicFolder(photos), kNoErr);
    PreferenceManager::sharedManager().setSortKind_Folder(std::int16_t(mfpPicView::kSortNameDescending));

    subType = 1;
    gMFPGlobal.diskSubView = 1;
    ASSERT_TRUE(panel->mModeStart());
    panel->mShowInit();
    panel->mExecute();
    panel->waitForListing();
    mfpPicView* grid = panel->grid(1);
    ASSERT_EQ(panel->sortKind(1), mfpPicView::kSortNameDescending);
    QStringList expected = byName;
    std::reverse(expected.begin(), expected.end());

    std::vector<std::int32_t> counts;
    for (int turn = 0; turn < 20 && panel->listingBusy(); ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        counts.push_back(grid->mGetNumOfItem());
        if (counts.size() == 1) {
            EXPECT_TRUE(names(grid) == expected.first(part))
                << "the first part is the top of the grid, not " << qPrintable(names(grid).value(0));
        }
    }
    EXPECT_FALSE(panel->listingBusy());
    EXPECT_EQ(counts, (std::vector<std::int32_t> { std::int32_t(part), std::int32_t(2 * part), std::int32_t(total) }));
    EXPECT_TRUE(names(grid) == expected) << "in the grid's order once all are in";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->mGetNumOfItem(), total);
    EXPECT_EQ(grid->mGetNumOfSelectedItem(), 1) << "the finished listing selects its first picture";
}

// The grid opens at its top row and stays there while the rest of a large
// folder goes in and its first picture is selected: no half row scrolled
// away first and jumped back later.
TEST_F(DiskPanel, ALargeFolderShowsItsTopRowFromTheFirstPartOn)
{
    const qsizetype total = 2 * qsizetype(mfpPicViewControl_DISK::kListedRecordsPerTurn) + 7;
    const QString photos = folder("many");
    ASSERT_EQ(writeCopies(photos, total).size(), total);
    ASSERT_EQ(SaveFolders::setPicFolder(photos), kNoErr);
    PreferenceManager::sharedManager().setSortKind_Folder(std::int16_t(mfpPicView::kSortNameAscending));
    subType = 1;
    gMFPGlobal.diskSubView = 1;
    ASSERT_TRUE(panel->mModeStart());
    panel->mShowInit();
    panel->mExecute();
    panel->waitForListing();
    mfpPicView* grid = panel->grid(1);
    // Grid coordinates grow upwards: the top row is shown when the visible
    // part reaches the grid's height.
    const auto hiddenAbove = [grid] {
        const QRectF shown = grid->visibleDocumentRect();
        return grid->height() - (shown.y() + shown.height());
    };
    QCoreApplication::processEvents();
    QList<qreal> above { hiddenAbove() };
    for (int turn = 0; turn < 20 && panel->listingBusy(); ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::processEvents();
        above.append(hiddenAbove());
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    above.append(hiddenAbove());
    ASSERT_EQ(grid->mGetNumOfItem(), total);
    EXPECT_GT(grid->height(), grid->visibleDocumentRect().height()) << "the grid scrolls";
    EXPECT_EQ(above, QList<qreal>(above.size(), 0.0)) << "pixels hidden above the top row, turn by turn";
}

TEST_F(DiskPanel, TheStatusBarShowsThePathOfTheOneSelectedPicture)
{
    StatusArea status(&window);
    status.setGeometry(0, 600, 4000, 22); // wide enough for the whole path
    status.show();
    QCoreApplication::processEvents();
    writePictures(folder("photos"), sameDay(2));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    enter(1);
    ASSERT_EQ(panel->grid(1)->mGetNumOfSelectedItem(), 1);
    panel->mMaintainButtons();
    EXPECT_EQ(status.filePathText(), folder("photos/IMG_0000.jpg"));

    {
        std::int32_t count = 0;
        HandleLock<PicData> lock(*panel->grid(1)->mGetPicDataH(&count));
        for (PicData& record : lock.records())
            record.selected = true;
    }
    ASSERT_EQ(panel->grid(1)->mGetNumOfSelectedItem(), 2);
    panel->mMaintainButtons();
    EXPECT_TRUE(status.filePathText().trimmed().isEmpty()) << "two selected pictures name no path";
}

TEST_F(DiskPanel, TheFileManagerShowsTheFolderOfTheSubView)
{
    writePictures(folder("photos"), sameDay(1));
    ASSERT_EQ(SaveFolders::setPicFolder(folder("photos")), kNoErr);
    RecordingProcessLauncher& launcher = RecordingProcessLauncher::install();
    struct Case {
        const char* name;
        std::int32_t sub;
        QString folder;
    } cases[] = {
        { "myBox", 0, gMFPGlobal.autoSaveDir.pathNSStr },
        { "chosenFolder", 1, folder("photos") },
        { "search", 3, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.launches.clear();
        enter(c.sub);
        panel->mAct_OpenSprFolder();
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(launcher.launches.empty());
            continue;
        }
        ASSERT_EQ(launcher.launches.size(), 1u);
        EXPECT_EQ(QUrl(launcher.launches[0].arguments.value(0)).toLocalFile(), c.folder);
    }
    ProcessLauncher::setSharedForTest(nullptr);
}

// The browser as the panel sees it: view mode 6 is the chosen-folder tab,
// which prepares and lists the panel again while it is in front.
class ChosenFolderBrowser final : public BrowserController {
public:
    bool setViewMode(std::int32_t viewMode, bool forcibly) override
    {
        modes.append(QStringLiteral("%1:%2").arg(viewMode).arg(forcibly));
        if (viewMode == 6 && enter)
            enter();
        return true;
    }
    void showWindow() override { ++shown; }
    QStringList modes;
    int shown = 0;
    std::function<void()> enter;
};

TEST_F(DiskPanel, AHandedOverFolderShowsInTheChosenFolderGrid)
{
    writePictures(folder("box"), sameDay(2));
    writePictures(folder("scans"), sameDay(3), 40);
    ASSERT_EQ(PushScanReceiver::shared().target(), panel.get()) << "the panel receives hand-overs while it exists";
    auto installed = std::make_unique<ChosenFolderBrowser>();
    ChosenFolderBrowser& browser = *installed;
    browser.enter = [this] {
        subType = 1;
        panel->mInitialySetUp();
    };
    BrowserController::setSharedForTest(std::move(installed));
    PreferenceManager::sharedManager().setSortKind_Folder(mfpPicView::kSortNameAscending);
    enter(0);
    PushScanReceiver::shared().setSubView(0);
    EXPECT_EQ(gMFPGlobal.diskSubView, 0);

    EXPECT_EQ(PushScanReceiver::shared().mNotified(folder("scans")), QStringLiteral("YES"));
    EXPECT_EQ(PushScanReceiver::shared().subView(), 1) << "the panel's own sub-view";
    EXPECT_EQ(browser.modes, QStringList({"6:1"}));
    EXPECT_EQ(browser.shown, 1);
    settle();
    EXPECT_EQ(panel->subView(), 1);
    EXPECT_EQ(gMFPGlobal.picturesDir.pathNSStr, folder("scans"));
    mfpPicView* grid = panel->grid(1);
    EXPECT_EQ(names(grid), QStringList({"IMG_0040.jpg", "IMG_0041.jpg", "IMG_0042.jpg"}));
    EXPECT_EQ(grid->mGetRoster()->selectedTopItem(), 0) << "the first handed-over picture is selected";

    BrowserController::setSharedForTest(nullptr);
    panel.reset();
    EXPECT_EQ(PushScanReceiver::shared().target(), nullptr);
}

} // namespace
