// The sheet between the pages of a scanner-button PDF job: which pictures
// and device code each job and button layout gets, how the buttons and the
// device's buttons answer, and the room check before the next page.
// Picture: build/test-output/continue-scan.png.

#include "SFSContinueScan.h"

#include "OutputLimits.h"

#include "ScriptedAlerts.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// The 64-bit type matters for the products below: 4096 * kContinueMiB is 4294967296, too large for
// a 32-bit int.
constexpr qint64 kContinueMiB = 1024 * 1024;

// Runs each test against the one shared sheet, with scripted alerts and a made-up amount of free
// space. The sheet reports its end through a callback that fills answer, so the tests read the
// outcome from there.
class ScannerButtonContinueSheet : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        // The hook keeps a pointer to this fixture and reads freeBytes at each call, so a test can
        // change the room between rows. It also notes which folder was asked about.
        OutputLimits::setFreeBytesForTest([this](const QString& folder) {
            askedFolders.append(folder);
            return freeBytes;
        });
        pages = path(QStringLiteral("pages"));
        QDir().mkpath(pages);
    }
    void TearDown() override
    {
        // The shared sheet outlives a single test, and both its callback and the free-space hook
        // point into this fixture. Both are dropped here, before the fixture is destroyed; the
        // base class is torn down last, in reverse of SetUp.
        SFSContinueScan::releaseShared();
        OutputLimits::setFreeBytesForTest(nullptr);
        TempHome::TearDown();
    }
    // Opens the shared sheet for one job. The pictures are chosen before the dialog starts, and
    // answer is emptied so that a code left from an earlier row cannot pass for this one's.
    SFSContinueScan& start(std::int32_t operation, std::int32_t buttons, int pageCount = 3)
    {
        SFSContinueScan& sheet = SFSContinueScan::getCurrentControl();
        sheet.setButtonImage(operation, buttons);
        answer.reset();
        ++starts;
        sheet.startDialog(pageCount, pages, nullptr, [this](int code) { answer = code; });
        return sheet;
    }
    ScriptedAlerts* alerts = nullptr;
    // Well above the 850 MiB at which the low-room alert appears, so tests that don't set it have
    // plenty of room.
    qint64 freeBytes = 4096 * kContinueMiB;
    QStringList askedFolders;
    QString pages;
    // Empty while the sheet has not ended; then 1 for going on to the next page, 0 for finishing.
    std::optional<int> answer;
    int starts = 0;
};

TEST_F(ScannerButtonContinueSheet, PicturesAndNextCodeFollowTheJobAndTheButtons)
{
    struct Row {
        std::int32_t buttons;
        std::int32_t operation;
        const char* finish;
        const char* next;
        std::int32_t code;
    };
    // With 7 or 4 buttons the next picture and code follow the job: job 10 gives 48 in both. With
    // 5 buttons the pictures are the same for both jobs and only the code differs, 128 for job 1
    // and 80 for job 10.
    const Row rows[] = {
        {7, 1, "pdf_yomikomi_32", "pdf_color_32", 32},
        {7, 10, "pdf_yomikomi_32", "pdf_mono_32", 48},
        {7, 11, "pdf_yomikomi_32", "pdf_okini_32", 64},
        {7, 3, "pdf_yomikomi_32", "pdf_yomikomi_32", 80},
        {4, 10, "pdf_yomikomi_32", "pdf_mono_32", 48},
        {5, 1, "pdf_finish", "pdf_start", 128},
        {5, 10, "pdf_finish", "pdf_start", 80},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.buttons << " buttons, job " << row.operation);
        SFSContinueScan& sheet = start(row.operation, row.buttons);
        EXPECT_EQ(sheet.completeImageName(), QLatin1String(row.finish));
        EXPECT_EQ(sheet.nextImageName(), QLatin1String(row.next));
        EXPECT_EQ(sheet.pdfMode(), row.code);
        EXPECT_FALSE(sheet.nextButtonWidget()->icon().isNull()) << "the picture exists";
        EXPECT_FALSE(sheet.completeButtonWidget()->icon().isNull()) << "the picture exists";
        // Ends the sheet so that the next row starts it afresh.
        sheet.completeButton();
    }
}

