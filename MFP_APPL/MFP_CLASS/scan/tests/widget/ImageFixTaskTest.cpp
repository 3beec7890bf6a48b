// The image-fix task and tool: what they count and check, what they block
// while a run is open, and what comes back when it ends.

#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MendpixControler.h"
#include "NotificationCenter.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpPicView.h"
#include "mfpPicViewControl.h"
#include "mfpPicViewManage.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Takes the place of the shared MendpixControler and keeps the argument of the last mendpixAction
// call. Once started, running stays true, so a case ends a run by posting the close notification,
// not through this object.
class RecordingBridge final : public MendpixControler {
public:
    bool mendpixAction(bool task) override
    {
        started = task;
        running = true;
        return true;
    }
    bool isColorCorrectProcessed() const override { return running; }
    // Empty until mendpixAction is called, which lets a case tell "never started" from "started
    // with false".
    std::optional<bool> started;
    bool running = false;
};

// Keeps the last value handed to setAcceptsLeftMouseEvent. It begins as true, so a case that
// expects clicks to be blocked must see a real call with false.
class ImageFixBrowser final : public PicViewNeighbours {
public:
    void setAcceptsLeftMouseEvent(bool accepts) override { acceptsClicks = accepts; }
    bool acceptsClicks = true;
};

// What the manager asks of the main menu.
struct ImageFixMenuRequests {
    bool menuEnabled = true;
    int guidanceChecks = 0;
};

class ImageFixGridPanel final : public mfpPicViewControl {
public:
    // Sets the inherited content view directly to the fixture's grid, so the panel shows that grid
    // as its current one.
    explicit ImageFixGridPanel(mfpPicView* grid) { mContentViewCurrent = grid; }
};

// Wires a manager to a recording bridge, a browser and one panel holding the grid. What the
// manager requests by signal lands in core, and the cases read the results from there, from
// browser and from bridge.
class ImageFixTask : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ScriptedAlerts::install();
        MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
        auto owned = std::make_unique<RecordingBridge>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
        // must not be used once TearDown has replaced the shared controller.
        bridge = owned.get();
        MendpixControler::setSharedForTest(std::move(owned));
        manager.awakeFromNib();
        PicViewNeighbours::setCurrent(&browser);
        // The manager is both sender and context object, so these connections end with it. The
        // lambdas write into core, which is how a case sees a request that has no return value.
        QObject::connect(&manager, &mfpPicViewManage::mainMenuEnableRequested, &manager,
            [this](bool enable) { core.menuEnabled = enable; });
        QObject::connect(&manager, &mfpPicViewManage::helpCheckRequested, &manager, [this] { ++core.guidanceChecks; });
        manager.mSetPanel(1, std::make_unique<ImageFixGridPanel>(&grid), new QWidget);
        // The mode is set before mChangeCurrentMode runs, so the change takes place with Document
        // already in force.
        gMFPGlobal.mediaMode = MediaMode::Document;
        manager.mChangeCurrentMode();
        // The list was built with a pointer to the grid; this gives the grid its pointer back to
        // the list. TearDown has to undo it.
        grid.mSetRoster(&list);
        Rosterkeep::setCurrentRosterkeep(&list);
    }
    void TearDown() override
    {
        // The current roster is a shared pointer to a fixture member. Left set, it would point at
        // a destroyed list when the next case starts.
        Rosterkeep::setCurrentRosterkeep(nullptr);
        // The list is declared after the grid and so is destroyed first; without this the grid
        // would outlive the list it points to.
        grid.mSetRoster(nullptr);
        PicViewNeighbours::setCurrent(nullptr);
        MendpixControler::setSharedForTest(nullptr);
        // gMFPGlobal outlives the fixture, so the mode would otherwise carry over into the next
        // case.
        gMFPGlobal.mediaMode = MediaMode::None;
        MFPPCInfoManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

public: // the cases below arrange through a reference to the fixture
    // A picture file of `depth` (1 or 24 bits) in the list, checked or not.
    void add(const QString& name, bool checked, int depth = 24)
    {
        const QString file = path(QStringLiteral("p/") + name);
        // The file is written empty before either branch fills it. QImage::save creates no
        // folders, so p/ has to exist by the time the picture branch runs.
        writeTestFile(file, QByteArray());
        if (name.endsWith(QStringLiteral(".pdf"))) {
            writeTestFile(file, "%PDF-1.4\n%%EOF\n");
        } else {
            // The format follows depth, not the file name: 1 gives a mono PNG, since JPEG has no
            // 1-bit form, and any other value gives a colour JPEG.
            QImage image(8, 8, depth == 1 ? QImage::Format_Mono : QImage::Format_RGB32);
            // A QImage built from a size alone has undefined pixels, so they are set before
            // saving.
            image.fill(0);
            // A failed ASSERT here returns from add only; the case is marked as failed but goes on
            // without this record in the list.
            ASSERT_TRUE(image.save(file, depth == 1 ? "PNG" : "JPEG"));
        }
        PicData record;
        record.path = file;
        record.url = QUrl::fromLocalFile(file);
        record.checked = checked;
        list.addData(record);
    }
    // Looks through the manager's list for the entry whose ALMID is the name and returns its
    // ALMCount. A name without an entry gives 0, so "never counted" can be compared like any other
    // count.
    static qint64 uses(const char* name)
    {
        for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
            const QVariantMap fields = entry.toMap();
            if (fields.value(QStringLiteral("ALMID")).toString() == QLatin1String(name))
                return fields.value(QStringLiteral("ALMCount")).toLongLong();
        }
        return 0;
    }

    RecordingBridge* bridge = nullptr;
    mfpPicViewManage manager;
    ImageFixBrowser browser;
    ImageFixMenuRequests core;
    mfpPicView grid;
    std::int32_t status = 0;
    // Built from the addresses of status and grid, so both must stay declared above it: members
    // are constructed in the order of declaration.
    Rosterkeep list { 0, &status, &grid };
};

