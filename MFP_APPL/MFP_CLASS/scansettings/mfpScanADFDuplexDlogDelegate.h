#pragma once

// The manual-duplex guide: after the front sides of a double-sided feeder
// scan on a device without automatic duplex it shows in three pictures how
// to turn the stack over and put it back, and asks whether to go on.
// Kept in its registered() slot while it lives. Main thread only.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

struct DuplexGuideContent {
    QStringList pictures;   // steps 1 to 3
    QString step2Key;
    QString step3Key;
};
DuplexGuideContent duplexGuideContent(std::int64_t feederDirection, std::int64_t bindDirection);

// True when the volume of the folder the pages go to has the free space a
// scan wants (OutputLimits), or when the user, asked, chooses to scan anyway.
bool mfpConfirmScanWithLowDiskSpace(const QString& pageFolder);

class mfpScanADFDuplexDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanADFDuplexDlogDelegate*& registered();
    static mfpScanADFDuplexDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanADFDuplexDlogDelegate> dialog);
    // Deletes the shared dialog (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanADFDuplexDlogDelegate(QWidget* parent = nullptr);
    ~mfpScanADFDuplexDlogDelegate() override;

    // 1 to go on with the back sides (written into `pageFolder`), 0 to stop.
    int mStartDlogR(std::int64_t feederDirection, std::int64_t bindDirection, const QString& pageFolder);
    // Asks about low free space in the page folder's volume first; only its
    // default button goes on.
    void ok();
    void cancel();

    QStringList shownPictures() const { return mShown; }
    QString step2Text() const;
    QString step3Text() const;

private:
    QLabel* mGuideText_Main = nullptr;
    QLabel* mGuideText_Step1 = nullptr;
    QLabel* mGuideText_Step2 = nullptr;
    QLabel* mGuideText_Step3 = nullptr;
    QLabel* mGuideImageView_Step1 = nullptr;
    QLabel* mGuideImageView_Step2 = nullptr;
    QLabel* mGuideImageView_Step3 = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    QStringList mShown;
    QString mPageFolder;
};
