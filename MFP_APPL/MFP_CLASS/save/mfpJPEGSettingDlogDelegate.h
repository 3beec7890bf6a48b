#pragma once

// The JPEG quality sheet: one of three quality codes (0, 1, 2; the list shows
// them from 2 down to 0), handed unchanged to the export as its compression
// mode by the save actions. Runs over the caller's window; the caller reads
// the code only after OK (1). Kept in its registered() slot while it lives. Main
// thread only.

#include <QDialog>

#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

class mfpJPEGSettingDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpJPEGSettingDlogDelegate*& registered();
    static mfpJPEGSettingDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpJPEGSettingDlogDelegate> sheet);

    mfpJPEGSettingDlogDelegate();
    ~mfpJPEGSettingDlogDelegate() override;

    int mStartDlog(QWidget* window, std::int32_t quality);
    std::int32_t mGetQuality() const { return mQuality; }

    void ok();
    void cancel();

private:
    QComboBox* mQualityPop = nullptr;
    QLabel* mQualityPop_Title = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    std::int32_t mQuality = 0;
};
