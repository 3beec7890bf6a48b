/*
 * Turns picture files into searchable PDFs on a repeating timer and passes each finished PDF to a
 * callback. Each tick runs step(), which opens a builder when one is needed, adds one picture, and
 * closes the PDF either at once or, when combining, after a short wait. The index, the builder and
 * the wait's start time carry the job from tick to tick. Once started, a job ends through
 * finish(), which stops the ticks, closes the sheet and queues the final callback; destroying the
 * sender cancels that callback too.
 */
#include "SimpleOcrSender.h"

#include "ScanActionLog_p.h"
#include "ScanActionSaveServices.h"

#include "CIntakery.h"
#include "Clock.h"
#include "OutputLimits.h"
#include "LocalizedString.h"
#include "PdfBuilder.h"
#include "PlatformPaths.h"
#include "SaveExecutor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QUrl>

#include <vector>

namespace {

constexpr qint64 kTickMs = 500;
constexpr qint64 kCombineWaitMs = 500;
// Tilt and text direction, as every PDF for the OCR application gets them.
constexpr int kOcrCorrection = 2 | 4;

// Deletions of handed-over PDFs; they outlive the job that scheduled them.
std::vector<TimerHandle>& pendingDeletions()
{
    static std::vector<TimerHandle> deletions;
    return deletions;
}

// The handle is kept so that deleteLeftovers() can cancel the timer; handles that have run out are
// swept first, which stops the list from growing with every PDF.
void scheduleDeletion(const QString& path)
{
    auto& deletions = pendingDeletions();
    std::erase_if(deletions, [](const TimerHandle& timer) { return !timer.isActive(); });
    deletions.push_back(Timer::singleShot(SimpleOcrSender::kKeepAfterHandOverMs, [path] { QFile::remove(path); }));
}

// The scan engine's save sheet, which has no Break of its own between
// steps. Only a combining job shows it: one PDF a picture goes over on its
// own tick.
class EngineSheet final : public SimpleOcrSender::ProgressSheet {
public:
    explicit EngineSheet(bool combine) : shown(combine) { }
    void start(int steps) override
    {
        if (shown)
            ScanActionSaveServices::shared().mSavingProgressSheet_Start(steps, {}, {});
    }
    bool carryOn() override { return true; }
    void fileStart(const QString& name, const QString& folder) override
    {
        if (shown)
            ScanActionSaveServices::shared().mSavingProgressSheet_FileStart(name, folder);
    }
    // A sheet that is not shown has no Break to report, so it answers true and the job goes on.
    bool fileEnd() override { return !shown || ScanActionSaveServices::shared().mSavingProgressSheet_FileEnd(); }
    void end() override
    {
        if (shown)
            ScanActionSaveServices::shared().mSavingProgressSheet_End();
    }

private:
    bool shown;
};

} // namespace

SimpleOcrSender::ProgressSheet::~ProgressSheet() = default;

// mEngineSheet is declared before mSheet and so is made first; mSheet can then borrow its pointer.
// Entries that are not existing files are dropped here, so step counts and progress texts cover
// only what can be sent.
SimpleOcrSender::SimpleOcrSender(QStringList files, Settings settings, HandOver handOver,
                                 std::function<void(bool)> done, ProgressSheet* sheet)
    : mEngineSheet(sheet ? nullptr : std::make_unique<EngineSheet>(settings.combine)),
      mSheet(sheet ? sheet : mEngineSheet.get()),
      mSettings(settings),
      mHandOver(std::move(handOver)),
      mDone(std::move(done))
{
    for (const QString& file : files) {
        if (QFileInfo(file).isFile())
            mFiles += file;
    }
}

// Both timers' callbacks capture this, so they must be cancelled before the members go; `done` is
// not called on this path.
SimpleOcrSender::~SimpleOcrSender()
{
    mTimer.cancel();
    mDoneCall.cancel();
    discardPdf();
}

QString SimpleOcrSender::workFolder()
{
    const QString folder = PlatformPaths::tempDir() + QStringLiteral("/OCR_WK");
    return PlatformPaths::ensurePrivateDir(folder) ? folder : QString();
}

bool SimpleOcrSender::pictureFits(const QString& path)
{
    constexpr int kMaxSide = 10500;
    QRect bounds;
    if (CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(path), &bounds, nullptr) != kNoErr)
        return false;
    // The limit is inclusive and holds for both sides: 10500 x 8000 passes the size test, 10501 x
    // 100 does not.
    return bounds.width() <= kMaxSide && bounds.height() <= kMaxSide
        && OutputLimits::resolutionAvailable(QUrl::fromLocalFile(path));
}

