// The memory-card panel over a card that is a fixture folder: the card read
// on the worker reaches the grid through the clock's timer; Refresh lists a
// card put in meanwhile and selects its first picture; taking the card out
// of the shown slot gives one alert and the auto-scan view, and no second
// alert on later idle ticks; slot 2 needs a second reader; a network card
// drive that does not mount is tried once more with the model's next URL.

#include "CIntakery.h"
#include "TestPaths.h"
#include "Clock.h"
#include "MFPGlobalRecord.h"
#include "ModelDescription.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "PicView.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "SelectedImageList.h"
#include "TempHome.h"
#include "Timer.h"
#include "VolumeMonitor.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_MEMCARD.h"
#include "mfpPicViewManage.h"
#include "mfpPopUpButton.h"
#include "mfpStaticTextButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr std::int32_t kReader = 0x1a2b;

// The card reader's volume as the volume layer reports it.
class FixtureCard final : public VolumeMonitor::Backend {
public:
    QList<VolumeMonitor::MountedVolume> mountedVolumes() override { return {}; }
    // The network drive's servers: the ones in `servers` mount at their folder.
    StatusCode mount(const QUrl& url, const QString&, QString* rootPath) override
    {
        mounts << url.host();
        mountedOnMainThread = mountedOnMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        if (cancelling.contains(url.host()))
            return kUserCanceledErr;
        if (!servers.contains(url.host()))
            return kIoErr;
        *rootPath = servers.value(url.host());
        return kNoErr;
    }
    QList<VolumeMonitor::MountedVolume> removableVolumes() override { return volumes; }

    void insert(const QString& folder)
    {
        VolumeMonitor::MountedVolume volume;
        volume.rootPath = folder;
        volume.productID = kReader;
        volumes = {volume};
        VolumeMonitor::volumesChanged();
    }
    void remove()
    {
        volumes.clear();
        VolumeMonitor::volumesChanged();
    }
    QList<VolumeMonitor::MountedVolume> volumes;
    QMap<QString, QString> servers;
    QStringList cancelling; // the user cancels their password window
    QStringList mounts;
    bool mountedOnMainThread = false;
};

// The browser as the panel sees it; it stays in the card view when asked to
// leave, as it does while a progress sheet is up.
class RecordingBrowser final : public PicViewNeighbours {
public:
    void setViewMode(std::int32_t viewMode, bool forcibly) override
    {
        viewModes.append(QStringLiteral("%1:%2").arg(viewMode).arg(forcibly));
    }
    void memCardTreeSetContent(const QStringList& dates) override { treeDates = dates; }
    void memCardTreeShowRetrieving(bool shown) override
    {
        retrieving = shown;
        // The cover goes only after the grid has the card's pictures.
        if (!shown && onCoverDown)
            onCoverDown();
    }

    QStringList viewModes;
    bool retrieving = false;
    std::function<void()> onCoverDown;
    QStringList treeDates;
};

