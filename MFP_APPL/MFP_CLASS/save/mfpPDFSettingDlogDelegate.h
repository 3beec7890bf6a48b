#pragma once

// The PDF settings sheet: compression type (0 standard, 1 high), searchable
// PDF with its OCR language (a region code), rotation of pages by the
// detected text direction and tilt correction. Every user presets it with
// mSetNewOption, runs it over its own window and reads the results only
// after OK (1); it stores nothing itself and keeps the last values between
// runs. The rotation and tilt boxes form one group that is left out, the
// sheet shrinking by its height, for a model without direction detection;
// their values are still read at OK. Kept in its registered() slot while it lives.
// Main thread only.

#include <QDialog>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

class mfpPDFSettingDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpPDFSettingDlogDelegate*& registered();
    static mfpPDFSettingDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpPDFSettingDlogDelegate> sheet);

    mfpPDFSettingDlogDelegate();
    ~mfpPDFSettingDlogDelegate() override;

    // Presets the compression row and the two corrections (bits 2 tilt, 4
    // rotation); the compression choice is enabled only with `qualityAvailable`.
    void mSetNewOption(std::int32_t compressType, std::int32_t correction, bool qualityAvailable);
    // Runs the sheet over `window`'s window; 1 for OK, 0 for Cancel. Without
    // `detailEnable` the settings are only shown.
    int mStartDlog(QWidget* window, bool searchable, std::int32_t regCode, bool detailEnable);
    int mStartDlog(QWidget* window, bool searchable, std::int32_t regCode);

    bool mGetSearchable() const { return mSearchablePDF; }
    std::int32_t mGetPDFRegCode() const { return mPDFRegCode; }
    std::int32_t mGetCompressType() const { return mCompressType; }
    bool mGetTiltCorrect() const { return mTiltCorrect; }
    bool mGetRotate() const { return mRotate; }

    void ok();
    void cancel();
    void mAct_SearchablePDF();
    void mShowDirectionDetectionView(bool show);
    void mSetEnableDialog(bool enable);

    // The vertical room the rotation and tilt group takes, measured when made.
    int shrinkOffset() const { return mShrinkOffset; }

private:
    QCheckBox* mCreateSearchablePDF_CB = nullptr;
    QComboBox* mLanguagePop = nullptr;
    QLabel* mLanguagePop_Title = nullptr;
    QCheckBox* mRotateCB = nullptr;
    QCheckBox* mTiltCorrectCB = nullptr;
    QLabel* mCompressType_Title = nullptr;
    QButtonGroup* mCompressMatrix = nullptr;
    QRadioButton* mCompressTypeNormal = nullptr;
    QRadioButton* mCompressTypeHigh = nullptr;
    QWidget* mUpperView = nullptr;
    QWidget* mMiddleView = nullptr;
    QWidget* mLowerView = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    int mShrinkOffset = 0;

    bool mSearchablePDF = false;
    std::int32_t mPDFRegCode = 0;
    bool mRotate = false;
    bool mTiltCorrect = false;
    std::int32_t mCompressType = 0;
    bool mQualityAvailable = false;
};
