// The hand-over to the simple OCR application: which pictures it takes, the
// searchable PDFs it writes in its private work folder, when each is handed
// over, and that none is left behind.

#include "SimpleOcrSender.h"
#include "mfpScanActionController.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "OcrEngine.h"
#include "JpegCodec.h"
#include "PlatformPaths.h"
#include "ScanActionSaveServices.h"
#include "ScriptedAlerts.h"
#include "Startwick.h"
#include "TempHome.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Keeps counts and lists of what the save services were asked to do, so a test can check the
// progress sheet, the history and the closing dialog as plain values without a window.
class RecordingServices final : public ScanActionSaveServices {
public:
    void mSavingProgressSheet_Start(std::int64_t steps, const QString&, const QString&) override { this->steps = steps; }
    void mSavingProgressSheet_FileStart(const QString&, const QString& line) override { lines << line; }
    // A false answer is how the sheet reports Break. With goOn at 2 the first call leaves 1 and
    // answers true, and the second leaves 0 and answers false. Starting from -1 the count moves
    // away from 0, so a test that leaves goOn alone is not interrupted.
    bool mSavingProgressSheet_FileEnd() override { return --goOn != 0; }
    void mSavingProgressSheet_End() override { ++ended; }
    // Entries whose app flag is false are dropped, so the history size counts pictures recorded as
    // sent to an application and nothing else.
    void addItemToHistory(const QString& path, bool, bool app, std::int32_t) override
    {
        if (app)
            history << path;
    }
    void openFinder() override { ++revealed; }
    void mOpenSaveCompleteDialog() override { ++completeDialogs; }

    std::int64_t steps = 0;
    int goOn = -1;   // FileEnd answers false when this counts down to 0
    int ended = 0;
    int revealed = 0;
    int completeDialogs = 0;
    QStringList lines;
    QStringList history;
};

// A page of printed text at 200 dpi.
QImage textPage(const QString& text)
{
    QImage page(1000, 220, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in pixels, so the resolution set below does not change the glyphs. At 200 dpi,
    // 48 pixels come to about 17 points, on a strip 5 inches wide and 1.1 inches high.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(60, 120, text);
    // Painting has to end before the image is altered and returned, because an active painter
    // still refers to it.
    painter.end();
    JpegCodec::setImageDpi(page, QSizeF(200, 200));
    return page;
}

// Runs the sender against a hand-driven clock and recorded services. Time moves when a test calls
// advance(), so the tests can check the exact millisecond of a hand-over. The sender's two
// callbacks write into the fixture's own fields.
class SimpleOcrHandOver : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        alerts = &ScriptedAlerts::install();
        auto recording = std::make_unique<RecordingServices>();
        // The plain pointer is taken before the move below, which hands ownership to the shared
        // slot and leaves the local pointer empty.
        services = recording.get();
        ScanActionSaveServices::setSharedForTest(std::move(recording));
    }
    void TearDown() override
    {
        // The sender goes first: its callbacks hold this fixture, and the clock and services
        // should still be in place while it is destroyed. The work folder is emptied after that,
        // before the base class takes its home down.
        sender.reset();
        SimpleOcrSender::deleteLeftovers();
        ScanActionSaveServices::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Saves one picture per text and returns the paths in the same order. The number in the name
    // is the list's size so far, giving 0.png, 1.png and so on, so equal texts still get separate
    // files.
    QStringList textPages(const QStringList& texts)
    {
        QStringList files;
        for (const QString& text : texts) {
            const QString file = path(QStringLiteral("saved/%1.png").arg(files.size()));
            // EXPECT is used because ASSERT returns without a value and so cannot stand in a
            // function that returns a list.
            EXPECT_TRUE(textPage(text).save(file));
            files << file;
        }
        return files;
    }

    // Starts a job and returns without moving the clock. The answer is what the request callback
    // gives back for each PDF: 0 stands for a hand-over that started, and the failure test passes
    // -1.
    void start(const QStringList& files, bool combine, int answer = 0)
    {
        sender = std::make_unique<SimpleOcrSender>(
            files, SimpleOcrSender::Settings {combine, 0},
            [this, answer](const QString& pdf) {
                requests << pdf;
                requestedAt << clock.monotonicMs();
                return answer;
            },
            [this](bool failed) {
                // Counted instead of merely flagged, so a job that reports its end twice is
                // noticed.
                ++doneCalls;
                doneFailed = failed;
            });
        sender->start();
    }

    static bool hasEnglish() { return OcrEngine::hasLanguage(QStringLiteral("eng")); }
    static QString workFolder() { return PlatformPaths::tempDir() + QStringLiteral("/OCR_WK"); }
    // System is included so that links whose target is gone are listed too. Hidden names are not,
    // which is why one test below makes its own listing.
    static QStringList leftInWorkFolder() { return QDir(workFolder()).entryList(QDir::Files | QDir::System); }

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    RecordingServices* services = nullptr;
    std::unique_ptr<SimpleOcrSender> sender;
    QStringList requests;
    QList<qint64> requestedAt;
    int doneCalls = 0;
    bool doneFailed = false;
};

