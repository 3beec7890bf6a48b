#pragma once

// A private home with a manual clock, scripted alerts, the shipped model
// database over SANE devices the test names, a recording picture-view
// manager, and a core controller the test starts, quits and starts again.
// The single-instance check always lets the instance run, and a request to
// end the application is only counted.

#include "MFPGlobalRecord.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpAppDelegate.h"
#include "mfpPicViewManage.h"

#include "Clock.h"
#include "SaneDeviceDescription.h"

#include <QStringList>

#include <memory>

class RecordingPicViewManage final : public mfpPicViewManage {
public:
    void mIdle() override { ++idles; }
    void mInitialySetUp() override { calls << QStringLiteral("mInitialySetUp"); }
    void mChangeCurrentMode() override { calls << QStringLiteral("mChangeCurrentMode"); }
    bool mModeStart(std::int32_t mediaMode, std::int32_t adfMode) override
    {
        calls << QStringLiteral("mModeStart:%1:%2").arg(mediaMode).arg(adfMode);
        return agreeToStart;
    }
    void mHideEnd() override { calls << QStringLiteral("mHideEnd"); }
    void mShowInit(std::int32_t adfMode) override { calls << QStringLiteral("mShowInit:%1").arg(adfMode); }
    bool mModeEnd(std::int32_t) override { return agreeToEnd; }
    bool mQuitEnd() override { return agreeToQuit; }
    bool mGetProgressSheetDisplaying() const override { return progressSheetShown; }

    QStringList calls;
    int idles = 0;
    bool agreeToStart = true;
    bool agreeToEnd = true;
    bool agreeToQuit = true;
    bool progressSheetShown = false;
};

class CoreFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // The SANE devices the model database sees from now on.
    void presentDevices(const QList<SaneDeviceDescription>& devices);
    void presentDevices(const QStringList& names);

    // A new core controller, started; the main window is the bridge's.
    mfpAppDelegate& start(LaunchMode mode = LaunchMode::Normal, QWidget* mainWindow = nullptr);
    // The quit sequence, then the controller and the shared objects that a
    // new process would make again are gone.
    void quit();

    QString workFolder() const;

    ManualClock clock;
    ScriptedAlerts* alerts = nullptr;
    RecordingPicViewManage manager;
    std::unique_ptr<mfpAppDelegate> core;
    int terminations = 0;
};

// The current printer's record, copied out whole.
std::unique_ptr<PrinterPref> currentRecord(mfpAppDelegate& core);
Str255 str255(const QString& text);