TEST_F(ScannerButtonContinueSheet, TheDevicesButtonsAnswerTheSheet)
{
    struct Row {
        const char* name;
        std::int32_t buttons;
        std::int32_t operation;
        std::int32_t code;
        std::optional<int> answer;   // none: the sheet stays, with an alert
    };
    // The device's code is judged against the running job. For job 10 with 7 buttons the next code
    // is 48, so 48 answers 1 and 80 answers 0, while 32 and -1 belong to neither and leave the
    // sheet open.
    const Row rows[] = {
        {"mono job, its own button", 7, 10, 48, 1},
        {"mono job, finish", 7, 10, 80, 0},
        {"mono job, the colour button", 7, 10, 32, std::nullopt},
        {"mono job, another task", 7, 10, -1, std::nullopt},
        {"five buttons, PDF job", 5, 1, 128, 1},
        {"five buttons, finish", 5, 1, 80, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SFSContinueScan& sheet = start(row.operation, row.buttons);
        ASSERT_TRUE(sheet.isVisibleDialog());
        // The alert comes up during sendButtonEvent(), so its expectation has to be in place
        // beforehand.
        if (!row.answer)
            alerts->expect(QStringLiteral("IDS_DLG5_MSG_4"));
        sheet.sendButtonEvent(row.code);
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(sheet.isVisibleDialog(), !row.answer.has_value());
        if (sheet.isVisibleDialog())
            sheet.completeButton();
    }
}

TEST_F(ScannerButtonContinueSheet, NextAsksAboutRoomWhereThePagesGo)
{
    struct Row {
        const char* name;
        qint64 free;
        std::optional<int> alertAnswer;   // none: no alert
        std::optional<int> answer;
    };
    // The limit itself counts as low: 851 MiB passes silently, 850 MiB brings the alert. Alert
    // answer 0 goes on and 1 keeps the sheet; a free size of 0 is asked about in the same way.
    const Row rows[] = {
        {"plenty of room", 851 * kContinueMiB, std::nullopt, 1},
        {"at the limit, go on", 850 * kContinueMiB, 0, 1},
        {"low, keep the sheet", 100 * kContinueMiB, 1, std::nullopt},
        {"unknown room, keep the sheet", 0, 1, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freeBytes = row.free;
        // Cleared before the sheet starts, so the comparison below also shows that starting asks
        // nothing and that one press of next asks exactly once, about the pages folder.
        askedFolders.clear();
        SFSContinueScan& sheet = start(10, 7);
        if (row.alertAnswer)
            alerts->expect(QStringLiteral("IDS_TESRX_MSG_133"), *row.alertAnswer);
        sheet.nextButton();
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(sheet.isVisibleDialog(), !row.answer.has_value());
        EXPECT_EQ(askedFolders, QStringList {pages});
        if (sheet.isVisibleDialog())
            sheet.completeButton();
        // Whichever way the row went, the sheet has ended by now, either through next or through
        // the finish above.
        EXPECT_TRUE(answer.has_value());
    }
}

TEST_F(ScannerButtonContinueSheet, EndsOnceAndShowsThePagesSoFar)
{
    int ends = 0;
    SFSContinueScan& sheet = SFSContinueScan::getCurrentControl();
    sheet.setButtonImage(10, 7);
    // Started directly rather than through start(), because this callback has to count the calls;
    // answer would keep only the last code.
    sheet.startDialog(4, pages, nullptr, [&](int) { ++ends; });
    EXPECT_TRUE(sheet.resultText().contains(QLatin1Char('4'))) << sheet.resultText().toStdString();
    // A leftover %1 would mean the page count was never put into the text.
    EXPECT_FALSE(sheet.resultText().contains(QLatin1String("%1")));
    sheet.dialog()->adjustSize();
    QDir().mkpath(tessaroBinaryPath("/test-output"));
    sheet.dialog()->grab().save(tessaroBinaryPath("/test-output/continue-scan.png"));
    sheet.completeButton();
    // The sheet has already ended. A second finish, the device's next code for this job (48) and
    // the next button must all pass without calling back again, so ends stays at 1.
    sheet.completeButton();
    sheet.sendButtonEvent(48);
    sheet.nextButton();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sheet.isVisibleDialog());
}

TEST_F(ScannerButtonContinueSheet, ThePagesSoFarReadInTheSingularForOne)
{
    // The text is compared word for word, so this test depends on the English wording as well as
    // on the choice between page and pages.
    const struct {
        int pages;
        const char* text;
    } rows[] = {
        {1, "1 page scanned so far."},
        {2, "2 pages scanned so far."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pages);
        SFSContinueScan& sheet = start(1, 7, row.pages);
        EXPECT_EQ(sheet.resultText().toStdString(), std::string(row.text));
        sheet.completeButton();
    }
}

TEST_F(ScannerButtonContinueSheet, ASheetWhoseWindowWentIsMadeAgain)
{
    auto window = std::make_unique<QWidget>();
    SFSContinueScan& sheet = SFSContinueScan::getCurrentControl();
    sheet.setButtonImage(1, 7);
    // The dialog gets a real parent here, which start() never passes.
    sheet.startDialog(1, pages, window.get(), [this](int code) { answer = code; });
    EXPECT_EQ(sheet.dialog()->parentWidget(), window.get());
    // Qt deletes child widgets along with their parent, so the dialog and its buttons go too. The
    // shared sheet object remains and must return null for them instead of stale pointers.
    window.reset();
    EXPECT_EQ(sheet.dialog(), nullptr);
    EXPECT_EQ(sheet.nextButtonWidget(), nullptr);
    // The same sheet must now build a new dialog. The icon check shows that the pictures reach the
    // new button, and code 48 shows that it answers for job 10 rather than the earlier job 1,
    // whose code is 32.
    sheet.setButtonImage(10, 7);
    sheet.startDialog(2, pages, nullptr, [this](int code) { answer = code; });
    ASSERT_TRUE(sheet.isVisibleDialog());
    EXPECT_FALSE(sheet.nextButtonWidget()->icon().isNull());
    sheet.sendButtonEvent(48);
    EXPECT_EQ(answer, 1);
}

} // namespace