class MemCardPanel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        auto owned = std::make_unique<FixtureCard>();
        card = owned.get();
        VolumeMonitor::setBackendForTest(std::move(owned));
        alerts = &ScriptedAlerts::install();
        PicViewNeighbours::setCurrent(&browser);
        SelectedImageList::setCurrent(&imageList);

        cardFolder = home() + QStringLiteral("/card");
        QDir().mkpath(cardFolder + QStringLiteral("/DCIM/100CARD"));
        // Shot on three days; the oldest comes first in the default order.
        writePicture(QStringLiteral("DCIM/100CARD/b.jpg"), QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
        writePicture(QStringLiteral("DCIM/100CARD/a.jpg"), QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        writePicture(QStringLiteral("c.png"), QDateTime(QDate(2025, 7, 3), QTime(9, 0)));

        MFPGlobalRecord& g = gMFPGlobal;
        g.modelDescription = nullptr;
        g.numMemCards = 1;
        g.memCardProductIDs = {kReader, kReader + 1};
        g.cardSlot1 = {QUrl(), &importer1, -1};
        g.cardSlot2 = {QUrl(), &importer2, -1};
        g.mediaMode = MediaMode::MemoryCard;

        manager.awakeFromNib();
        root = mfpPicViewControl_MEMCARD::makeView(nullptr, &views);
        auto owned2 = std::make_unique<mfpPicViewControl_MEMCARD>(views);
        panel = owned2.get();
        manager.mSetPanel(3, std::move(owned2), root);
        root->resize(640, 480);
        root->show();
        PreferenceManager::sharedManager().setSortKind_MemCard(mfpPicView::kSortDateAscending);
        PreferenceManager::sharedManager().setSeparateMode_MemCard(2);
        // The core's idle timer.
        idle = Timer::scheduled(TimerInterval::kIdleTick, true, [this] { manager.mIdle(); });
    }

    void TearDown() override
    {
        idle.cancel();
        if (panel)
            panel->waitForCardReadForTest();
        MFPGlobalRecord& g = gMFPGlobal;
        g.cardSlot1 = {};
        g.cardSlot2 = {};
        g.numMemCards = 0;
        g.mediaMode = MediaMode::None;
        PicViewNeighbours::setCurrent(nullptr);
        SelectedImageList::setCurrent(nullptr);
        VolumeMonitor::setBackendForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    void writePicture(const QString& name, const QDateTime& shot)
    {
        const QString path = cardFolder + QLatin1Char('/') + name;
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(shot, QFileDevice::FileModificationTime));
    }

    // Enters the view and lets the card read finish.
    void enterView()
    {
        ASSERT_TRUE(manager.mModeStart(3, 0));
        manager.mShowInit(0);
        finishRead();
    }

    void finishRead()
    {
        ASSERT_TRUE(panel->isReadingCards());
        EXPECT_TRUE(browser.retrieving) << "the tree is covered while the worker reads";
        panel->waitForCardReadForTest();
        EXPECT_TRUE(panel->isReadingCards()) << "the result waits for the main thread's timer";
        EXPECT_TRUE(browser.retrieving);
        qint64 listedAtCoverDown = -1;
        browser.onCoverDown = [&] { listedAtCoverDown = gMFPGlobal.cardSlot1.entry; };
        clock.advance(mfpPicViewControl_MEMCARD::kReadCheckMs);
        browser.onCoverDown = nullptr;
        ASSERT_FALSE(panel->isReadingCards());
        EXPECT_FALSE(browser.retrieving) << "the cover goes once the read is installed";
        EXPECT_EQ(listedAtCoverDown, gMFPGlobal.cardSlot1.entry);
    }

    // The names of the grid's records, or of its selected ones only.
    QStringList listedNames(mfpPicView* grid, bool selectedOnly = false)
    {
        QStringList names;
        if (Handle<PicData>* block = grid->mGetPicDataH(nullptr)) {
            HandleLock<PicData> lock(*block);
            for (PicData& record : lock.records()) {
                grid->mResolvePathAndName(record);
                if (record.selected || !selectedOnly)
                    names << QFileInfo(record.path).fileName();
            }
        }
        return names;
    }

    ManualClock clock;
    FixtureCard* card = nullptr;
    ScriptedAlerts* alerts = nullptr;
    RecordingBrowser browser;
    SelectedImageList imageList;
    QString cardFolder;
    CIntakery importer1;
    CIntakery importer2;
    mfpPicViewManage manager;
    mfpPicViewControl_MEMCARD::Views views;
    QWidget* root = nullptr; // owned by the manager
    mfpPicViewControl_MEMCARD* panel = nullptr;
    TimerHandle idle;
};

TEST_F(MemCardPanel, RefreshListsACardPutInAndSelectsItsFirstPicture)
{
    enterView();
    EXPECT_EQ(panel->mGetNumOfItem(), 0);
    EXPECT_EQ(panel->readingMessageKey(), QStringLiteral("IDS_ERROR9_MSG_51"));
    EXPECT_TRUE(views.flushCache->isEnabled()) << "only Refresh stays enabled on an empty card";
    EXPECT_FALSE(views.zoom->isEnabled());
    EXPECT_FALSE(views.sortPopUp->isEnabled());

    card->insert(cardFolder);
    // A listed picture whose file stays, highlighted.
    const QString listed = path(QStringLiteral("listed.jpg"));
    writeTestFile(listed, QByteArray("x"));
    PicData listedRecord;
    listedRecord.path = listed;
    imageList.addImage(listedRecord);
    imageList.setHilitedIndex(0);
    ASSERT_EQ(imageList.hilitedIndex(), 0);
    panel->mAct_FlushCache(true);
    EXPECT_EQ(panel->mGetNumOfItem(), 0) << "nothing is listed before the read is over";
    finishRead();

    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, 3);
    EXPECT_EQ(gMFPGlobal.cardSlot1.url, QUrl::fromLocalFile(cardFolder));
    EXPECT_EQ(listedNames(views.gridMain), QStringList({"a.jpg", "b.jpg", "c.png"}));
    EXPECT_EQ(listedNames(views.gridMain, true), QStringList({"a.jpg"}));
    EXPECT_EQ(imageList.hilitedIndex(), -1) << "the selected-image list's highlight goes";
    EXPECT_EQ(imageList.imageCount(), 1) << "and its picture stays";
    EXPECT_TRUE(views.flushCache->isEnabled());
    EXPECT_TRUE(views.sortPopUp->isEnabled());
    EXPECT_FALSE(views.readingView->isVisibleTo(root));
    // Grouped by month: one jump text per month, the date of its first picture.
    EXPECT_EQ(panel->dateJumpTexts(), QStringList({"2025/05/01", "2025/06/02", "2025/07/03"}));
}

