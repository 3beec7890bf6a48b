/*
 * Shows the PDF settings as a sheet over a caller's window and keeps the chosen values in members.
 * mSetNewOption stores the compression and correction presets, and mStartDlog copies them into the
 * controls, adds the searchable and language choices and runs the sheet. The searchable box
 * governs the language list and the rotation box through mAct_SearchablePDF. ok() reads the
 * controls back, and both ok() and cancel() enable the controls again because the same sheet is
 * reused for later runs.
 */
#include "mfpPDFSettingDlogDelegate.h"

#include "SaveSheet_p.h"

#include "DialogButtonRow.h"

#include "MFPGlobalRecord.h"
#include "OcrLanguageList.h"

#include "LocalizedString.h"
#include "MacTypes.h"
#include "ModelDescription.h"
#include "SharedSlot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

constinit SharedSlot<mfpPDFSettingDlogDelegate> sharedMfpPDFSettingDlogDelegateSlot;

constexpr std::int32_t kTiltBit = 2;
constexpr std::int32_t kRotateBit = 4;

QString pdfSettingText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Whether the current model can detect the text direction of a page.
bool modelDetectsDirection()
{
    // Without a current model the answer is no, and the rotation and tilt group is left out of the
    // sheet.
    const ModelDescription* model = gMFPGlobal.modelDescription;
    if (!model)
        return false;
    // Room for up to 16 entries. Only the returned count matters here; the entries and the default
    // value are not looked at.
    std::array<std::int32_t, 16> list {};
    std::uint8_t defaultValue = 0;
    return model->getDirectionDetectionList(0, fourcc("MSIT"), 0, list, &defaultValue) > 0;
}

} // namespace

mfpPDFSettingDlogDelegate& mfpPDFSettingDlogDelegate::shared()
{
    return sharedMfpPDFSettingDlogDelegateSlot.get();
}

void mfpPDFSettingDlogDelegate::setSharedForTest(std::unique_ptr<mfpPDFSettingDlogDelegate> sheet)
{
    sharedMfpPDFSettingDlogDelegateSlot.set(std::move(sheet));
}

mfpPDFSettingDlogDelegate::mfpPDFSettingDlogDelegate()
{
    setObjectName(QStringLiteral("mfpPDFSettingDlogDelegate"));
    setWindowTitle(pdfSettingText("IDS_PDF1_MSG_1"));
    auto* layout = new QVBoxLayout(this);
    // The sheet's size is tied to its layout's size hint, so the user cannot resize it and it
    // shrinks when the middle group is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    mUpperView = new QWidget(this);
    auto* upper = new QVBoxLayout(mUpperView);
    upper->setContentsMargins(0, 0, 0, 0);
    mCreateSearchablePDF_CB = new QCheckBox(pdfSettingText("IDS_PDF1_MSG_2"), mUpperView);
    upper->addWidget(mCreateSearchablePDF_CB);
    auto* languageRow = new QHBoxLayout;
    mLanguagePop_Title = new QLabel(pdfSettingText("IDS_PDF1_MSG_3"), mUpperView);
    mLanguagePop = new QComboBox(mUpperView);
    languageRow->addSpacing(20);
    languageRow->addWidget(mLanguagePop_Title);
    languageRow->addWidget(mLanguagePop, 1);
    upper->addLayout(languageRow);
    layout->addWidget(mUpperView);

    mMiddleView = new QWidget(this);
    auto* middle = new QVBoxLayout(mMiddleView);
    middle->setContentsMargins(0, 0, 0, 0);
    mRotateCB = new QCheckBox(pdfSettingText("IDS_PDF1_MSG_112"), mMiddleView);
    mTiltCorrectCB = new QCheckBox(pdfSettingText("IDS_PDF1_MSG_113"), mMiddleView);
    middle->addWidget(mRotateCB);
    middle->addWidget(mTiltCorrectCB);
    layout->addWidget(mMiddleView);

    mLowerView = new QWidget(this);
    auto* lower = new QVBoxLayout(mLowerView);
    lower->setContentsMargins(0, 0, 0, 0);
    mCompressType_Title = new QLabel(pdfSettingText("IDS_PDF1_MSG_114"), mLowerView);
    lower->addWidget(mCompressType_Title);
    mCompressMatrix = new QButtonGroup(this);
    mCompressTypeNormal = new QRadioButton(pdfSettingText("IDS_PDF1_MSG_115"), mLowerView);
    mCompressTypeHigh = new QRadioButton(pdfSettingText("IDS_PDF1_MSG_116"), mLowerView);
    // The button ids are the compression type values themselves. That lets mStartDlog find the row
    // with button(mCompressType) and ok() store checkedId() unchanged.
    mCompressMatrix->addButton(mCompressTypeNormal, 0);
    mCompressMatrix->addButton(mCompressTypeHigh, 1);
    lower->addWidget(mCompressTypeNormal);
    lower->addWidget(mCompressTypeHigh);
    layout->addWidget(mLowerView);

    addDialogButtonRow(this, layout, LocalizedString(QStringLiteral("IDS_PDF1_MSG_12")),
                       LocalizedString(QStringLiteral("IDS_PDF1_MSG_13")),
                       [this] { ok(); }, [this] { cancel(); }, &mOK, &mCancel);
    connect(mCreateSearchablePDF_CB, &QCheckBox::clicked, this, [this] { mAct_SearchablePDF(); });

    mLanguagePop->addItems([] {
        QStringList items;
        for (const QString& key : OcrLanguageList::itemKeys())
            items.append(LocalizedString(key));
        return items;
    }());
    // The group leaves the room between its top and the next group's top.
    layout->activate();
    // The sheet has not been shown yet, so these positions are valid only because the layout was
    // activated just before. Tops at 80 and 140 would give 60: the middle group's height plus the
    // layout's spacing.
    mShrinkOffset = mLowerView->geometry().top() - mMiddleView->geometry().top();
    mfpPDFSettingDlogDelegate::registered() = this;
}

