/*
 * Lets the user enter a custom width and height, checks them against limits and keeps the accepted
 * area in tenths of a millimetre. mStartDlogR loads the limits and fills the fields before it runs
 * the sheet. Typing passes through controlTextDidChange; OK and a unit change both go through
 * mResolvDialogValue, which hands back millimetres, or corrects the failing field and stops the
 * action. mScanTaniPopValue decides how the fields are read and written, so it must be set before
 * either. The sizes kept in mLastSizeMM and mLastSizeInch stop precision being lost as the unit
 * changes.
 */
#include "mfpScanSizeDlogDelegate.h"

#include "MFPGlobalRecord.h"
#include "ScanSheetButtons_p.h"
#include "ScanSheet_p.h"
#include "SharedSlot.h"
#include "mfpAlert.h"
#include "mfpScanDlogDelegate.h"
#include "mfpScanUtil.h"

#include "AlertService.h"
#include "CPlatenry.h"
#include "LocalizedString.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<mfpScanSizeDlogDelegate> sharedMfpScanSizeDlogDelegateSlot;

constexpr std::int32_t kMillimetres = 0;
constexpr std::int32_t kInches = 1;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kMaxTextLength = 5;
// Decimal values such as 215.9 have no exact binary form, and the limits are
// kept as floats: a value typed at the field's precision is compared with
// this allowance (in tenths), and cut with a smaller one so that it keeps its
// last digit.
constexpr double kLimitTolerance = 1e-4;
constexpr double kCutTolerance = 1e-6;

// The addend that keeps the cut decimals of a shown value.
double shownAddend(std::int32_t unit)
{
    return unit == kInches ? 0.001 : 0.01;
}

// Limits are held in tenths of their unit: 2159 in millimetres gives "215.9", and 85 in inches
// gives "8.50".
QString limitText(std::int32_t unit, float limit)
{
    return QString::number(limit / 10.0 + 0.001, 'f', unit == kInches ? 2 : 1);
}

// The cast drops decimals, so a product that lands on 2158.9999999 would lose a tenth without the
// allowance; with it the result is 2159. The result must fit 16 bits, which ends at 3276.7 mm.
std::int16_t cutToTenths(double millimetres)
{
    return static_cast<std::int16_t>(millimetres * 10 + kCutTolerance);
}

} // namespace

mfpScanSizeDlogDelegate& mfpScanSizeDlogDelegate::shared()
{
    if (!sharedMfpScanSizeDlogDelegateSlot.peek())
        mfpScanSizeDlogDelegate::registered() = &sharedMfpScanSizeDlogDelegateSlot.get();
    return sharedMfpScanSizeDlogDelegateSlot.get();
}

void mfpScanSizeDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanSizeDlogDelegate> sheet)
{
    // The right side runs first, so if the replaced sheet's destructor clears registered(), the
    // new pointer is still stored afterwards.
    mfpScanSizeDlogDelegate::registered() = sharedMfpScanSizeDlogDelegateSlot.set(std::move(sheet));
}

void mfpScanSizeDlogDelegate::releaseShared()
{
    sharedMfpScanSizeDlogDelegateSlot.reset();
}

