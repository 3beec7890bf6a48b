#pragma once

// The OCR language choice of a printer's simple OCR function: the language
// (a region code) and whether the recognised pages are combined into one
// text. Turning the combine option off shows its notice once per run.
// Runs over the panel that opened it; the caller reads the results only
// after OK (1). Kept in its registered() slot while it lives. Main thread only.

#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class MFPLanguageSelectDlog final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static MFPLanguageSelectDlog*& registered();
    static MFPLanguageSelectDlog& shared();
    static void setSharedForTest(std::unique_ptr<MFPLanguageSelectDlog> dialog);

    MFPLanguageSelectDlog();
    ~MFPLanguageSelectDlog() override;

    int mStartDlog(QWidget* parent, std::int32_t regCode, bool isCombine);
    std::int32_t mGetCurrentRegCode() const { return mOCRRegCode; }
    bool mGetIsCombineFlag() const { return mOCRCombineFlag; }

    void ok();
    void cancel();
    void mCombineChk();

private:
    QLabel* oLanguageTitle = nullptr;
    QComboBox* oLanguagePopup = nullptr;
    QCheckBox* oCombineChk = nullptr;
    QPushButton* oOkButon = nullptr;
    QPushButton* oCancelButton = nullptr;
    std::int32_t mOCRRegCode = 0;
    bool mOCRCombineFlag = false;
    bool mMsgAppeared = false;
    QWidget* mParent = nullptr;
};
