/*
 * Fills a combo box with the zooms that suit the record's current sheet type and writes the chosen
 * one back into that record. showZoom has to run first and again whenever the record or its sheet
 * type changes, because choose works on the pointer showZoom kept. The record is not owned, so it
 * must outlive its use here or be released with showZoom(nullptr). The custom percent belongs to
 * the record as a whole, while the zoom item is kept per sheet type.
 */
#include "OneClickZoomPop.h"

#include "CustomZoomController.h"
#include "OneClickSettingRules.h"

#include "LocalizedString.h"
#include "ScanPref.h"

#include <QSignalBlocker>

namespace {

constexpr const char* kPaperZooms[] = {
    "IDS_ONECLICK_DLG_MSG_45", "IDS_ONECLICK_DLG_MSG_46", "IDS_ONECLICK_DLG_MSG_47", "IDS_ONECLICK_DLG_MSG_48",
    "IDS_ONECLICK_DLG_MSG_49", "IDS_ONECLICK_DLG_MSG_50", "IDS_ONECLICK_DLG_MSG_51", "IDS_ONECLICK_DLG_MSG_52",
    "IDS_ONECLICK_DLG_MSG_53", "IDS_ONECLICK_DLG_MSG_54",
};
constexpr const char* kFilmZooms[] = {"IDS_ONECLICK_DLG_MSG_54", "IDS_ONECLICK_DLG_MSG_55"};

bool isFilmType(std::int64_t type)
{
    return type >= 2 && type <= 4;
}

QString customZoomTitle(std::int64_t percent)
{
    return LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_56")).arg(percent);
}

} // namespace

OneClickZoomPop::OneClickZoomPop(QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("zoomPop"));
    setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_92")));
    // activated comes only from the user's choice, so setCurrentIndex in showZoom cannot write to
    // the record.
    QObject::connect(this, &QComboBox::activated, this, [this](int item) { choose(item); });
}

OneClickZoomPop::~OneClickZoomPop() = default;

CustomZoomController& OneClickZoomPop::sheet()
{
    if (!mSheet)
        mSheet = std::make_unique<CustomZoomController>();
    return *mSheet;
}

void OneClickZoomPop::showZoom(ScanPref* pref)
{
    // Clearing and refilling would otherwise send currentIndexChanged for states that exist only
    // halfway through.
    const QSignalBlocker block(this);
    mPref = pref;
    clear();
    if (!pref)
        return;
    const std::int64_t type = currentSheetType(*pref);
    if (type == 8) {
        // The automatic type chooses the zoom itself.
        addItem(LocalizedString(QStringLiteral("IDS_KEEP1_MSG_23")));
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (isFilmType(type)) {
        for (const char* key : kFilmZooms)
            addItem(LocalizedString(QLatin1String(key)));
    } else {
        for (const char* key : kPaperZooms)
            addItem(LocalizedString(QLatin1String(key)));
        // Follows the ten fixed zooms, which gives it index 10; kCustomZoomItem has to match this
        // place.
        addItem(customZoomTitle(pref->copyZoomCustom));
    }
    const std::int64_t zoom = pref->typeInfo[std::size_t(type)].copyZoom;
    // A zoom outside the list only changes what is shown: a stored 4 on a film type, which has two
    // items, shows item 0 while the record keeps 4 until the user chooses.
    setCurrentIndex(zoom >= 0 && zoom < count() ? int(zoom) : 0);
}

void OneClickZoomPop::choose(int item)
{
    if (!mPref || item < 0 || item >= count())
        return;
    const std::int64_t type = currentSheetType(*mPref);
    if (type == 8)
        return;
    ScanTypeInfo& info = mPref->typeInfo[std::size_t(type)];
    if (!isFilmType(type) && item == kCustomZoomItem) {
        const int percent = sheet().startDlog(window(), mPref->copyZoomCustom);
        const QSignalBlocker block(this);
        // The combo box already shows the custom item by now, so a cancel has to set the old one
        // again.
        if (percent == 0) {
            // Cancelled: the zoom stays as it was.
            setCurrentIndex(info.copyZoom >= 0 && info.copyZoom < count() ? int(info.copyZoom) : 0);
            return;
        }
        mPref->copyZoomCustom = percent;
        setItemText(kCustomZoomItem, customZoomTitle(percent));
        setCurrentIndex(kCustomZoomItem);
    }
    info.copyZoom = item;
}
