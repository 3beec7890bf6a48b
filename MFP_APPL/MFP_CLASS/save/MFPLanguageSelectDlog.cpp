/*
 * Asks for the OCR language and whether to combine. mStartDlog loads the controls from the
 * caller's values and runs the sheet; ok copies the choices into the members and ends with 1,
 * cancel ends with 0. After cancel the region code is the one passed in, while the combine flag
 * still holds its value from before the opening.
 */
#include "MFPLanguageSelectDlog.h"

#include "SaveSheet_p.h"

#include "DialogButtonRow.h"

#include "MFPGlobalRecord.h"
#include "OcrLanguageList.h"
#include "mfpAlert.h"

#include "LocalizedString.h"
#include "SharedSlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constinit SharedSlot<MFPLanguageSelectDlog> sharedMFPLanguageSelectDlogSlot;
// The page count the combine notice names.
constexpr int kCombineNoticePages = 10;
} // namespace

MFPLanguageSelectDlog& MFPLanguageSelectDlog::shared()
{
    return sharedMFPLanguageSelectDlogSlot.get();
}

void MFPLanguageSelectDlog::setSharedForTest(std::unique_ptr<MFPLanguageSelectDlog> dialog)
{
    sharedMFPLanguageSelectDlogSlot.set(std::move(dialog));
}

MFPLanguageSelectDlog::MFPLanguageSelectDlog()
{
    setObjectName(QStringLiteral("MFPLanguageSelectDlog"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_PREFERNCE_MSG_23")));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    oLanguageTitle = new QLabel(LocalizedString(QStringLiteral("IDS_PREFERNCE_MSG_26")), this);
    oLanguagePopup = new QComboBox(this);
    row->addWidget(oLanguageTitle);
    row->addWidget(oLanguagePopup, 1);
    layout->addLayout(row);
    oCombineChk = new QCheckBox(LocalizedString(QStringLiteral("IDS_OCR2_MSG_1")), this);
    oCombineChk->setToolTip(LocalizedString(QStringLiteral("IDS_OCR2_MSG_2")));
    layout->addWidget(oCombineChk);
    addDialogButtonRow(this, layout, LocalizedString(QStringLiteral("IDS_COMMON_OK")),
                       LocalizedString(QStringLiteral("IDS_COMMON_CANCEL")),
                       [this] { ok(); }, [this] { cancel(); }, &oOkButon, &oCancelButton);
    // clicked fires for the user's clicks but not for setChecked, so preparing the box in
    // mStartDlog shows no notice.
    connect(oCombineChk, &QCheckBox::clicked, this, [this] { mCombineChk(); });
    MFPLanguageSelectDlog::registered() = this;
}

MFPLanguageSelectDlog::~MFPLanguageSelectDlog()
{
    // A dialog built later has taken over the registration, and destroying this older one must not
    // wipe it.
    if (MFPLanguageSelectDlog::registered() == this)
        MFPLanguageSelectDlog::registered() = nullptr;
}

int MFPLanguageSelectDlog::mStartDlog(QWidget* parent, std::int32_t regCode, bool isCombine)
{
    mOCRRegCode = regCode;
    oCombineChk->setChecked(isCombine);
    // The dialog is reused between openings, so without clearing the languages would be listed
    // twice.
    oLanguagePopup->clear();
    for (const QString& key : OcrLanguageList::itemKeys())
        oLanguagePopup->addItem(LocalizedString(key));
    // Works by position, so the popup must keep the order of itemKeys; ok converts the position
    // back the same way.
    oLanguagePopup->setCurrentIndex(OcrLanguageList::positionOfRegionCode(regCode));
    mParent = parent;
    return SaveSheet::run(*this, parent);
}

void MFPLanguageSelectDlog::mCombineChk()
{
    // The box already has its new state here, so the notice comes when combining is turned off,
    // and only once until ok or cancel resets the flag.
    if (oCombineChk->isChecked() || mMsgAppeared)
        return;
    const QString key = QStringLiteral("IDS_OCR2_MSG_3");
    mfp_Alert_StdOkAlert_Filled(1, key, LocalizedString(key).arg(kCombineNoticePages), this);
    mMsgAppeared = true;
}

void MFPLanguageSelectDlog::ok()
{
    // Must run before done, so that the choice is in the members when the dialog ends.
    mOCRRegCode = OcrLanguageList::regionCodeAtPosition(oLanguagePopup->currentIndex(), mOCRRegCode);
    mOCRCombineFlag = oCombineChk->isChecked();
    mMsgAppeared = false;
    done(1);
}

void MFPLanguageSelectDlog::cancel()
{
    mMsgAppeared = false;
    done(0);
}

MFPLanguageSelectDlog*& MFPLanguageSelectDlog::registered()
{
    // Returned by reference, so the constructor and destructor can assign the pointer as well as
    // read it; it owns nothing.
    static MFPLanguageSelectDlog* slot = nullptr;
    return slot;
}
