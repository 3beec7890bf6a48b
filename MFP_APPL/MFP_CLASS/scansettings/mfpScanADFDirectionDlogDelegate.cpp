/*
 * Asks for the feeder direction and the binding edge in one reusable dialog. The radio ids 0 and 1
 * are the values themselves: mStartDlogR checks the rows it is given and runs the dialog, and the
 * caller reads the rows back through the getters once it returns. The binding pictures depend on
 * both the feeder row and whether the binding box is enabled, so they are refreshed at each start
 * and on each click in the feeder rows. The shared slot holds the dialog, and registered() keeps a
 * plain pointer beside it that the destructor clears.
 */
#include "mfpScanADFDirectionDlogDelegate.h"

#include "MFPGlobalRecord.h"
#include "ScanSheetButtons_p.h"
#include "SharedSlot.h"

#include "DialogService.h"
#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Constant-initialised, so the slot is ready before any dynamic initialisation runs; the dialog
// itself waits for the first call of shared().
constinit SharedSlot<mfpScanADFDirectionDlogDelegate> sharedMfpScanADFDirectionDlogDelegateSlot;

void showPicture(QLabel* view, const QString& name)
{
    view->setPixmap(QPixmap::fromImage(imageNamed(name)));
    // The object name follows the picture, so a label can be asked which image it shows.
    view->setObjectName(name);
}

