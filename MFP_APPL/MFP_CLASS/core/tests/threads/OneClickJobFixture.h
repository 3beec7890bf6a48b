#pragma once

// One-click jobs of a started core on the virtual scanner: the job's 0.5 s
// ticks run on the manual clock, the scanner's events arrive through the
// event loop, and the save services record what the job hands on instead of
// opening folders or dialogs.

#include "StartedCoreFixture.h"

#include "MFPGlobalRecord.h"
#include "MFPPCInfoManager.h"
#include "MFPPrintManager.h"
#include "MergeWindows.h"
#include "OneClickActionController.h"
#include "PdfPrinterFactory.h"
#include "SFSContinueScan.h"
#include "ScanActionSaveServices.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline void setCurrentType(ScanActionInfo& info, const char* code)
{
    info.supportFileTypes[0] = fourcc(code);
    info.curSpportFileID = 0;
}

enum class Folder { Plain, Today };

// A record that saves without asking, as `type`, from `sheetType` at 75 dpi.
inline void autoSaving(ScanActionInfo& info, const char* type, std::int64_t sheetType, Folder folder)
{
    info.autoSave = 1;
    info.makeTodayDir = folder == Folder::Today ? 1 : 0;
    setCurrentType(info, type);
    info.scanInfo.sheetType = sheetType;
    info.scanInfo.typeInfo[sheetType].resolution = 75;
}

class RecordingSaveServices final : public ScanActionSaveServices {
public:
    void addItemToHistory(const QString& path, bool, bool, std::int32_t) override { history << path; }
    void openFinder() override { revealed << openDirAfterSave; }
    void mOpenSaveCompleteDialog() override { completed << openDirAfterSave; }
    // The save dialog of a job without auto-save: OK on what it offers first.
    JobDialogAnswer runJobDialog(const JobDialogRequest& request) override
    {
        jobDialogs << request.dialog;
        JobDialogAnswer answer;
        answer.ok = true;
        answer.kind = request.kind;
        answer.name = request.name;
        answer.folder = request.folder;
        return answer;
    }
    QList<JobDialog> jobDialogs;
    QStringList completed;
    QStringList history;
    QStringList revealed;
};

inline void installPrinter(const QString& output, bool any = true)
{
    MFPPrintManager::setSharedForTest(std::make_unique<MFPPrintManager>(std::make_unique<PdfPrinterFactory>(output, any)));
}

class OneClickJob : public StartedCoreTest {
protected:
    void SetUp() override
    {
        StartedCoreTest::SetUp();
        auto services = std::make_unique<RecordingSaveServices>();
        saved = services.get();
        ScanActionSaveServices::setSharedForTest(std::move(services));
        startCore();
    }

    void TearDown() override
    {
        MergeWindows::releaseAll();
        OneClickActionController::deallocObject();
        MFPPrintManager::setSharedForTest(nullptr);
        core.reset();
        ScanActionSaveServices::setSharedForTest(nullptr);
        StartedCoreTest::TearDown();
    }

    // Changes the current printer's record of `kind` and stores it.
    void setRecord(OneClickKind kind, const std::function<void(ScanActionInfo&)>& change)
    {
        auto records = std::make_unique<OneClickRecords>();
        QUrl app;
        Str255 printer;
        printer.assign(gMFPGlobal.printerName);
        ASSERT_TRUE(core->mGetOneClickPref(records.get(), &app, printer));
        change((*records)[static_cast<std::size_t>(kind)]);
        ASSERT_TRUE(core->mSetCurrentOneClickPref(*records, app, printer));
    }

    static OneClickActionController* job() { return OneClickActionController::sharedOneClickActionController(); }

    // Until the job has its pages and its save phase is ready (or it ended).
    // The printer's PDF jobs ask to go on with the scanner-button sheet;
    // the user finishes the document there.
    static bool finishAtTheContinueSheet()
    {
        if (!waitUntil([] {
                const SFSContinueScan* sheet = SFSContinueScan::existing();
                return sheet && sheet->isVisibleDialog();
            }))
            return false;
        SFSContinueScan::existing()->completeButton();
        return true;
    }
    static bool waitForSavePhase()
    {
        return waitUntil([] { return !job() || job()->mGetSaveStatus() == kNoErr || job()->mGetEnableTerm(); });
    }

    // One tick of the job's timer.
    void tick() { clock.advance(500); }

    // Ticks until the job is gone; how many ticks that took (at most 20).
    int tickToEnd()
    {
        for (int ticks = 1; ticks <= 20; ++ticks) {
            tick();
            if (!job())
                return ticks;
        }
        return -1;
    }

    QString savedFolder() const
    {
        return pictures() + QStringLiteral("/Tessaro/Save_20260115");
    }

    QStringList savedFiles() const
    {
        return QDir(savedFolder()).entryList(QDir::Files, QDir::Name);
    }

    static qint64 usageCount(const char* name)
    {
        for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("ALMID")).toString() == QLatin1String(name))
                return map.value(QStringLiteral("ALMCount")).toLongLong();
        }
        return 0;
    }

    // A mail job of one JPEG in the plain folder for mailer `application`
    // (0 the default one), up to its save phase.
    void startJpegMailJob(std::int16_t application)
    {
        setRecord(OneClickKind::Mail, [application](ScanActionInfo& info) {
            autoSaving(info, "JPEG", 0, Folder::Plain);
            info.curApplicationID = application;
        });
        ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Mail));
        ASSERT_TRUE(waitForSavePhase());
    }

    // The next job after a finished one starts and ends.
    void expectNextJobRuns()
    {
        setRecord(OneClickKind::Save, [](ScanActionInfo& info) { autoSaving(info, "JPEG", 0, Folder::Plain); });
        EXPECT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save)) << "the next job starts";
        ASSERT_TRUE(waitForSavePhase());
        EXPECT_GT(tickToEnd(), 0);
    }

    RecordingSaveServices* saved = nullptr;
};
