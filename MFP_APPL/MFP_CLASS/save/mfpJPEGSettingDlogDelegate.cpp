/*
 * Shows the three quality codes in a list and converts between code and list position, both ways,
 * as 2 minus the value. mStartDlog() presets the code and blocks until ok() or cancel() ends the
 * sheet; mGetQuality() then gives the code.
 */
#include "mfpJPEGSettingDlogDelegate.h"

#include "SaveSheet_p.h"

#include "DialogButtonRow.h"

#include "MFPGlobalRecord.h"

#include "LocalizedString.h"
#include "SharedSlot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constinit SharedSlot<mfpJPEGSettingDlogDelegate> sharedMfpJPEGSettingDlogDelegateSlot;
constexpr std::int32_t kHighestQuality = 2;
} // namespace

mfpJPEGSettingDlogDelegate& mfpJPEGSettingDlogDelegate::shared()
{
    return sharedMfpJPEGSettingDlogDelegateSlot.get();
}

void mfpJPEGSettingDlogDelegate::setSharedForTest(std::unique_ptr<mfpJPEGSettingDlogDelegate> sheet)
{
    sharedMfpJPEGSettingDlogDelegateSlot.set(std::move(sheet));
}

mfpJPEGSettingDlogDelegate::mfpJPEGSettingDlogDelegate()
{
    setObjectName(QStringLiteral("mfpJPEGSettingDlogDelegate"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_JPEG1_MSG_1")));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    mQualityPop_Title = new QLabel(LocalizedString(QStringLiteral("IDS_JPEG1_MSG_2")), this);
    mQualityPop = new QComboBox(this);
    mQualityPop->setToolTip(LocalizedString(QStringLiteral("IDS_JPEG2_MSG_1")));
    // Codes 2, 1, 0 in that order.
    for (const char* key : {"IDS_JPEG1_MSG_5", "IDS_JPEG1_MSG_4", "IDS_JPEG1_MSG_3"})
        mQualityPop->addItem(LocalizedString(QString::fromLatin1(key)));
    row->addWidget(mQualityPop_Title);
    row->addWidget(mQualityPop, 1);
    layout->addLayout(row);
    addDialogButtonRow(this, layout, LocalizedString(QStringLiteral("IDS_JPEG1_MSG_6")),
                       LocalizedString(QStringLiteral("IDS_JPEG1_MSG_7")),
                       [this] { ok(); }, [this] { cancel(); }, &mOK, &mCancel);
    mfpJPEGSettingDlogDelegate::registered() = this;
}

mfpJPEGSettingDlogDelegate::~mfpJPEGSettingDlogDelegate()
{
    // A replacement registers itself when constructed, before the old sheet is destroyed, so the
    // old one must clear the slot only if it still holds itself.
    if (mfpJPEGSettingDlogDelegate::registered() == this)
        mfpJPEGSettingDlogDelegate::registered() = nullptr;
}

int mfpJPEGSettingDlogDelegate::mStartDlog(QWidget* window, std::int32_t quality)
{
    mQuality = quality;
    // Code 2 selects entry 0 and code 0 selects entry 2.
    mQualityPop->setCurrentIndex(kHighestQuality - quality);
    return SaveSheet::run(*this, window);
}

void mfpJPEGSettingDlogDelegate::ok()
{
    const int position = mQualityPop->currentIndex();
    // With nothing selected the index is -1, and the code given to mStartDlog() is kept.
    if (position >= 0 && position <= kHighestQuality)
        mQuality = kHighestQuality - position;
    done(1);
}

void mfpJPEGSettingDlogDelegate::cancel()
{
    // mQuality still holds the code given to mStartDlog(), since moving through the list does not
    // change it.
    done(0);
}

mfpJPEGSettingDlogDelegate*& mfpJPEGSettingDlogDelegate::registered()
{
    // Returned by reference, so the constructor and destructor can assign the pointer through
    // registered().
    static mfpJPEGSettingDlogDelegate* slot = nullptr;
    return slot;
}