void SimpleOcrSender::deleteLeftovers()
{
    for (TimerHandle& timer : pendingDeletions())
        timer.cancel();
    pendingDeletions().clear();
    // The path is built by hand because workFolder() would create a missing folder just to empty
    // it.
    const QString folder = PlatformPaths::tempDir() + QStringLiteral("/OCR_WK");
    const QFileInfo info(folder);
    // A symbolic link in the folder's place is left alone, so nothing is deleted in the folder it
    // points to.
    if (!info.isDir() || info.isSymLink())
        return;
    const QStringList names = QDir(folder).entryList({QStringLiteral("temp*.pdf")}, QDir::Files | QDir::System);
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

// With an empty list the first tick finds nothing left to add and finishes without failure.
void SimpleOcrSender::start()
{
    mCurIndex = 0;
    const int count = static_cast<int>(mFiles.size());
    mSheet->start(mSettings.combine ? count + 1 : count);
    mTimer = Timer::scheduled(kTickMs, true, [this] { step(); });
}

void SimpleOcrSender::stop()
{
    // A job that has ended, or was never started, is left as it is, so finish() does not run a
    // second time.
    if (!mTimer.isActive())
        return;
    discardPdf();
    finish(mFailed);
}

// Prepares only the builder; the file itself is written in closePdf(). The folder is checked
// first, so a job without one fails before any picture is read.
bool SimpleOcrSender::openPdf()
{
    if (workFolder().isEmpty())
        return false;
    PdfBuilder::Options options;
    options.correction = kOcrCorrection;
    options.searchable = true;
    options.ocrRegionCode = mSettings.regionCode;
    mBuilder = std::make_unique<PdfBuilder>(options);
    return true;
}

void SimpleOcrSender::discardPdf()
{
    mBuilder.reset();
}

bool SimpleOcrSender::closePdf()
{
    // Named as every saved file is: "temp.pdf", else "temp_0001.pdf" …, only
    // when complete, never through a name someone placed there.
    QString pdf;
    const StatusCode written = SaveExecutor::writeNew(
        workFolder() + QStringLiteral("/temp.pdf"), NameTaken::BySameExtension, 0600,
        [this](const QString& temporary) { return mBuilder->write(temporary, OutputFile::Commit::Replace); }, &pdf);
    // Released whether or not the write succeeded; a job that does not combine relies on this to
    // open a new PDF on its next tick.
    mBuilder.reset();
    if (written != kNoErr) {
        qCWarning(lcScanAction) << "the PDF for the OCR application was not written:" << written;
        return false;
    }
    // Without a callback the result is -1, which counts as a failed hand-over.
    const int result = mHandOver ? mHandOver(pdf) : -1;
    ++mHandedOver;
    // Scheduled before the result is looked at, so a PDF the application refused is removed as
    // well.
    scheduleDeletion(pdf);
    if (result != 0) {
        qCWarning(lcScanAction) << "the OCR application did not take" << pdf << ":" << result;
        return false;
    }
    return true;
}

void SimpleOcrSender::step()
{
    if (!mSheet->carryOn()) {
        stop();
        return;
    }
    const int count = static_cast<int>(mFiles.size());
    // A combining job opens its PDF only at index 0, any other job at every index: three pictures
    // give one PDF or three.
    if (mCurIndex < count && (mCurIndex == 0 || !mSettings.combine) && !mBuilder) {
        if (!openPdf()) {
            mFailed = true;
            finish(true);
            return;
        }
    }
    if (mCurIndex < count) {
        const QString progress = QStringLiteral("%1 (%2/%3)")
                                     .arg(LocalizedString(QStringLiteral("IDS_ERROR14_MSG_2")))
                                     .arg(mCurIndex + 1)
                                     .arg(count);
        mSheet->fileStart(QString(), progress);
        const StatusCode added = mBuilder->addFile(mFiles.at(mCurIndex));
        ++mCurIndex;
        // Called before the result of addFile is checked, so each fileStart has its fileEnd; a
        // failed picture then takes precedence over Break.
        const bool go = mSheet->fileEnd();
        if (added != kNoErr) {
            qCWarning(lcScanAction) << "no PDF for the OCR application from" << mFiles.at(mCurIndex - 1) << added;
            mFailed = true;
            discardPdf();
            finish(true);
            return;
        }
        if (!go) {
            stop();
            return;
        }
        // On this same tick the check below finds almost no time passed, so a combined PDF waits
        // for a later one.
        if (mCurIndex == count)
            mWaitFrom = Clock::current().monotonicMs();
    }
    // If the last page went in at 1000 ms, a tick at 1400 returns here and one at 1500 goes on to
    // close the PDF.
    if (mSettings.combine && mCurIndex == count && mWaitFrom >= 0
        && Clock::current().monotonicMs() - mWaitFrom < kCombineWaitMs)
        return;
    const bool allAdded = mCurIndex >= count;
    if (mBuilder && (!mSettings.combine || allAdded) && !closePdf()) {
        mFailed = true;
        finish(true);
        return;
    }
    if (allAdded)
        finish(mFailed);
}

void SimpleOcrSender::finish(bool failed)
{
    mTimer.cancel();
    mSheet->end();
    ScanActionSaveServices& services = ScanActionSaveServices::shared();
    for (const QString& file : std::as_const(mFiles))
        services.addItemToHistory(file, false, true, 1);
    mFiles.clear();
    // The active check keeps a second call from queuing the callback again.
    if (mDone && !mDoneCall.isActive())
        mDoneCall = Timer::singleShot(0, [this, failed] {
            // Moved to a local so that mDone is empty before the callback runs, and no member is
            // touched after it.
            auto done = std::move(mDone);
            mDone = nullptr;
            done(failed);
        });
}