mfpScanSizeDlogDelegate::mfpScanSizeDlogDelegate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mfpScanSizeDlogDelegate"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_1")));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    mWidthTE_Title = new QLabel(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_2")), this);
    mHeightTE_Title = new QLabel(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_3")), this);
    mTaniPop_Title = new QLabel(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_4")), this);
    mWidthTE = new QLineEdit(this);
    mHeightTE = new QLineEdit(this);
    mWidthMiniMax = new QLabel(this);
    mHeightMiniMax = new QLabel(this);
    mTaniPop = new QComboBox(this);
    mTaniPop->addItem(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_5")));
    mTaniPop->addItem(LocalizedString(QStringLiteral("IDS_SIZE1_MSG_6")));
    grid->addWidget(mWidthTE_Title, 0, 0);
    grid->addWidget(mWidthTE, 0, 1);
    grid->addWidget(mWidthMiniMax, 0, 2);
    grid->addWidget(mHeightTE_Title, 1, 0);
    grid->addWidget(mHeightTE, 1, 1);
    grid->addWidget(mHeightMiniMax, 1, 2);
    grid->addWidget(mTaniPop_Title, 2, 0);
    grid->addWidget(mTaniPop, 2, 1);
    layout->addLayout(grid);
    addOkCancelRow(
        this, layout, QStringLiteral("IDS_SIZE1_MSG_7"), QStringLiteral("IDS_SIZE1_MSG_8"), [this] { ok(); },
        [this] { cancel(); }, &mOK, &mCancel);

    // This is only the unit before the first run; mStartDlogR replaces it with the caller's.
    mScanTaniPopValue = QLocale().measurementSystem() == QLocale::MetricSystem ? kMillimetres : kInches;
    mTaniPop->setCurrentIndex(mScanTaniPopValue);
    // textEdited reports typing but not setText, so the filter can restore a field without calling
    // itself.
    for (QLineEdit* field : { mWidthTE, mHeightTE })
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    // activated reports the user's choice but not setCurrentIndex, so mAct_TanniPop can put the
    // pop-up back without starting another change.
    connect(mTaniPop, &QComboBox::activated, this, [this](int item) { mAct_TanniPop(item); });
}

mfpScanSizeDlogDelegate::~mfpScanSizeDlogDelegate()
{
    // A sheet that was never registered, or was already replaced, must not clear another sheet's
    // entry.
    if (mfpScanSizeDlogDelegate::registered() == this)
        mfpScanSizeDlogDelegate::registered() = nullptr;
}

int mfpScanSizeDlogDelegate::mStartDlogR(
    QWidget* parent, std::int32_t unitBase, const Rect* initRect, float, float, float, float)
{
    if (CPlatenry* scanner = gMFPGlobal.scanner) {
        scanner->GetCustomMaxMinimum(gMFPGlobal.adfMode, &mMiniWidthMM, &mMiniHeightMM, &mMaxWidthMM, &mMaxHeightMM);
        // Tenths of a millimetre become tenths of an inch: 2159 / 25.4 = 85, which is 8.5 inches.
        mMiniWidthInch = static_cast<float>(mMiniWidthMM / kMillimetresPerInch);
        mMiniHeightInch = static_cast<float>(mMiniHeightMM / kMillimetresPerInch);
        mMaxWidthInch = static_cast<float>(mMaxWidthMM / kMillimetresPerInch);
        mMaxHeightInch = static_cast<float>(mMaxHeightMM / kMillimetresPerInch);
    }
    // Set before the fields are filled, because mSetTextValue formats for this unit. A value other
    // than 1 counts as millimetres.
    mScanTaniPopValue = unitBase == kInches ? kInches : kMillimetres;
    // Without a given area the last result is used again, at first 2970 high by 2100 wide.
    const Rect area = initRect ? *initRect : mResultR;
    // The rectangle starts at 0, so bottom is the height and right the width. In inches, 2159
    // tenths become 850 hundredths, hence 8.50 plus the small addend.
    for (auto [field, tenths] : { std::pair { mHeightTE, area.bottom }, std::pair { mWidthTE, area.right } }) {
        if (mScanTaniPopValue == kInches)
            mSetTextValue(field, mFToI(tenths / 10.0 / kMillimetresPerInch * 100) / 100.0 + 0.001);
        else
            mSetTextValue(field, tenths / 10.0 + 0.01);
    }
    mResultR = area;
    mSetTextBoxToolTip();
    mTaniPop->setCurrentIndex(mScanTaniPopValue);

    mChangeKeyScriptToUS();
    setResult(0);
    const int code = runScanSheet(*this, parent);
    mPlaceBackKeyScript();
    return code;
}

void mfpScanSizeDlogDelegate::mGetScanSize(Rect* rect) const
{
    if (rect)
        *rect = mResultR;
}

void mfpScanSizeDlogDelegate::ok()
{
    double height = 0;
    double width = 0;
    // checkField has already shown the alert and put a limit into the failing field; the sheet
    // stays open.
    if (!mResolvDialogValue(mScanTaniPopValue, &height, &width))
        return;
    mResultR = Rect { 0, 0, cutToTenths(height), cutToTenths(width) };
    // This needs the new area in mResultR. When the user declines, the sheet stays open for
    // another size.
    if (mParentDelegate && !mParentDelegate->mCheckScanImageSizeForCorrection(mResultR))
        return;
    done(1);
}

void mfpScanSizeDlogDelegate::cancel()
{
    done(0);
}

void mfpScanSizeDlogDelegate::mAct_TanniPop(int item)
{
    // The pop-up already shows the clicked item, so each refusal has to set it back to the unit in
    // force.
    if (item == mScanTaniPopValue || (item != kMillimetres && item != kInches)) {
        mTaniPop->setCurrentIndex(mScanTaniPopValue);
        return;
    }
    double height = 0;
    double width = 0;
    // The fields are still in the old unit here, so they are read with it before the unit changes.
    if (!mResolvDialogValue(mScanTaniPopValue, &height, &width)) {
        mTaniPop->setCurrentIndex(mScanTaniPopValue);
        return;
    }
    mScanTaniPopValue = item;
    mTaniPop->setCurrentIndex(item);
    if (item == kInches) {
        // The exact millimetres stay while the fields show them at their precision.
        if (mFToI(mLastSizeMM.first * 10) != mFToI(width * 10))
            mLastSizeMM.first = width;
        if (mFToI(mLastSizeMM.second * 10) != mFToI(height * 10))
            mLastSizeMM.second = height;
        mLastSizeInch = { mLastSizeMM.first / kMillimetresPerInch, mLastSizeMM.second / kMillimetresPerInch };
        mSetTextValue(mWidthTE, mFToI(mLastSizeInch.first * 100) / 100.0 + 0.001);
        mSetTextValue(mHeightTE, mFToI(mLastSizeInch.second * 100) / 100.0 + 0.001);
    } else {
        // mResolvDialogValue has already converted to millimetres, so no factor is needed here.
        mSetTextValue(mWidthTE, mFToI(width * 10) / 10.0 + 0.01);
        mSetTextValue(mHeightTE, mFToI(height * 10) / 10.0 + 0.01);
    }
    mSetTextBoxToolTip();
}

void mfpScanSizeDlogDelegate::controlTextDidChange(QLineEdit* field)
{
    const QString text = field->text().toLower();
    // Empty text passes so that a field can be cleared. "215.9" just fits the five characters,
    // while "1234.5" is refused. A lone point also passes and is only found unreadable by
    // checkField.
    if (text.isEmpty() || (text.size() <= kMaxTextLength && mExe_CheckNumValue(text))) {
        lastTextOf(field) = field->text();
        return;
    }
    field->setText(lastTextOf(field));
    AlertService::shared().beep();
}

bool mfpScanSizeDlogDelegate::mResolvDialogValue(std::int32_t unit, double* resultH, double* resultW)
{
    // Both fields are checked, so two alerts can follow each other.
    const bool widthPassed = checkField(Dimension::Width, unit, resultW);
    const bool heightPassed = checkField(Dimension::Height, unit, resultH);
    return widthPassed && heightPassed;
}

// On success the value comes back in millimetres, whatever the unit. On failure *millimetres is
// left untouched and the field receives the limit.
bool mfpScanSizeDlogDelegate::checkField(Dimension dimension, std::int32_t unit, double* millimetres)
{
    QLineEdit* field = fieldOf(dimension);
    double value = 0;
    const bool readable = mGetTextValue(field->text(), &value, unit == kInches ? 2 : 1);
    const Limits limits = limitsOf(dimension, unit);
    // While the shown hundredths are unchanged, the kept exact inches replace the typed ones. 200
    // mm is 7.874 inches and shows as 7.87; read plainly, that would return as 199.898 mm, but the
    // kept value gives 200 again.
    if (readable && unit == kInches) {
        double& kept = dimension == Dimension::Width ? mLastSizeInch.first : mLastSizeInch.second;
        if (mFToI(kept * 100) == mFToI(value * 100))
            value = kept;
    }
    // The limits are in tenths, so the value is multiplied by 10: with a maximum of 2159, 215.9
    // passes and 216 fails.
    const bool inRange
        = readable && value * 10 >= limits.mini - kLimitTolerance && value * 10 <= limits.max + kLimitTolerance;
    if (inRange) {
        if (unit == kInches) {
            (dimension == Dimension::Width ? mLastSizeInch.first : mLastSizeInch.second) = value;
            (dimension == Dimension::Width ? mLastSizeMM.first : mLastSizeMM.second) = value * kMillimetresPerInch;
            *millimetres = value * kMillimetresPerInch;
        } else {
            *millimetres = value;
        }
        return true;
    }

    // Unreadable or empty text has no nearer limit and gets the minimum.
    const bool belowOrUnreadable = !readable || value * 10 < limits.mini;
    mSetTextValue(field, (belowOrUnreadable ? limits.mini : limits.max) / 10.0 + shownAddend(unit));
    const QString message = LocalizedString(QStringLiteral("IDS_ERROR8_MSG_4"))
                                .arg(limitText(unit, limits.mini), limitText(unit, limits.max));
    QWidget* platenPanel = mfpScanDlogDelegate::registered() ? mfpScanDlogDelegate::registered()->mGetDialog() : nullptr;
    mfp_Alert_StdOkAlert_NSStr(2, message, QString(), this, platenPanel);
    // When both fields fail, the height is checked last and so ends up with the focus.
    field->setFocus();
    return false;
}

bool mfpScanSizeDlogDelegate::mGetTextValue(const QString& text, double* value, int fractionDigits)
{
    if (!mExe_CheckNumValue(text))
        return false;
    QString number = text;
    const qsizetype point = number.lastIndexOf(QLatin1Char('.'));
    // Extra decimals are cut, not rounded: "8.279" with two digits keeps 1 + 1 + 2 = 4 characters,
    // "8.27".
    if (point >= 0)
        number.truncate(point + 1 + fractionDigits);
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok;
}

void mfpScanSizeDlogDelegate::mSetTextValue(QLineEdit* field, double value)
{
    field->setText(mfp_Util_FloatValue2StringForScanSize(mScanTaniPopValue, value));
    // setText does not trigger the typing filter, so the text it falls back to must be recorded
    // here.
    lastTextOf(field) = field->text();
}

// Accepts digits with at most one point, so a sign, a comma or an exponent fails and a parsed
// value cannot be negative.
bool mfpScanSizeDlogDelegate::mExe_CheckNumValue(const QString& text)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points <= 1;
}

void mfpScanSizeDlogDelegate::mSetTextBoxToolTip()
{
    const QString key
        = mScanTaniPopValue == kInches ? QStringLiteral("IDS_SIZE1_MSG_12") : QStringLiteral("IDS_SIZE1_MSG_11");
    for (const Dimension dimension : { Dimension::Width, Dimension::Height }) {
        const Limits limits = limitsOf(dimension, mScanTaniPopValue);
        QLabel* hint = dimension == Dimension::Width ? mWidthMiniMax : mHeightMiniMax;
        hint->setText(LocalizedString(key).arg(
            limitText(mScanTaniPopValue, limits.mini), limitText(mScanTaniPopValue, limits.max)));
    }
}

mfpScanSizeDlogDelegate::Limits mfpScanSizeDlogDelegate::limitsOf(Dimension dimension, std::int32_t unit) const
{
    if (unit == kInches)
        return dimension == Dimension::Width ? Limits { mMiniWidthInch, mMaxWidthInch }
                                             : Limits { mMiniHeightInch, mMaxHeightInch };
    return dimension == Dimension::Width ? Limits { mMiniWidthMM, mMaxWidthMM }
                                         : Limits { mMiniHeightMM, mMaxHeightMM };
}

// Returned by reference so that shared(), setSharedForTest and the destructor can write the
// pointer as well as read it.
mfpScanSizeDlogDelegate*& mfpScanSizeDlogDelegate::registered()
{
    static mfpScanSizeDlogDelegate* slot = nullptr;
    return slot;
}
