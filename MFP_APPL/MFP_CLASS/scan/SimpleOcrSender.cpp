#include "SimpleOcrSender.h"

#include "ScanActionLog_p.h"
#include "ScanActionSaveServices.h"

#include "CIntakery.h"
#include "Clock.h"
#include "OutputLimits.h"
#include "LocalizedString.h"
#include "PdfBuilder.h"
#include "PlatformPaths.h"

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

void scheduleDeletion(const QString& path)
{
    auto& deletions = pendingDeletions();
    std::erase_if(deletions, [](const TimerHandle& timer) { return !timer.isActive(); });
    deletions.push_back(Timer::singleShot(SimpleOcrSender::kKeepAfterHandOverMs, [path] { QFile::remove(path); }));
}

// The scan engine's save sheet, which has no Break of its own between
// steps.
class EngineSheet final : public SimpleOcrSender::ProgressSheet {
public:
    void start(int steps) override { ScanActionSaveServices::shared().mSavingProgressSheet_Start(steps, {}, {}); }
    bool carryOn() override { return true; }
    void fileStart(const QString& name, const QString& folder) override
    {
        ScanActionSaveServices::shared().mSavingProgressSheet_FileStart(name, folder);
    }
    bool fileEnd() override { return ScanActionSaveServices::shared().mSavingProgressSheet_FileEnd(); }
    void end() override { ScanActionSaveServices::shared().mSavingProgressSheet_End(); }
};

} // namespace

SimpleOcrSender::ProgressSheet::~ProgressSheet() = default;

SimpleOcrSender::SimpleOcrSender(QStringList files, Settings settings, HandOver handOver,
                                 std::function<void(bool)> done, ProgressSheet* sheet)
    : mEngineSheet(sheet ? nullptr : std::make_unique<EngineSheet>()),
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

QString SimpleOcrSender::makeSequenceTempName()
{
    const QString folder = workFolder();
    if (folder.isEmpty())
        return {};
    // The first free name wins; a name taken meanwhile moves on to the next.
    for (qint64 number = 0; number < 100000; ++number) {
        QString stem = QStringLiteral("temp");
        if (number > 0) {
            const int width = number <= 9999 ? 4 : number <= 99999999 ? 8 : 12;
            stem += QStringLiteral("_%1").arg(number, width, 10, QLatin1Char('0'));
        }
        QFile file(folder + QLatin1Char('/') + stem + QStringLiteral(".pdf"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return file.fileName();
        if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(file.fileName()))
            return {};
    }
    return {};
}

bool SimpleOcrSender::pictureFits(const QString& path)
{
    constexpr int kMaxSide = 10500;
    QRect bounds;
    if (CIntakery::GetFileInfoFromURL(QUrl::fromLocalFile(path), &bounds, nullptr) != kNoErr)
        return false;
    return bounds.width() <= kMaxSide && bounds.height() <= kMaxSide
        && OutputLimits::resolutionAvailable(QUrl::fromLocalFile(path));
}

void SimpleOcrSender::deleteLeftovers()
{
    for (TimerHandle& timer : pendingDeletions())
        timer.cancel();
    pendingDeletions().clear();
    const QString folder = PlatformPaths::tempDir() + QStringLiteral("/OCR_WK");
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return;
    const QStringList names = QDir(folder).entryList({QStringLiteral("temp*.pdf")}, QDir::Files | QDir::System);
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

void SimpleOcrSender::start()
{
    mCurIndex = 0;
    const int count = static_cast<int>(mFiles.size());
    mSheet->start(mSettings.combine ? count + 1 : count);
    mTimer = Timer::scheduled(kTickMs, true, [this] { step(); });
}

void SimpleOcrSender::stop()
{
    if (!mTimer.isActive())
        return;
    discardPdf();
    finish(mFailed);
}

bool SimpleOcrSender::openPdf()
{
    mDestPath = makeSequenceTempName();
    if (mDestPath.isEmpty())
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
    if (!mDestPath.isEmpty())
        QFile::remove(mDestPath);
    mDestPath.clear();
}

bool SimpleOcrSender::closePdf()
{
    const StatusCode written = mBuilder->write(mDestPath, OutputFile::Commit::Replace);
    mBuilder.reset();
    if (written != kNoErr) {
        qCWarning(lcScanAction) << "the PDF for the OCR application was not written:" << written;
        discardPdf();
        return false;
    }
    const QString pdf = mDestPath;
    mDestPath.clear();
    const int result = mHandOver ? mHandOver(pdf) : -1;
    ++mHandedOver;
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
        if (mCurIndex == count)
            mWaitFrom = Clock::current().monotonicMs();
    }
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
    if (mDone && !mDoneCall.isActive())
        mDoneCall = Timer::singleShot(0, [this, failed] {
            auto done = std::move(mDone);
            mDone = nullptr;
            done(failed);
        });
}