QButtonGroup* radioRows(QWidget* box, QVBoxLayout* layout, const QString& row0, const QString& row1)
{
    auto* group = new QButtonGroup(box);
    for (int row = 0; row < 2; ++row) {
        auto* button = new QRadioButton(LocalizedString(row == 0 ? row0 : row1), box);
        // The row number becomes the button's id, which the getters later return as the direction.
        group->addButton(button, row);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

// Row 1 uses the turned pictures and swaps the pair: the long edge takes the UL picture and the
// short edge the LR one. For row 1 with binding disabled the names are FEEDER_UL_GRAY_R.tif and
// FEEDER_LR_GRAY_R.tif. For another row the result is false and both strings stay untouched.
bool feederBindingPictures(std::int32_t feederRow, bool bindingEnabled, QString* longEdge, QString* shortEdge)
{
    // Feeder row 1 shows the turned grey pair while binding is disabled.
    if (feederRow == 0) {
        *longEdge = bindingEnabled ? QStringLiteral("FEEDER_LR.tif") : QStringLiteral("FEEDER_LR_GRAY.tif");
        *shortEdge = bindingEnabled ? QStringLiteral("FEEDER_UL.tif") : QStringLiteral("FEEDER_UL_GRAY.tif");
        return true;
    }
    if (feederRow == 1) {
        *longEdge = bindingEnabled ? QStringLiteral("FEEDER_UL_R.tif") : QStringLiteral("FEEDER_UL_GRAY_R.tif");
        *shortEdge = bindingEnabled ? QStringLiteral("FEEDER_LR_R.tif") : QStringLiteral("FEEDER_LR_GRAY_R.tif");
        return true;
    }
    return false;
}

mfpScanADFDirectionDlogDelegate& mfpScanADFDirectionDlogDelegate::shared()
{
    // The pointer is written only when the slot is still empty, so a dialog put there by
    // setSharedForTest stays in use.
    if (!sharedMfpScanADFDirectionDlogDelegateSlot.peek())
        mfpScanADFDirectionDlogDelegate::registered() = &sharedMfpScanADFDirectionDlogDelegateSlot.get();
    return sharedMfpScanADFDirectionDlogDelegateSlot.get();
}

void mfpScanADFDirectionDlogDelegate::setSharedForTest(std::unique_ptr<mfpScanADFDirectionDlogDelegate> dialog)
{
    // The right side is evaluated first, so if the old dialog dies in set(), its destructor clears
    // the pointer before the new value is stored.
    mfpScanADFDirectionDlogDelegate::registered() = sharedMfpScanADFDirectionDlogDelegateSlot.set(std::move(dialog));
}

void mfpScanADFDirectionDlogDelegate::releaseShared()
{
    sharedMfpScanADFDirectionDlogDelegateSlot.reset();
}

mfpScanADFDirectionDlogDelegate::mfpScanADFDirectionDlogDelegate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("mfpScanADFDirectionDlogDelegate"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_READ1_MSG_281")));
    auto* layout = new QVBoxLayout(this);

    // Each box shows its title once, in the title field at its top; the
    // frame itself carries none.
    mDirectionBox = new QGroupBox(this);
    auto* feederLayout = new QVBoxLayout(mDirectionBox);
    mFeederTitle = new QLabel(LocalizedString(QStringLiteral("IDS_READ1_MSG_282")), mDirectionBox);
    feederLayout->addWidget(mFeederTitle);
    mFeederRadioMatrix = radioRows(mDirectionBox, feederLayout, QStringLiteral("IDS_READ1_MSG_283"),
                                   QStringLiteral("IDS_READ1_MSG_284"));
    auto* feederPictures = new QHBoxLayout;
    mFeederUpperImageView = new QLabel(mDirectionBox);
    mFeederLeftImageView = new QLabel(mDirectionBox);
    showPicture(mFeederUpperImageView, QStringLiteral("FEEDER_UPPER.tif"));
    showPicture(mFeederLeftImageView, QStringLiteral("FEEDER_LEFT.tif"));
    feederPictures->addWidget(mFeederUpperImageView);
    feederPictures->addWidget(mFeederLeftImageView);
    feederLayout->addLayout(feederPictures);
    layout->addWidget(mDirectionBox);

    mBindBox = new QGroupBox(this);
    auto* bindLayout = new QVBoxLayout(mBindBox);
    mBindTitle = new QLabel(LocalizedString(QStringLiteral("IDS_READ1_MSG_285")), mBindBox);
    bindLayout->addWidget(mBindTitle);
    mBindRadioMatrix = radioRows(mBindBox, bindLayout, QStringLiteral("IDS_READ1_MSG_286"),
                                 QStringLiteral("IDS_READ1_MSG_287"));
    auto* bindPictures = new QHBoxLayout;
    // These two labels stay empty until mAct_FeederRadioMatrix first runs, since their pictures
    // depend on the state given at the start.
    mBindLongImageView = new QLabel(mBindBox);
    mBindShortImageView = new QLabel(mBindBox);
    bindPictures->addWidget(mBindLongImageView);
    bindPictures->addWidget(mBindShortImageView);
    bindLayout->addLayout(bindPictures);
    layout->addWidget(mBindBox);

    addOkCancelRow(this, layout, QStringLiteral("IDS_READ1_MSG_288"), QStringLiteral("IDS_READ1_MSG_289"), [this] { ok(); },
                   [this] { cancel(); }, &mOK, &mCancel);
    // Wide enough for the window manager to show the whole title.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 140);
    // idClicked comes from clicks and not from setChecked, which is why mStartDlogR refreshes the
    // pictures itself.
    connect(mFeederRadioMatrix, &QButtonGroup::idClicked, this, [this] { mAct_FeederRadioMatrix(); });
    connect(mBindRadioMatrix, &QButtonGroup::idClicked, this, [this] { mAct_BindRadioMatrix(); });
}

mfpScanADFDirectionDlogDelegate::~mfpScanADFDirectionDlogDelegate()
{
    // The comparison keeps a dialog that is no longer the registered one from clearing the pointer
    // to its successor.
    if (mfpScanADFDirectionDlogDelegate::registered() == this)
        mfpScanADFDirectionDlogDelegate::registered() = nullptr;
}

int mfpScanADFDirectionDlogDelegate::mStartDlogR(QWidget* parent, bool duplex, std::int32_t feederDirection,
                                                 std::int32_t bindDirection)
{
    // button() gives null for an id other than 0 or 1. The row left from the previous run then
    // stays checked, or none on a first run.
    if (auto* row = mFeederRadioMatrix->button(feederDirection))
        row->setChecked(true);
    if (auto* row = mBindRadioMatrix->button(bindDirection))
        row->setChecked(true);
    // Must come before the refresh below, which reads the box's enabled state to choose between
    // the normal and the grey pictures.
    mBindBox->setEnabled(duplex);
    mAct_FeederRadioMatrix();
    // The dialog outlives any one caller, so it is not given to the parent:
    // it runs modal over the application instead.
    Q_UNUSED(parent);
    return DialogService::shared().runModal(*this);
}

std::int32_t mfpScanADFDirectionDlogDelegate::mGetFeederDirection() const
{
    // -1 while no row is checked.
    return mFeederRadioMatrix->checkedId();
}

std::int32_t mfpScanADFDirectionDlogDelegate::mGetBindDirection() const
{
    // Answers with the checked row even when the binding box is disabled; bindingEnabled() tells
    // whether the user could choose it.
    return mBindRadioMatrix->checkedId();
}

bool mfpScanADFDirectionDlogDelegate::bindingEnabled() const
{
    return mBindBox->isEnabled();
}

void mfpScanADFDirectionDlogDelegate::ok()
{
    done(1);
}

void mfpScanADFDirectionDlogDelegate::cancel()
{
    // The rows are not put back, so after a cancel the getters still return what was clicked; the
    // caller has to go by the result of mStartDlogR.
    done(0);
}

void mfpScanADFDirectionDlogDelegate::mAct_FeederRadioMatrix()
{
    QString longEdge;
    QString shortEdge;
    // With no row checked the id is -1, and the pictures and stored names stay as they were.
    if (!feederBindingPictures(mFeederRadioMatrix->checkedId(), mBindBox->isEnabled(), &longEdge, &shortEdge))
        return;
    mBindLongName = longEdge;
    mBindShortName = shortEdge;
    showPicture(mBindLongImageView, longEdge);
    showPicture(mBindShortImageView, shortEdge);
}

mfpScanADFDirectionDlogDelegate*& mfpScanADFDirectionDlogDelegate::registered()
{
    // Handed out by reference so that shared(), setSharedForTest and the destructor can assign it;
    // reading it does not create a dialog.
    static mfpScanADFDirectionDlogDelegate* slot = nullptr;
    return slot;
}
