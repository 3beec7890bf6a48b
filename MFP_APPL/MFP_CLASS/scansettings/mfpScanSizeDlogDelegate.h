#pragma once

// The custom scan-size sheet: the user types the width and height of the
// custom area (size code 24) in millimetres or inches. The limits come from
// the scanner object for the document source the core recorded with the
// media mode; values outside them are refused with an alert naming the
// range. Values typed stay exact across changes of the unit. The area comes
// back in tenths of a millimetre, with the unit. Before it closes with OK
// the sheet asks the settings dialog that opened it for the large-file
// confirmation. One shared object, kept in its registered() slot; main thread.

#include "MacTypes.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the sheet asks of the settings dialog that opened it.
class ScanImageSizeChecker {
public:
    virtual ~ScanImageSizeChecker() = default;
    // False when the user declined a scan estimated too large for the
    // corrections that are on.
    virtual bool mCheckScanImageSizeForCorrection(const Rect& customRect) = 0;
};

class mfpScanSizeDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanSizeDlogDelegate*& registered();
    static mfpScanSizeDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanSizeDlogDelegate> sheet);
    // Deletes the shared object (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanSizeDlogDelegate(QWidget* parent = nullptr);
    ~mfpScanSizeDlogDelegate() override;

    // The dialog that answers the large-file confirmation; set before each start.
    void setParentView(ScanImageSizeChecker* parentDelegate) { mParentDelegate = parentDelegate; }
    // Runs the sheet on `parent` with the unit (0 mm, 1 inch) and the area
    // given; 1 for OK, 0 for Cancel. The four limits given are not used: the
    // scanner object's limits hold.
    int mStartDlogR(QWidget* parent, std::int32_t unitBase, const Rect* initRect, float maxWidth, float maxHeight,
        float miniWidth, float miniHeight);
    void mGetScanSize(Rect* rect) const;
    bool mGetScanSizeIsInch() const { return mScanTaniPopValue == 1; }

    void ok();
    void cancel();
    // The unit pop-up's action: item 0 millimetres, 1 inches.
    void mAct_TanniPop(int item);
    // The live input filter of both fields.
    void controlTextDidChange(QLineEdit* field);

    // The input source is not switched on this platform; the hooks stay.
    void windowDidBecomeKey() { }
    void windowDidResignKey() { }
    void mChangeKeyScriptToUS() { }
    void mPlaceBackKeyScript() { mKeyScriptChanged = false; }

    // Controls, named as the interface file names them.
    QLineEdit* mWidthTE = nullptr;
    QLineEdit* mHeightTE = nullptr;
    QLabel* mWidthTE_Title = nullptr;
    QLabel* mHeightTE_Title = nullptr;
    QComboBox* mTaniPop = nullptr;
    QLabel* mTaniPop_Title = nullptr;
    QLabel* mWidthMiniMax = nullptr;
    QLabel* mHeightMiniMax = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;

private:
    struct Limits {
        float mini = 0;
        float max = 0;
    };
    enum class Dimension { Width, Height };

    // Reads and checks both fields in `unit`; the millimetre values come
    // back. A field that fails shows the nearer limit and one alert.
    bool mResolvDialogValue(std::int32_t unit, double* resultH, double* resultW);
    bool checkField(Dimension dimension, std::int32_t unit, double* millimetres);
    // The field's number with at most `fractionDigits` decimals; false when
    // the text is no number.
    static bool mGetTextValue(const QString& text, double* value, int fractionDigits);
    void mSetTextValue(QLineEdit* field, double value);
    static bool mExe_CheckNumValue(const QString& text);
    void mSetTextBoxToolTip();
    Limits limitsOf(Dimension dimension, std::int32_t unit) const;
    QLineEdit* fieldOf(Dimension dimension) const { return dimension == Dimension::Width ? mWidthTE : mHeightTE; }
    QString& lastTextOf(QLineEdit* field) { return field == mWidthTE ? mWidthtLastText : mHeightLastText; }

    std::int32_t mScanTaniPopValue = 0;
    float mMiniWidthMM = 0;
    float mMiniHeightMM = 0;
    float mMaxWidthMM = 0;
    float mMaxHeightMM = 0;
    float mMiniWidthInch = 0;
    float mMiniHeightInch = 0;
    float mMaxWidthInch = 0;
    float mMaxHeightInch = 0;
    Rect mResultR { 0, 0, 2970, 2100 };
    std::pair<double, double> mLastSizeMM { 0, 0 }; // width, height
    std::pair<double, double> mLastSizeInch { 0, 0 };
    QString mWidthtLastText;
    QString mHeightLastText;
    bool mKeyScriptChanged = false;
    ScanImageSizeChecker* mParentDelegate = nullptr;
};