// With ticks of 500 ms the pages go in at 500, 1000 and 1500, and the PDF goes over at 2000. The
// two advances of 499 and 1 pin that last moment from both sides.
TEST_F(SimpleOcrHandOver, CombiningJobHandsOverOneSearchablePdfHalfASecondAfterItsLastPageThenDeletesIt)
{
    if (!hasEnglish())
        GTEST_SKIP() << "tesseract's English data is not installed";
    start(textPages({QStringLiteral("Invoice 1001"), QStringLiteral("Invoice 2002"), QStringLiteral("Invoice 3003")}),
          true);
    EXPECT_EQ(services->steps, 4) << "a step for each page and one for the hand-over";
    clock.advance(1500);   // one page per tick: the third went in at 1.5 s
    EXPECT_TRUE(requests.isEmpty());
    clock.advance(499);
    EXPECT_TRUE(requests.isEmpty()) << "not before 0.5 s after the third page";
    clock.advance(1);
    ASSERT_EQ(requests.size(), 1) << "one request";
    EXPECT_GE(requestedAt[0], 1500 + 500);
    EXPECT_TRUE(services->lines.last().endsWith(QStringLiteral("(3/3)"))) << services->lines.last().toStdString();

    const QString pdf = requests[0];
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), workFolder());
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("temp.pdf"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &info), 0);
    // The mask drops the file type bits that stat() also reports, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 3);
    for (int page = 0; page < 3; ++page) {
        // An empty rectangle asks Poppler for the text of the whole page. The expected numbers are
        // 1001, 2002 and 3003, so this proves both that the text is searchable and that the pages
        // kept their order.
        const QString text = document->page(page)->text(QRectF());
        EXPECT_TRUE(text.contains(QStringLiteral("%1").arg((page + 1) * 1001))) << page << text.toStdString();
    }

    clock.advance(0);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(doneFailed);
    // The history holds the three source pictures, not the one PDF made from them.
    EXPECT_EQ(services->history.size(), 3) << "every picture is recorded as sent";
    // The PDF was still there to be loaded after the request, and has to be gone once this period
    // is over.
    clock.advance(SimpleOcrSender::kKeepAfterHandOverMs);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "deleted after the hand-over";
}

// The first name carries no number and the later ones count from 0001. All three PDFs are opened
// after the last tick, so the first must still exist 1000 ms after its own hand-over.
TEST_F(SimpleOcrHandOver, NonCombiningJobHandsOverOnePdfPerTickUnderFreshNames)
{
    if (!hasEnglish())
        GTEST_SKIP() << "tesseract's English data is not installed";
    start(textPages({QStringLiteral("Memo 11"), QStringLiteral("Memo 22"), QStringLiteral("Memo 33")}), false);
    for (int tick = 1; tick <= 3; ++tick) {
        clock.advance(500);
        EXPECT_EQ(requests.size(), tick) << "one request per tick";
    }
    // value() gives an empty string when a request is missing, so a failed count above leads to a
    // failed comparison here and not to an index out of range.
    EXPECT_EQ(QFileInfo(requests.value(0)).fileName(), QStringLiteral("temp.pdf"));
    EXPECT_EQ(QFileInfo(requests.value(1)).fileName(), QStringLiteral("temp_0001.pdf"));
    EXPECT_EQ(QFileInfo(requests.value(2)).fileName(), QStringLiteral("temp_0002.pdf"));
    EXPECT_EQ(services->steps, 0) << "no sheet while each PDF goes over on its own tick";
    EXPECT_TRUE(services->lines.isEmpty());
    for (const QString& pdf : std::as_const(requests)) {
        const auto document = Poppler::Document::load(pdf);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->numPages(), 1);
    }
    clock.advance(0);
    EXPECT_EQ(doneCalls, 1);
    clock.advance(SimpleOcrSender::kKeepAfterHandOverMs);
    EXPECT_TRUE(leftInWorkFolder().isEmpty()) << leftInWorkFolder().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SimpleOcrHandOver, StoppedCombiningJobDeletesItsPdfUnsent)
{
    services->goOn = 2;   // Break while the second page goes in
    start(textPages({QStringLiteral("A 1"), QStringLiteral("B 2"), QStringLiteral("C 3")}), true);
    // An uninterrupted job of three pages would hand over at exactly 2000 ms, so an empty request
    // list at this point shows that the Break took effect.
    clock.advance(2000);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(sender->isRunning());
    EXPECT_TRUE(leftInWorkFolder().isEmpty()) << leftInWorkFolder().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(services->ended, 1);
}

