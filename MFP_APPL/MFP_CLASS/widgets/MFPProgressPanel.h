#pragma once

// The one progress panel of the application: a message, a spinning
// indicator, an optional bar and an optional Cancel button, shown while a
// scan delivers pages, a search runs or pictures are classified. It opens
// as a sheet on the active window, or floating above every window when
// there is no visible window or the caller asked for a lone panel. Opening
// it while it is open does nothing, so nested operations share it.
//
// Cancel closes the panel; on a sheet the cancel action then runs once,
// after the sheet ended. hasCanceled() tells an owner about a Cancel in
// either mode until the next opening. Main thread only.

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class MFPProgressPanel : public QDialog {
    Q_OBJECT

public:
    // Window levels the panel takes.
    static constexpr int kNormalWindowLevel = 0;
    static constexpr int kFloatingWindowLevel = 3;

    static MFPProgressPanel& sharedProgressPanel();
    static void setSharedForTest(std::unique_ptr<MFPProgressPanel> panel);
    // Deletes the shared panel (the core's quit, while Qt still runs).
    static void releaseProgressPanel();

    MFPProgressPanel();
    ~MFPProgressPanel() override;

    void setIconImage();
    // The next opening floats instead of attaching to a window.
    void setLoneDialog(bool flag) { _isLoneDialog = flag; }

    // Opens the panel with `message`. A maximum other than 0 shows the bar.
    // With a target the Cancel button is shown and `didCancel` runs when a
    // sheet ends by Cancel (not after the target is gone); without one the
    // button is taken out.
    void openProgressSheet(const QString& message, QObject* target, std::function<void()> didCancel);
    void openProgressSheet(const QString& message, std::int32_t progressMax, QObject* target,
        std::function<void()> didCancel);
    void setMessage(const QString& message);
    // Moves the bar by `step`, never past its maximum; nothing while the bar is hidden.
    void addProgressValue(std::int32_t step);
    // Cancel.
    void buttonAction();
    bool hasCanceled() const { return _canceled; }
    void closeProgressSheet();

    bool isProgressSheetOpen() const { return _isProgressSheetOpen; }
    bool isSheetMode() const { return _isSheetMode; }
    int windowLevel() const { return mWindowLevel; }
    QWidget* sheetParent() const { return mSheetParent; }
    bool isSpinning() const;
    bool isBarShown() const;
    bool isCancelShown() const;
    int progressValue() const;
    int progressMaximum() const;
    QString message() const;

    QPushButton* oCancelBtn = nullptr;
    QLabel* oImage = nullptr;
    QLabel* oMessage = nullptr;
    QProgressBar* oProgressIcn = nullptr;
    QProgressBar* oProgressBar = nullptr;

private:
    void sheetDidEnd(int returnCode);

    bool _isProgressSheetOpen = false;
    bool _canceled = false;
    QPointer<QObject> _target;
    bool _hasTarget = false;
    std::function<void()> _didCancelSEL;
    bool _isSheetMode = false;
    bool _isLoneDialog = false;
    int mWindowLevel = kNormalWindowLevel;
    QPointer<QWidget> mSheetParent;
};
