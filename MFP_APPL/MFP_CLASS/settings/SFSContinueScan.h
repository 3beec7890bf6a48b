#pragma once

// The sheet shown between the pages of a PDF job that a scanner button
// started: scan the next page (its button, or the device's button pressed
// again) or finish the document. Which device code means "next" depends on
// the job and the printer's button layout (setButtonImage); 80 always means
// finish. One shared object; main thread only.

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

class SFSContinueScan {
public:
    static SFSContinueScan& getCurrentControl();
    // The shared sheet when it was made, else nullptr.
    static SFSContinueScan* existing();
    static void releaseShared();

    SFSContinueScan();
    ~SFSContinueScan();
    SFSContinueScan(const SFSContinueScan&) = delete;
    SFSContinueScan& operator=(const SFSContinueScan&) = delete;

    // The device code that finishes the document from any job.
    static constexpr std::int32_t kFinishCode = 80;
    // Free bytes at or below which "next" asks first.
    static constexpr qint64 kLowSpaceBytes = 850LL * 1024 * 1024;

    // Pictures of the two buttons and the device code for "next", from the
    // running job's one-click kind and the printer's button layout.
    void setButtonImage(std::int32_t operation, std::int32_t buttonCount = 7);
    std::int32_t pdfMode() const { return mPdfMode; }

    // Called once with 1 (scan the next page) or 0 (finish) when the sheet
    // ends.
    using Ended = std::function<void(int returnCode)>;
    // Shows the sheet over `parent` (a window of its own without one) with
    // the pages scanned so far; `pageFolder` is where the next pages go,
    // whose volume "next" checks for room first.
    void startDialog(int pages, const QString& pageFolder, QWidget* parent, Ended ended);
    bool isVisibleDialog() const;

    void completeButton();
    void nextButton();
    // A scanner button pressed while the sheet is up: its PDF code, or -1
    // for a button of another task.
    void sendButtonEvent(std::int32_t code);

    // The sheet and its buttons; null until the first start, and again
    // after the window it was shown over went.
    QDialog* dialog() const { return mDialog; }
    QPushButton* completeButtonWidget() const { return mDialog ? oCompleteButton : nullptr; }
    QPushButton* nextButtonWidget() const { return mDialog ? oNextButton : nullptr; }
    QString resultText() const;
    QString completeImageName() const { return mCompleteImage; }
    QString nextImageName() const { return mNextImage; }

private:
    void build(QWidget* parent);
    void end(int returnCode);

    QPointer<QDialog> mDialog;
    QLabel* oGuideText = nullptr;
    QLabel* oResultText = nullptr;
    QPushButton* oCompleteButton = nullptr;
    QPushButton* oNextButton = nullptr;
    std::int32_t mPdfMode = kFinishCode;
    QString mCompleteImage;
    QString mNextImage;
    QString mPageFolder;
    Ended mEnded;
};