TEST_F(MemCardPanel, TakingTheShownCardOutAlertsOnceAndLeavesForAutoScan)
{
    card->insert(cardFolder);
    enterView();
    ASSERT_EQ(panel->mGetNumOfItem(), 3);

    clock.advance(5 * TimerInterval::kIdleTick);
    EXPECT_TRUE(alerts->shown.empty()) << "a card still in the reader is left alone";
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, 3);

    card->remove();
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_3"));
    clock.advance(TimerInterval::kIdleTick);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(browser.viewModes, QStringList({"3:1"}));

    // The browser has not left yet; further ticks stay quiet.
    clock.advance(10 * TimerInterval::kIdleTick);
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(browser.viewModes.size(), 1);
}

TEST_F(MemCardPanel, ACardWithoutPicturesIsNeverPolledAway)
{
    const QString empty = home() + QStringLiteral("/empty-card");
    QDir().mkpath(empty);
    card->insert(empty);
    enterView();
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, 0);
    EXPECT_EQ(panel->readingMessageKey(), QStringLiteral("IDS_ERROR9_MSG_51"));
    card->remove();
    clock.advance(5 * TimerInterval::kIdleTick);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_TRUE(browser.viewModes.isEmpty());
}

TEST_F(MemCardPanel, SlotTwoShowsOnlyWithASecondReader)
{
    struct Row {
        const char* name;
        std::int32_t readers;
        bool showsSlot2;
    };
    const Row rows[] = {{"one reader", 1, false}, {"two readers", 2, true}};
    card->insert(cardFolder);
    // The second reader holds a card too.
    VolumeMonitor::MountedVolume second = card->volumes.first();
    second.rootPath = cardFolder + QStringLiteral("/DCIM");
    second.productID = kReader + 1;
    card->volumes.append(second);
    VolumeMonitor::volumesChanged();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gMFPGlobal.numMemCards = row.readers;
        enterView();
        panel->mActChangeViewCard(true);
        EXPECT_EQ(panel->mGetViewSubCard(), row.showsSlot2);
        EXPECT_EQ(views.scrollSub->isVisibleTo(root), row.showsSlot2);
        EXPECT_EQ(views.scrollMain->isVisibleTo(root), !row.showsSlot2);
        if (row.showsSlot2) {
            EXPECT_EQ(listedNames(views.gridSub), QStringList({"a.jpg", "b.jpg"}));
        }
        EXPECT_EQ(views.gridSub->mGetNumOfItem(), row.showsSlot2 ? 2 : 0) << "slot 2 is listed only with its reader";
        panel->mActChangeViewCard(false);
        EXPECT_FALSE(panel->mGetViewSubCard());
        manager.mModeEnd(0);
        manager.mHideEnd();
    }
}

// A card holding more pictures than a 16-bit count reaches: the walk of the
// card's volume is real, its one picture then stands in for every other.
class CrowdedCard final : public CIntakery {
public:
    static constexpr std::int32_t kPictures = 32769;
    std::int32_t CardInit(const QUrl& folderURL, std::int32_t readerFlag, std::int32_t productID,
        std::int32_t openFlag, std::int32_t scope, QUrl* outVolumeURL, const QUrl* reservedURL,
        std::int32_t networkFlag) override
    {
        std::int32_t count = CIntakery::CardInit(
            folderURL, readerFlag, productID, openFlag, scope, outVolumeURL, reservedURL, networkFlag);
        QString first;
        if (count < 1 || GetFilePathAt(&first, 4096, 1) != kNoErr)
            return count;
        while (count < kPictures)
            count = AddFilePath(first);
        return count;
    }
};

TEST_F(MemCardPanel, ACardOfMorePicturesThanASixteenBitCountKeepsItsWholeCount)
{
    QDir(cardFolder).removeRecursively();
    QDir().mkpath(cardFolder);
    writePicture(QStringLiteral("a.jpg"), QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
    CrowdedCard crowded;
    gMFPGlobal.cardSlot1.importer = &crowded;
    card->insert(cardFolder);
    enterView();
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, CrowdedCard::kPictures);
    EXPECT_EQ(panel->mGetNumOfItem(), CrowdedCard::kPictures);
    EXPECT_EQ(crowded.pollCard(), 32767) << "the poll still answers a 16-bit count";

    clock.advance(3 * TimerInterval::kIdleTick);
    EXPECT_EQ(gMFPGlobal.cardSlot1.entry, CrowdedCard::kPictures) << "the idle poll keeps the whole count";
    EXPECT_TRUE(alerts->shown.empty());

    card->remove();
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_3"));
    clock.advance(TimerInterval::kIdleTick);
    EXPECT_EQ(alerts->shown.size(), 1u);
    manager.mModeEnd(0);
    manager.mHideEnd();
    // The grids' thumbnail reads use this card's cache, which ends with the test.
    for (mfpPicView* grid : {views.gridMain, views.gridSub}) {
        if (grid)
            grid->waitForThumbnailReads();
    }
    gMFPGlobal.cardSlot1.importer = &importer1;
}

