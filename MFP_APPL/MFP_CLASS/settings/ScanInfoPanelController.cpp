/*
 * Shows the settings of a scan in a small floating panel of title and value rows. The operation
 * and custom rectangle are only stored by their setters, so they must be set before setInfo, which
 * reads them, fills the rows, hides the empty ones and sizes the panel. open() comes last, because
 * it places the panel by that size and by the number of rows shown.
 */
#include "ScanInfoPanelController.h"

#include "mfpScanUtil.h"

#include "LocalizedString.h"
#include "SharedSlot.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

namespace {

constinit SharedSlot<ScanInfoPanelController> scanInfoSlot;

QString scanInfoText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

// The position is the row number, shared with oTitles and oValues, so a change of order here must
// be matched in Row.
constexpr const char* kRowTitles[] = {"IDS_PDFINFORMATION_MSG_1", "IDS_ONECLICK_MSG_18", "IDS_ONECLICK_MSG_19",
                                      "IDS_KEEP1_MSG_7", "IDS_KEEP1_MSG_8", "IDS_KEEP1_MSG_6"};
constexpr int kWidth = 360;
constexpr int kRowStep = 25;
constexpr int kValueWidth = 220;

} // namespace

ScanInfoPanelController& ScanInfoPanelController::getCurrentObject()
{
    return scanInfoSlot.get();
}

ScanInfoPanelController* ScanInfoPanelController::existing()
{
    return scanInfoSlot.peek();
}

void ScanInfoPanelController::releaseShared()
{
    scanInfoSlot.reset();
}

// The labels are children of the panel and are deleted with it. They get no geometry here; setInfo
// places them.
ScanInfoPanelController::ScanInfoPanelController()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ScanInfoPanelController"));
    setWindowTitle(scanInfoText("IDS_SUB_MSG_11"));
    for (int row = 0; row < kRows; ++row) {
        oTitles[std::size_t(row)] = new QLabel(scanInfoText(kRowTitles[row]), this);
        oTitles[std::size_t(row)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        oValues[std::size_t(row)] = new QLabel(this);
    }
}

void ScanInfoPanelController::setOparationForTitle(std::int32_t operation)
{
    mOperation = operation;
}

// Used only for size code 24; other sizes ignore it.
void ScanInfoPanelController::setCustomRect(const std::optional<Rect>& rect, std::int32_t unit)
{
    mCustomRect = rect;
    mCustomUnit = unit;
}

// isHidden tells whether the label itself was hidden. isVisible would be false for every row while
// the panel is closed, and setInfo counts the rows before open() is called.
bool ScanInfoPanelController::rowShown(Row row) const
{
    return !oValues[std::size_t(row)]->isHidden();
}

QString ScanInfoPanelController::rowText(Row row) const
{
    return oValues[std::size_t(row)]->text();
}

// A long value is cut in the middle to 220 pixels, which keeps its start and its end, and the tool
// tip holds it in full. An empty value hides title and value together. rowText returns the
// shortened text.
void ScanInfoPanelController::setRow(Row row, const QString& value)
{
    QLabel* label = oValues[std::size_t(row)];
    label->setText(QFontMetrics(label->font()).elidedText(value, Qt::ElideMiddle, kValueWidth));
    label->setToolTip(value);
    label->setHidden(value.isEmpty());
    oTitles[std::size_t(row)]->setHidden(value.isEmpty());
}

void ScanInfoPanelController::setInfo(std::int64_t color, std::int64_t resolution, std::int64_t size,
                                      std::int32_t saveType, const QString& name, const QString& folder)
{
    switch (mOperation) {
    case 1:
        setWindowTitle(scanInfoText("IDS_ONECLICK_DLG_MSG_1"));
        break;
    case 10:
        setWindowTitle(scanInfoText("IDS_ONECLICK_DLG_MSG_2"));
        break;
    case 11:
        setWindowTitle(scanInfoText("IDS_ONECLICK_DLG_MSG_3"));
        break;
    default:
        setWindowTitle(scanInfoText("IDS_SUB_MSG_11"));
        break;
    }
    constexpr const char* colours[] = {"IDS_ONECLICK_DLG_MSG_22", "IDS_ONECLICK_DLG_MSG_23", "IDS_ONECLICK_DLG_MSG_24"};
    // The range check guards the array; a colour outside 0 to 2 gives an empty text and so hides
    // the row.
    setRow(Colour, color >= 0 && color <= 2 ? scanInfoText(colours[color]) : QString());
    setRow(Resolution, resolution > 0 ? LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(resolution) : QString());
    QString sizeTitle;
    // A custom size without a stored rectangle leaves the title empty, which hides the row.
    if (size == 24)
        sizeTitle = mCustomRect ? mfp_Util_MakeCustomScanSizeTitle(*mCustomRect, mCustomUnit) : QString();
    else
        sizeTitle = mfp_Util_MakeScanSizeTitle(size, Rect {}, 0);
    setRow(Size, sizeTitle);
    constexpr const char* types[] = {"IDS_KEEP1_MSG_11", "IDS_KEEP1_MSG_12", "IDS_KEEP1_MSG_110"};
    setRow(Type, saveType >= 0 && saveType <= 2 ? scanInfoText(types[saveType]) : QString());
    setRow(Name, name);
    // Only the last part of the path is shown: "/Users/Shared/Scans" becomes "Scans".
    setRow(Folder, folder.isEmpty() ? QString() : QFileInfo(folder).fileName());

    // Counted afresh on each call, once all rows have their text, because open() relies on it.
    mShown = 0;
    for (int row = 0; row < kRows; ++row)
        mShown += rowShown(Row(row)) ? 1 : 0;
    // The rows shown are placed from the top in their order.
    const int height = contentHeight();
    // y is measured from the bottom edge and turned into a top edge below. The first row lands at
    // 17, since height - (height - 37) - 20 = 17, and the next ones at 42 and 67. y moves only for
    // a shown row, so hidden rows leave no gap.
    int y = height - 37;
    for (int row = 0; row < kRows; ++row) {
        if (!rowShown(Row(row)))
            continue;
        const int top = height - y - 20;
        // Titles span 8 to 128 and values 134 to 354 of the 360 pixels, so the columns do not
        // overlap.
        oTitles[std::size_t(row)]->setGeometry(8, top, kWidth - kValueWidth - 20, 20);
        oValues[std::size_t(row)]->setGeometry(kWidth - kValueWidth - 6, top, kValueWidth, 20);
        y -= kRowStep;
    }
    setFixedSize(kWidth, height);
}

// Centres the panel in the screen area free of menu bar and dock, then lowers it by 185 pixels
// with all rows shown, else by 143. In a 1440 by 900 area at the origin, a full panel 200 high
// goes to x 719 - 180 = 539 and y 449 - 100 + 185 = 534. Without a screen it is shown where it is.
void ScanInfoPanelController::open()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int lower = mShown == kRows ? 185 : 143;
        move(area.center() - QPoint(width() / 2, height() / 2) + QPoint(0, lower));
    }
    show();
}
