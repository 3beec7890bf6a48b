// A detailed search by the date a photo was taken, from the search panel
// through the file search library to the search-results grid, over photos
// whose Exif carries DateTimeOriginal as exiv2 writes it (no version tag).
// Writes test-output/search-date-taken.png.

#include "Clock.h"
#include "Handle.h"
#include "MFPGlobalRecord.h"
#include "MFPProgressPanel.h"
#include "PreferenceManager.h"
#include "SaveFolders.h"
#include "ScriptedAlerts.h"
#include "SearchViewMgr.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "mfpPicView.h"
#include "mfpPicViewControl_DISK.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace {

// A small JPEG of its own colour; with a shooting date when one is given.
void writePhoto(const QString& file, QColor colour, const char* taken)
{
    QImage picture(96, 72, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(file, "JPG"));
    if (!taken)
        return;
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
    ASSERT_TRUE(image.get());
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    exif["Exif.Photo.DateTimeOriginal"] = std::string(taken);
    image->setExifData(exif);
    image->writeMetadata();
}

class SearchByDateTaken : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        alerts = &ScriptedAlerts::install();
        ASSERT_TRUE(SaveFolders::resolveTessaroDir(false));
        window.resize(700, 460);
        panel = std::make_unique<mfpPicViewControl_DISK>(&window);
        panel->setSources({ [] { return std::int32_t(3); }, [](std::int64_t) { return QVariantList(); } });
        window.show();
        gMFPGlobal.diskSubView = 3;
        ASSERT_TRUE(panel->mModeStart());
        panel->mShowInit();
        panel->mExecute();
        settlePanel();
        searchHost.resize(250, 460);
        manager.buildPanel(&searchHost);
        searchHost.show();
        // Each hit goes into the panel's search results, as the browser puts it.
        QObject::connect(&manager, &SearchViewMgr::fileSearched, &window,
            [this](const QString& path) { panel->addFileToSearchedView(path); });
    }
    void TearDown() override
    {
        settleSearch();
        MFPProgressPanel::releaseProgressPanel();
        panel.reset();
        gMFPGlobal.diskSubView = 0;
        gMFPGlobal.picturesDir.clear();
        gMFPGlobal.autoSaveDir.clear();
        ShelfwrightWrapper::setSharedForTest(nullptr);
        PreferenceManager::setSharedForTest(nullptr);
        AlertService::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }
    void settlePanel()
    {
        panel->waitForListing();
        panel->waitForHitTelling();
        QCoreApplication::sendPostedEvents();
    }
    // Runs events until the search has ended and every hit it reported is
    // in the grid (each hit here is a picture the grid takes): the panel
    // tells its hits in batches on a worker of its own, so the search's end
    // may come while the last of them are still on their way there. The
    // clock moves while a timer waits; otherwise only a worker's post can
    // move things on.
    void settleSearch()
    {
        QDeadlineTimer guard(std::chrono::seconds(60));
        for (;;) {
            // A batch being told leaves its worker's post in the queue.
            panel->waitForHitTelling();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const bool ended = !manager.isSearching();
            if (ended && panel->grid(3)->mGetNumOfItem() == manager.resultItems().size())
                return;
            if (guard.hasExpired()) {
                ADD_FAILURE() << "the search's hits never all reached the grid";
                return;
            }
            if (clock.pendingTimers() > 0)
                clock.advance(10);
            else if (!ended)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    template <typename T> T* control(const char* name) { return manager.panel()->findChild<T*>(QLatin1String(name)); }

    // Names in the search-results grid, sorted.
    QStringList shownNames()
    {
        settlePanel();
        QStringList result;
        mfpPicView* grid = panel->grid(3);
        std::int32_t count = 0;
        Handle<PicData>* block = grid->mGetPicDataH(&count);
        if (!block)
            return result;
        HandleLock<PicData> lock(*block);
        for (const PicData& record : lock.records())
            result.append(QFileInfo(record.path).fileName());
        result.sort();
        return result;
    }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    QWidget window;
    QWidget searchHost;
    std::unique_ptr<mfpPicViewControl_DISK> panel;
    SearchViewMgr manager;
};

TEST_F(SearchByDateTaken, ARangeOfDaysFindsThePhotosTakenFromTheFirstSecondOfItsFirstDayToTheLastOfItsLast)
{
    const QString photos = path(QStringLiteral("photos"));
    QDir().mkpath(photos);
    const struct Photo {
        const char* name;
        const char* taken;
        QColor colour;
    } shots[] = {
        {"eve.jpg", "2026:06:11 23:59:59", QColor(0x50, 0x50, 0x90)},
        {"first.jpg", "2026:06:12 00:00:00", QColor(0xE0, 0x60, 0x40)},
        {"noon.jpg", "2026:06:12 12:30:00", QColor(0xF0, 0xB0, 0x30)},
        {"last.jpg", "2026:06:12 23:59:59", QColor(0x40, 0xA0, 0x60)},
        {"next.jpg", "2026:06:13 00:00:00", QColor(0x40, 0x80, 0xD0)},
        {"later.jpg", "2026:06:14 09:00:00", QColor(0x90, 0x50, 0xB0)},
        {"plain.jpg", nullptr, QColor(0x80, 0x80, 0x80)},
    };
    for (const Photo& shot : shots)
        writePhoto(photos + QLatin1Char('/') + QLatin1String(shot.name), shot.colour, shot.taken);

    manager.replaceSearchFolderIndexOfSearchPopUp(QFileInfo(photos).canonicalFilePath());
    control<QComboBox>("FolderSelection")->setCurrentIndex(SearchViewMgr::kPlaceFolder);
    control<QCheckBox>("TokenChk")->setChecked(true);
    struct Row {
        const char* name;
        QDate from;
        QDate to;
        QStringList found;
    } rows[] = {
        {"a day without photos", QDate(2026, 6, 15), QDate(2026, 6, 16), {}},
        {"two days", QDate(2026, 6, 12), QDate(2026, 6, 13), {"first.jpg", "last.jpg", "next.jpg", "noon.jpg"}},
        {"the day before", QDate(2026, 6, 11), QDate(2026, 6, 11), {"eve.jpg"}},
        {"all of them", QDate(2026, 6, 1), QDate(2026, 6, 30),
            {"eve.jpg", "first.jpg", "last.jpg", "later.jpg", "next.jpg", "noon.jpg"}},
        {"one day", QDate(2026, 6, 12), QDate(2026, 6, 12), {"first.jpg", "last.jpg", "noon.jpg"}},
    };
    for (const Row& row : rows) {
        // A new search shows its results afresh, as the browser has it.
        panel->resetSearchResult();
        panel->mInitialySetUp();
        settlePanel();
        control<QDateEdit>("TokenChkStart")->setDate(row.from);
        control<QDateEdit>("TokenChkEnd")->setDate(row.to);
        manager.searchStartButton();
        settleSearch();
        EXPECT_EQ(shownNames(), row.found) << row.name;
        EXPECT_TRUE(alerts->shown.empty()) << row.name;
    }

    // The last row, one day, as the user sees it: the panel beside the grid
    // after the idle ticks that read thumbnails.
    for (int tick = 0; tick < 20; ++tick) {
        panel->mIdle();
        panel->grid(3)->waitForThumbnailReads();
        QCoreApplication::processEvents();
        clock.advance(100);
    }
    QApplication::processEvents();
    const QImage left = searchHost.grab().toImage();
    const QImage right = window.grab().toImage();
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    painter.end();
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    EXPECT_TRUE(both.save(out + QStringLiteral("/search-date-taken.png")));
}

} // namespace