// The shipped network model's drive URLs: "smb://tessaro-mfp.local/MEMORYCARD",
// then "smb://tessaro-mfp/MEMORYCARD".
struct NetworkDriveCase {
    const char* name;
    bool firstCancelled; // the user cancels the first server's password window
    bool nextURLMounts;
};

class MemCardNetworkDrive : public MemCardPanel, public ::testing::WithParamInterface<NetworkDriveCase> {};

TEST_P(MemCardNetworkDrive, AFailedMountIsTriedOnceWithTheModelsNextURL)
{
    ModelDescription model {[] {
        SaneDeviceDescription device;
        device.name = QStringLiteral("tessaro:net-office");
        return QList<SaneDeviceDescription> {device};
    }};
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 database;
    ASSERT_EQ(model.setDatabase(&database), kNoErr);
    ASSERT_TRUE(model.isNetworkDriveAvailable());
    gMFPGlobal.modelDescription = &model;
    if (GetParam().nextURLMounts)
        card->servers.insert(QStringLiteral("tessaro-mfp"), cardFolder);
    if (GetParam().firstCancelled)
        card->cancelling << QStringLiteral("tessaro-mfp.local");

    ASSERT_TRUE(manager.mModeStart(3, 0));
    manager.mShowInit(0);
    panel->waitForCardReadForTest();
    EXPECT_EQ(card->mounts, QStringList({"tessaro-mfp.local"}));
    if (GetParam().firstCancelled) {
        // A cancelled password window ends the refresh: no other URL asks again.
        clock.advance(mfpPicViewControl_MEMCARD::kReadCheckMs);
        EXPECT_FALSE(panel->isReadingCards());
        EXPECT_EQ(panel->readingMessageKey(), QStringLiteral("IDS_ERROR9_MSG_52"));
        clock.advance(10 * TimerInterval::kIdleTick);
        EXPECT_EQ(card->mounts, QStringList({"tessaro-mfp.local"}));
        EXPECT_TRUE(alerts->shown.empty());
        gMFPGlobal.modelDescription = nullptr;
        return;
    }
    // The main thread's timer takes the failure and reads with the next URL.
    clock.advance(mfpPicViewControl_MEMCARD::kReadCheckMs);
    EXPECT_TRUE(panel->isReadingCards()) << "the next URL is read on the worker";
    EXPECT_TRUE(browser.retrieving);
    panel->waitForCardReadForTest();
    EXPECT_EQ(card->mounts, QStringList({"tessaro-mfp.local", "tessaro-mfp"}));
    clock.advance(mfpPicViewControl_MEMCARD::kReadCheckMs);
    EXPECT_FALSE(panel->isReadingCards());
    EXPECT_FALSE(browser.retrieving);
    EXPECT_FALSE(card->mountedOnMainThread);

    if (GetParam().nextURLMounts) {
        EXPECT_EQ(gMFPGlobal.cardSlot1.url, QUrl::fromLocalFile(cardFolder));
        EXPECT_EQ(listedNames(views.gridMain), QStringList({"a.jpg", "b.jpg", "c.png"}));
    } else {
        EXPECT_EQ(panel->mGetNumOfItem(), 0);
        EXPECT_EQ(panel->readingMessageKey(), QStringLiteral("IDS_ERROR9_MSG_52"));
        EXPECT_TRUE(views.readingView->isVisibleTo(root));
        EXPECT_TRUE(views.flushCache->isEnabled());
        EXPECT_FALSE(views.zoom->isEnabled());
    }
    // No further URL and no loop: later timers and idle ticks mount nothing.
    clock.advance(10 * TimerInterval::kIdleTick);
    EXPECT_FALSE(panel->isReadingCards());
    EXPECT_EQ(card->mounts.size(), 2);
    EXPECT_TRUE(alerts->shown.empty());
    gMFPGlobal.modelDescription = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Card, MemCardNetworkDrive,
    ::testing::Values(NetworkDriveCase{"nextURLMounts", false, true}, NetworkDriveCase{"bothFail", false, false},
        NetworkDriveCase{"passwordCancelled", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