mfpPDFSettingDlogDelegate::~mfpPDFSettingDlogDelegate()
{
    // A newer sheet may have taken the slot before this one is destroyed, and its entry must
    // survive.
    if (mfpPDFSettingDlogDelegate::registered() == this)
        mfpPDFSettingDlogDelegate::registered() = nullptr;
}

void mfpPDFSettingDlogDelegate::mSetNewOption(std::int32_t compressType, std::int32_t correction, bool qualityAvailable)
{
    mCompressType = compressType;
    // The correction value is a bit set: 6 turns both corrections on, 2 only the tilt correction,
    // 4 only the rotation, and 0 neither.
    mTiltCorrect = (correction & kTiltBit) != 0;
    mRotate = (correction & kRotateBit) != 0;
    mQualityAvailable = qualityAvailable;
    mCompressTypeNormal->setEnabled(qualityAvailable);
    mCompressTypeHigh->setEnabled(qualityAvailable);
    mCompressType_Title->setEnabled(qualityAvailable);
}

int mfpPDFSettingDlogDelegate::mStartDlog(QWidget* window, bool searchable, std::int32_t regCode)
{
    return mStartDlog(window, searchable, regCode, true);
}

int mfpPDFSettingDlogDelegate::mStartDlog(QWidget* window, bool searchable, std::int32_t regCode, bool detailEnable)
{
    // A type without a matching row gives a null button here, and the row checked before stays
    // checked.
    if (QAbstractButton* row = mCompressMatrix->button(mCompressType))
        row->setChecked(true);
    mRotateCB->setChecked(mRotate);
    mTiltCorrectCB->setChecked(mTiltCorrect);

    mSearchablePDF = searchable;
    mCreateSearchablePDF_CB->setChecked(searchable);
    mLanguagePop->setEnabled(searchable);
    // This call reads the searchable box and may take the rotation check off, so both boxes must
    // be set before it. A preset rotation with searchable false therefore starts the sheet with
    // rotation off and disabled.
    mAct_SearchablePDF();

    mPDFRegCode = regCode;
    // The list is refilled in the order of itemKeys() before the row is chosen, since
    // positionOfRegionCode gives a position in that list.
    mLanguagePop->clear();
    for (const QString& key : OcrLanguageList::itemKeys())
        mLanguagePop->addItem(LocalizedString(key));
    mLanguagePop->setCurrentIndex(OcrLanguageList::positionOfRegionCode(regCode));

    mShowDirectionDetectionView(modelDetectsDirection());
    // Disabling comes after the steps above, because mAct_SearchablePDF sets the enabled state of
    // the language and rotation controls and could switch them on again.
    if (!detailEnable)
        mSetEnableDialog(false);
    return SaveSheet::run(*this, window);
}

void mfpPDFSettingDlogDelegate::mAct_SearchablePDF()
{
    mSearchablePDF = mCreateSearchablePDF_CB->isChecked();
    mLanguagePop->setEnabled(mSearchablePDF);
    mLanguagePop_Title->setEnabled(mSearchablePDF);
    // Turning pages by their text needs the text recognition.
    if (!mSearchablePDF)
        mRotateCB->setChecked(false);
    mRotateCB->setEnabled(mSearchablePDF);
}

void mfpPDFSettingDlogDelegate::mShowDirectionDetectionView(bool show)
{
    // isHidden() tells whether the group itself was hidden. isVisible() would be false here
    // whenever the sheet is not on screen, even for a group that will appear with it.
    if (show == !mMiddleView->isHidden())
        return;
    mMiddleView->setVisible(show);
    layout()->activate();
    adjustSize();
}

void mfpPDFSettingDlogDelegate::mSetEnableDialog(bool enable)
{
    // mCancel is not in the list, so a sheet that only shows its settings can still be closed.
    for (QWidget* control : std::initializer_list<QWidget*>{mCreateSearchablePDF_CB, mLanguagePop, mRotateCB,
                                                            mTiltCorrectCB, mCompressTypeNormal, mCompressTypeHigh,
                                                            mOK, mLanguagePop_Title, mCompressType_Title})
        control->setEnabled(enable);
}

void mfpPDFSettingDlogDelegate::ok()
{
    // In a run that only shows the settings OK is disabled, and a direct call of ok() must not
    // change the stored values either.
    if (!mOK->isEnabled())
        return;
    mSearchablePDF = mCreateSearchablePDF_CB->isChecked();
    mPDFRegCode = OcrLanguageList::regionCodeAtPosition(mLanguagePop->currentIndex(), mPDFRegCode);
    // checkedId() is -1 when no row is checked; the preset type is then kept.
    mCompressType = mCompressMatrix->checkedId() < 0 ? mCompressType : mCompressMatrix->checkedId();
    mRotate = mRotateCB->isChecked();
    mTiltCorrect = mTiltCorrectCB->isChecked();
    mSetEnableDialog(true);
    done(1);
}

void mfpPDFSettingDlogDelegate::cancel()
{
    // A run without detailEnable leaves the controls disabled. They are switched on here for the
    // next run, where mSetNewOption and mStartDlog set the finer states again.
    mSetEnableDialog(true);
    done(0);
}

mfpPDFSettingDlogDelegate*& mfpPDFSettingDlogDelegate::registered()
{
    static mfpPDFSettingDlogDelegate* slot = nullptr;
    return slot;
}