TEST_F(ImageFixTask, ARunKeepsClicksAndMenuOffUntilItEnds)
{
    add(QStringLiteral("a.jpg"), true);
    add(QStringLiteral("b.jpg"), false);
    // The flag chooses between the task (true) and the tool (false), and the same value reaches
    // mendpixAction as its argument. One checked JPEG is enough to pass; the unchecked b.jpg does
    // not stop the run.
    manager.mAct_Mendpix(&grid, true);
    ASSERT_TRUE(bridge->started.has_value());
    EXPECT_TRUE(*bridge->started);
    EXPECT_EQ(uses("TaskMendpix"), 1);
    EXPECT_FALSE(browser.acceptsClicks);
    EXPECT_FALSE(core.menuEnabled);

    // This notification, posted with the bridge as its sender, is what ends the run for the
    // manager. Clicks and menu come back on it, and by then one guidance check has been requested.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kMFPMendpixClose), bridge);
    EXPECT_TRUE(browser.acceptsClicks);
    EXPECT_TRUE(core.menuEnabled);
    EXPECT_EQ(core.guidanceChecks, 1);
}

// A checked PDF makes the task refuse in the case below; started as the tool, the same kind of
// file goes through.
TEST_F(ImageFixTask, TheToolSkipsTheChecksAndCountsItself)
{
    add(QStringLiteral("a.pdf"), true);
    manager.mAct_Mendpix(&grid, false);
    ASSERT_TRUE(bridge->started.has_value());
    EXPECT_FALSE(*bridge->started);
    // The two ways in have separate counters: the tool's goes to 1 while the task's has no count
    // at all.
    EXPECT_EQ(uses("ToolMendpix"), 1);
    EXPECT_EQ(uses("TaskMendpix"), 0);
}

TEST_F(ImageFixTask, RefusalsNameWhatFailedAndStartNothing)
{
    // Each row fills the list through its own arrange function and names the alert that must
    // follow. The lambdas capture nothing and reach the list through the fixture reference they
    // are given.
    const struct {
        const char* name;
        std::function<void(ImageFixTask&)> arrange;
        const char* alert;
    } cases[] = {
        { "nothing checked", [](ImageFixTask& t) { t.add(QStringLiteral("a.jpg"), false); }, "IDS_ERROR9_MSG_1" },
        { "a checked PDF",
            [](ImageFixTask& t) {
                t.add(QStringLiteral("a.jpg"), true);
                t.add(QStringLiteral("b.pdf"), true);
            },
            "IDS_ERROR9_MSG_41" },
        { "a 1-bit picture", [](ImageFixTask& t) { t.add(QStringLiteral("m.png"), true, 1); }, "IDS_ERROR9_MSG_2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAlerts::install().expect(QLatin1String(c.alert));
        // The rounds share one list. Without emptying it, the checked a.jpg and b.pdf of the
        // second row would still be there when the 1-bit picture is tried.
        list.deleteAll();
        c.arrange(*this);
        manager.mAct_Mendpix(&grid, true);
        // The bridge is also shared by the rounds and started is never reset, so a run wrongly
        // started in one row makes the later rows fail too.
        EXPECT_FALSE(bridge->started.has_value());
        EXPECT_TRUE(browser.acceptsClicks);
        EXPECT_TRUE(core.menuEnabled);
    }
}

TEST_F(ImageFixTask, APictureWhoseFileIsNotKnownYetIsCheckedAgainOnceItIs)
{
    // A folder listing fills in its records' files after they are shown.
    PicData record;
    // The record has no path yet. The answer is no, but depth must stay 0, because a remembered
    // result would decide the next call as well.
    EXPECT_FALSE(manager.isColorCorrectAvailableByPicData(&record));
    EXPECT_EQ(record.depth, 0) << "nothing was read, so nothing is remembered";
    // This puts a separate record into the list; the local one only borrows the file's path below
    // and is never in the list itself.
    add(QStringLiteral("late.jpg"), true);
    record.path = path(QStringLiteral("p/late.jpg"));
    // The same record is asked a second time. As its depth is still 0 the file is read now, and
    // the 24 found is kept in the record.
    EXPECT_TRUE(manager.isColorCorrectAvailableByPicData(&record));
    EXPECT_EQ(record.depth, 24);
}

} // namespace