TEST_F(SimpleOcrHandOver, AHandOverThatDoesNotStartEndsTheJobAsFailed)
{
    start(textPages({QStringLiteral("A 1"), QStringLiteral("B 2")}), false, -1);
    // Covers two ticks. The second picture would be requested at 1000 ms if the job had carried on
    // after the answer of -1.
    clock.advance(1000);
    EXPECT_EQ(requests.size(), 1) << "no more requests after the first failed";
    clock.advance(0);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(doneFailed);
}

// Occupies the first two names, one with a link to a file outside the folder and one with an
// ordinary file. The sender must pass over both and use temp_0002.pdf. Opening temp.pdf for plain
// writing would follow the link and overwrite its target.
TEST_F(SimpleOcrHandOver, NamesAreCreatedExclusivelySoNothingPlacedThereIsWrittenThrough)
{
    if (!hasEnglish())
        GTEST_SKIP() << "tesseract's English data is not installed";
    // The fixture's own workFolder() merely builds the path, while the link and the file placed
    // below need the folder to exist.
    ASSERT_FALSE(SimpleOcrSender::workFolder().isEmpty());
    const QString target = path(QStringLiteral("elsewhere/victim.txt"));
    writeTestFile(target, "keep");
    ASSERT_TRUE(QFile::link(target, workFolder() + QStringLiteral("/temp.pdf")));
    writeTestFile(workFolder() + QStringLiteral("/temp_0001.pdf"), "older");

    start(textPages({QStringLiteral("Note 7")}), false);
    clock.advance(500);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QFileInfo(requests[0]).fileName(), QStringLiteral("temp_0002.pdf"));
    // Hidden is added here so that a temporary file with a leading dot would show up as well.
    EXPECT_EQ(QDir(workFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("temp.pdf"), QStringLiteral("temp_0001.pdf"), QStringLiteral("temp_0002.pdf")}))
        << "no temporary left beside them";
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep"));
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(workFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The clearing covers files the sender did not write, such as the two placed above. Removing a
    // link leaves its target alone.
    SimpleOcrSender::deleteLeftovers();
    EXPECT_TRUE(leftInWorkFolder().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target)) << "only the link was removed";
}

// Pictures of one pixel depth keep even the widest test files small.
QString monoPicture(const QString& file, int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_Mono);
    // A new QImage has undefined contents until it is filled.
    image.fill(0);
    // PNG stores whole dots per metre, so the resolution is rounded: 300 dpi becomes 11811, which
    // reads back as 299.9994. Code that compares against a limit has to allow for this.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    EXPECT_TRUE(image.save(file, "PNG"));
    return file;
}

// Each refused row breaks a single limit. The long pictures are 2 pixels across at 300 dpi, so it
// is the side that counts and not the area, and the 100 by 100 ones fail on resolution alone. A
// file that does not exist is refused too.
TEST_F(SimpleOcrHandOver, PicturesOverTheSizeOrOutsideTheResolutionsAreRefused)
{
    const struct {
        const char* name;
        int width;
        int height;
        int dpi;
        bool fits;
    } cases[] = {
        {"widestThatFits", 10500, 2, 300, true},
        {"onePixelTooWide", 10501, 2, 300, false},
        {"onePixelTooHigh", 2, 10501, 300, false},
        {"tooCoarse", 100, 100, 72, false},
        {"tooFine", 100, 100, 601, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = monoPicture(path(QStringLiteral("sizes/%1.png").arg(QLatin1String(c.name))), c.width,
                                         c.height, c.dpi);
        EXPECT_EQ(SimpleOcrSender::pictureFits(file), c.fits);
    }
    EXPECT_FALSE(SimpleOcrSender::pictureFits(path(QStringLiteral("sizes/missing.png"))));
}

// ---- The one-click job's OCR follow-up ----------------------------------------

class OcrSettings final : public CoreAccess {
public:
    bool combine = false;
    bool mGetCurrentSimpleOCRCombine() override { return combine; }
};

// Puts the controller into the state of a one-click OCR job without going through a scan: the
// operation, the application in entry 0 with the index that selects it, and the files as local
// URLs.
class OcrEngineJob final : public mfpScanActionController {
public:
    OcrEngineJob(const QStringList& files)
    {
        mCalledOneClick = true;
        mOperationID = static_cast<std::int32_t>(OneClickKind::Ocr);
        mScanActionInfo.applicationList[0] = fourcc("TEXT");
        mScanActionInfo.curApplicationID = 0;
        for (const QString& file : files)
            mFileArray << QUrl::fromLocalFile(file);
    }
};

TEST_F(SimpleOcrHandOver, OneClickJobTakesTenFilesOrNinetyNineWhenCombining)
{
    Startwick launcher;
    // The registered program exits with success at once and opens nothing.
    launcher.setCoApplication(4, {true, true, QStringLiteral("Text Reader"), QStringLiteral("/usr/bin/true")});
    gMFPGlobal.coApplLauncher = &launcher;
    OcrSettings settings;
    CoreAccess::setCurrent(&settings);
    const QString one = monoPicture(path(QStringLiteral("saved/page.png")), 200, 200, 300);

    const struct {
        const char* name;
        bool combine;
        int files;
        const char* limit;   // the refusal's number, or none
    } cases[] = {
        {"tenPass", false, 10, nullptr},
        {"elevenRefused", false, 11, "10"},
        {"ninetyNineCombinedPass", true, 99, nullptr},
        {"hundredCombinedRefused", true, 100, "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.combine = c.combine;
        // The services are shared by all the cases, so the count is reset to let each refusal
        // expect exactly 1.
        services->completeDialogs = 0;
        if (c.limit)
            alerts->expect(QStringLiteral("IDS_ERROR24_MSG_2"));
        // The list repeats one path, so 100 files cost a single picture on disk. It also shows
        // that duplicates count towards the limit.
        OcrEngineJob job(QStringList(c.files, one));
        job.mLaunchApplication();
        if (c.limit) {
            EXPECT_TRUE(alerts->shown.back().messageText.contains(QLatin1String(c.limit)));
            EXPECT_EQ(services->completeDialogs, 1);
            EXPECT_TRUE(job.mGetEnableTerm());
            EXPECT_EQ(job.ocrSender(), nullptr);
        } else {
            // The clock is not advanced here, so an accepted job is still waiting with its sender
            // running and must not yet report that it may end.
            EXPECT_FALSE(job.mGetEnableTerm()) << "the hand-over ends the job";
            ASSERT_NE(job.ocrSender(), nullptr);
            EXPECT_TRUE(job.ocrSender()->isRunning());
        }
    }

    alerts->expect(QStringLiteral("IDS_OCR_MSG_1"));
    // A single file is well within the count, so this refusal comes from the width, one pixel over
    // the limit, and has an alert of its own.
    OcrEngineJob tooWide({monoPicture(path(QStringLiteral("saved/wide.png")), 10501, 2, 300)});
    tooWide.mLaunchApplication();
    EXPECT_TRUE(tooWide.mGetEnableTerm());
    EXPECT_EQ(tooWide.ocrSender(), nullptr);

    // Both globals point at locals of this test and must be cleared before those go out of scope.
    CoreAccess::setCurrent(nullptr);
    gMFPGlobal.coApplLauncher = nullptr;
}

// The launcher has no application registered, while the picture's size, resolution and count are
// all acceptable. The alert can therefore only be about the absent application, and the job must
// still reach its end.
TEST_F(SimpleOcrHandOver, OneClickJobWithoutTheOcrApplicationSaysSoAndEnds)
{
    Startwick launcher;
    gMFPGlobal.coApplLauncher = &launcher;
    alerts->expect(QStringLiteral("IDS_ERROR7_MSG_30"));
    OcrEngineJob job({monoPicture(path(QStringLiteral("saved/page.png")), 200, 200, 300)});
    job.mLaunchApplication();
    EXPECT_TRUE(job.mGetEnableTerm());
    gMFPGlobal.coApplLauncher = nullptr;
}

} // namespace
