/*
 * Lets the user link scanner-button slots to one-click functions and keeps those links per
 * printer. syncTab creates the tab once, adds or removes it for the current model and has it
 * filled from the stored links. Choices then collect in mLinks until the dialog is accepted, when
 * reloadSfsSetting sends them out as signals. Changes from other views come in through
 * changeLinkButton and request storing at once. Pop-up items and link values are different
 * numberings on printers without the PDF function, so conversions go through linkValueForItem and
 * itemForLinkValue.
 */
#include "mfpApplPrefLinkTab.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPSFSLinkButton.h"
#include "Wiring.h"
#include "mfpAlert.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "NotificationCenter.h"
#include "PreferenceManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set through setWiring and applied at the end of the constructor. The tab stores links only by
// emitting signals, so these need a receiver for a choice to be kept.
Wiring<mfpApplPrefLinkTab> linkTabWiring;

Q_LOGGING_CATEGORY(lcLinkTab, "tessaro.settings.preferences")

QString linkTabText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

constexpr const char* kCloseMainKey = "CloseMainWithEzButton";
// This array and the two below are indexed by Slot, so their order must stay copy, mail, photo,
// PDF.
constexpr const char* kLinkKeys[] = {"linkButtonCopy", "linkButtonMail", "linkButtonPhoto", "linkButtonPdf"};
constexpr const char* kSlotTitles[] = {"IDS_PREFERNCE_MSG_10", "IDS_PREFERNCE_MSG_11", "IDS_PREFERNCE_MSG_8",
                                       "IDS_PREFERNCE_MSG_9"};
constexpr const char* kSlotTips[] = {"IDS_TESRX_MSG_57", "IDS_TESRX_MSG_59", "IDS_TESRX_MSG_58", "IDS_TESRX_MSG_60"};

// The one-click functions of a scanner-button printer in the order its
// buttons are numbered; a link value is a position in this list.
struct LinkFunction {
    // The id goes into the pop-up as item data and serves to recognise the PDF entry. It is not
    // the link value, which is the position in the list.
    std::int32_t id;
    const char* title;
};
// Stored links are positions, so reordering this list would change what existing links start. PDF
// has to stay last, at position 7: leaving it out then keeps items 0 to 6 equal to their link
// values.
constexpr LinkFunction kFunctions[] = {{45, "IDS_ONECLICK_MSG_66"}, {31, "IDS_ONECLICK_MSG_52"},
                                       {41, "IDS_ONECLICK_MSG_53"}, {44, "IDS_ONECLICK_MSG_54"},
                                       {33, "IDS_ONECLICK_MSG_56"}, {35, "IDS_ONECLICK_MSG_58"},
                                       {42, "IDS_ONECLICK_MSG_60"}, {32, "IDS_ONECLICK_MSG_55"}};
constexpr std::int32_t kPdfId = 32;
// Item index to link value on printers without the PDF function.
constexpr std::int32_t kSevenFunctionLinks[] = {0, 1, 2, 3, 4, 5, 6, 8};

// A model without scanner buttons.
constexpr std::int32_t kNoScannerButtons = 2;

} // namespace

// Starts with every slot unlinked and overwrites only those with a valid number, so one bad entry
// does not affect the others.
std::array<std::int32_t, mfpApplPrefLinkTab::kSlots> mfpApplPrefLinkTab::storedLinks(const QVariant& dictionary)
{
    std::array<std::int32_t, kSlots> links {kNoFunction, kNoFunction, kNoFunction, kNoFunction};
    if (dictionary.typeId() != QMetaType::QVariantMap)
        return links;
    const QVariantMap map = dictionary.toMap();
    for (int slot = 0; slot < kSlots; ++slot) {
        const QVariant value = map.value(QLatin1String(kLinkKeys[slot]));
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // toLongLong also converts text such as "3", so the type is checked separately. Only
        // integer types are accepted; a string or a floating-point value leaves the slot at 8.
        const bool isNumber = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
            || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
        if (isNumber && ok && number >= 0 && number <= kNoFunction)
            links[std::size_t(slot)] = std::int32_t(number);
    }
    return links;
}

// Writes the values as plain integers, a type that storedLinks accepts when it reads them back.
QVariantMap mfpApplPrefLinkTab::linksValue(const std::array<std::int32_t, kSlots>& links)
{
    QVariantMap map;
    for (int slot = 0; slot < kSlots; ++slot)
        map.insert(QLatin1String(kLinkKeys[slot]), links[std::size_t(slot)]);
    return map;
}

mfpApplPrefLinkTab* mfpApplPrefLinkTab::syncTab(QTabWidget* tabs)
{
    if (!tabs)
        return nullptr;
    // findChild searches all descendants, and a page taken out by removeTab stays inside the tab
    // widget. The tab is therefore found again whether or not it is showing, and no second one is
    // made.
    auto* tab = tabs->findChild<mfpApplPrefLinkTab*>();
    if (!tab) {
        tab = new mfpApplPrefLinkTab(tabs);
        // Until it is added as a page the tab is an ordinary child of the tab widget and would be
        // drawn on top of it, so it is hidden first.
        tab->hide();
        if (auto* dialog = qobject_cast<QDialog*>(tabs->window())) {
            // Connected only when the tab is created, so repeated syncs do not add handlers and
            // one OK stores the links once.
            QObject::connect(dialog, &QDialog::accepted, tab, [tab, tabs] {
                if (tabs->indexOf(tab) >= 0)
                    tab->reloadSfsSetting();
                else
                    PreferenceManager::sharedManager().setPrefObject(
                        tab->w.closeMain->isChecked() ? 1 : 0, QLatin1String(kCloseMainKey));
            });
            // The next opening shows the stored links again.
            QObject::connect(dialog, &QDialog::finished, tab, [tab] { tab->mFilledFor.clear(); });
        }
    }
    const bool wanted = gMFPGlobal.modelDescription && gMFPGlobal.modelDescription->isSFS() != kNoScannerButtons;
    const int index = tabs->indexOf(tab);
    if (!wanted) {
        if (index >= 0)
            tabs->removeTab(index);
        // Forgetting the printer makes the tab reload if a printer with scanner buttons is chosen
        // again.
        tab->mFilledFor.clear();
        return tab;
    }
    if (index < 0)
        tabs->addTab(tab, linkTabText("IDS_PREFERNCE_MSG_14"));
    // While a named printer stays the same, another sync does not refill the tab, which would
    // discard choices not yet stored. Switching to another printer and back does reload the stored
    // links.
    if (tab->mFilledFor.isEmpty() || tab->mFilledFor != gMFPGlobal.printerName)
        tab->mInitSFSSettingTab();
    return tab;
}

mfpApplPrefLinkTab::mfpApplPrefLinkTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScannerButtonLinkTab"));
    auto* layout = new QVBoxLayout(this);
    w.heading = new QLabel(linkTabText("IDS_PREFERNCE_MSG_6"), this);
    w.heading->setWordWrap(true);
    layout->addWidget(w.heading);
    auto* grid = new QGridLayout;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::size_t at = std::size_t(slot);
        w.titles[at] = new QLabel(linkTabText(kSlotTitles[slot]), this);
        w.pops[at] = new QComboBox(this);
        w.pops[at]->setToolTip(linkTabText(kSlotTips[slot]));
        w.pops[at]->setMinimumWidth(220);
        grid->addWidget(w.titles[at], slot, 0, Qt::AlignRight);
        grid->addWidget(w.pops[at], slot, 1);
        // The slot is captured by value because the loop variable is gone when the signal arrives.
        // activated reports only the user's choices, not indexes set in code.
        connect(w.pops[at], &QComboBox::activated, this, [this, slot] { mAct_SFSPop(Slot(slot)); });
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    w.closeMain = new QCheckBox(linkTabText("IDS_PREFERNCE_MSG_7"), this);
    w.closeMain->setToolTip(linkTabText("IDS_TESRX_MSG_61"));
    layout->addWidget(w.closeMain);
    w.setDefault = new QPushButton(linkTabText("IDS_ONECLICK_DLG_MSG_33"), this);
    connect(w.setDefault, &QPushButton::clicked, this, [this] { mAct_SFSSetDefault(); });
    layout->addWidget(w.setDefault, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Links moved in the main window reach the printer's record at once,
    // also while the dialog is closed.
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kMFPLinkButtonChanged), nullptr,
        [this](const Notification& note) { changeLinkButton(note.userInfo); });
    // Runs last so that the wiring function gets a tab whose widgets all exist.
    linkTabWiring.wire(*this);
}

void mfpApplPrefLinkTab::setWiring(std::function<void(mfpApplPrefLinkTab&)> wiring)
{
    // Tabs are made with the preferences dialog, after the start.
    linkTabWiring.set(std::move(wiring));
}

std::int32_t mfpApplPrefLinkTab::buttonNum() const
{
    // This is the value read at the last fill, and 0 before the first one. linkValueForItem
    // depends on it through fourButtons, so fill the tab before converting items.
    return mButtonNum;
}

// With four buttons, item and link value are the same, up to 8. Otherwise items 0 to 6 map to
// themselves and item 7, the no-function entry, maps to 8 because PDF's value 7 is skipped.
std::int32_t mfpApplPrefLinkTab::linkValueForItem(int index) const
{
    if (index < 0)
        return kNoFunction;
    if (fourButtons())
        return std::min<std::int32_t>(index, kNoFunction);
    return index < int(std::size(kSevenFunctionLinks)) ? kSevenFunctionLinks[index] : kNoFunction;
}

// Uses the item count of the copy pop-up for all slots, since they are filled alike. With nine
// items, value 8 is item 8. With eight items, values 7 and 8 both end at item 7, the no-function
// entry.
int mfpApplPrefLinkTab::itemForLinkValue(std::int32_t value) const
{
    const int count = w.pops[Copy]->count();
    // A value past the items (PDF on a printer that does not offer it)
    // shows as the item before, the no-function one.
    if (value < count)
        return int(value);
    return std::max(0, std::min(count - 1, int(value) - 1));
}

void mfpApplPrefLinkTab::mInitSFSSettingTab()
{
    // Read before anything else, because the choice of items and the visibility of the PDF slot
    // depend on it.
    mButtonNum = gMFPGlobal.modelDescription ? gMFPGlobal.modelDescription->isSFS() : kNoScannerButtons;
    const std::optional<QVariantMap> stored =
        CoreAccess::current().mGetLinkButtonInfoByPrinterName(gMFPGlobal.printerName);
    // A printer without a record gives an invalid QVariant, which storedLinks turns into four
    // unlinked slots.
    mLinks = storedLinks(stored ? QVariant(*stored) : QVariant());
    for (int slot = 0; slot < kSlots; ++slot) {
        QComboBox* pop = w.pops[std::size_t(slot)];
        const QSignalBlocker quiet(pop);
        pop->clear();
        for (const LinkFunction& function : kFunctions) {
            if (function.id == kPdfId && mButtonNum >= 5)
                continue;
            pop->addItem(linkTabText(function.title), function.id);
        }
        // The no-function entry comes last: item 8 when PDF is offered, item 7 when it is not.
        pop->addItem(linkTabText("IDS_PREFERNCE_MSG_12"), 0);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        QComboBox* pop = w.pops[std::size_t(slot)];
        const QSignalBlocker quiet(pop);
        pop->setCurrentIndex(itemForLinkValue(mLinks[std::size_t(slot)]));
    }
    // At 5 or more the PDF function is missing from the lists and the PDF slot is hidden as well.
    const bool pdfSlot = mButtonNum < 5;
    w.pops[Pdf]->setVisible(pdfSlot);
    w.titles[Pdf]->setVisible(pdfSlot);
    {
        const QSignalBlocker quiet(w.closeMain);
        w.closeMain->setChecked(
            PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(kCloseMainKey)).toInt() != 0);
    }
    // syncTab compares this name with the current printer to decide whether the tab needs filling
    // again.
    mFilledFor = gMFPGlobal.printerName;
    if (mFilledFor.isEmpty())
        mFilledFor = QStringLiteral(" ");
}

void mfpApplPrefLinkTab::mAct_SFSPop(Slot slot)
{
    QComboBox* pop = w.pops[std::size_t(slot)];
    const std::int32_t value = linkValueForItem(pop->currentIndex());
    // Several slots may have no function, so the search for duplicates covers real functions only.
    if (value != kNoFunction) {
        bool taken = false;
        for (int other = 0; other < kSlots; ++other) {
            // A hidden PDF slot is not compared, as the user could neither see nor change the link
            // that blocks the choice.
            if (other == slot || (other == Pdf && !fourButtons()))
                continue;
            taken = taken || mLinks[std::size_t(other)] == value;
        }
        if (taken) {
            // The two signals around the alert belong together: without the second, the main menu
            // would be left refusing clicks.
            emit mainMenuAcceptsClicksRequested(false);
            mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_TESRX_MSG_3"), {}, window(), nullptr);
            emit mainMenuAcceptsClicksRequested(true);
            const QSignalBlocker quiet(pop);
            // mLinks still holds the slot's previous value here, so the pop-up returns to it. If
            // copy has link 2 and the user picks 2 for mail, mail goes back to what it showed
            // before.
            pop->setCurrentIndex(itemForLinkValue(mLinks[std::size_t(slot)]));
            return;
        }
    }
    // Accepted choices are recorded at once so that the next check sees them, although nothing is
    // stored yet. To exchange two functions, one slot has to be set to no function first.
    mLinks[std::size_t(slot)] = value;
}

// Changes only the tab; the defaults are stored when the dialog is accepted. Without a model
// description the general default links are used.
void mfpApplPrefLinkTab::mAct_SFSSetDefault()
{
    const std::array<std::int32_t, 4> defaults = gMFPGlobal.modelDescription
        ? gMFPGlobal.modelDescription->defaultScannerButtonLinks()
        : ModelDescription::kScannerButtonLinks;
    for (int slot = 0; slot < kSlots; ++slot) {
        mLinks[std::size_t(slot)] = defaults[std::size_t(slot)];
        QComboBox* pop = w.pops[std::size_t(slot)];
        const QSignalBlocker quiet(pop);
        // A default of 8 on an eight-item pop-up is limited to item 7, the no-function entry,
        // while mLinks keeps the value 8.
        pop->setCurrentIndex(std::min(int(defaults[std::size_t(slot)]), pop->count() - 1));
    }
    w.closeMain->setChecked(false);
}

void mfpApplPrefLinkTab::reloadSfsSetting()
{
    CoreAccess& core = CoreAccess::current();
    // The name is taken once, so the PDF link read below and the store request refer to the same
    // printer.
    const QString printer = gMFPGlobal.printerName;
    if (fourButtons()) {
        for (int slot = 0; slot < kSlots; ++slot)
            mLinks[std::size_t(slot)] = std::min<std::int32_t>(w.pops[std::size_t(slot)]->currentIndex(), kNoFunction);
    } else {
        for (int slot = 0; slot < Pdf; ++slot)
            mLinks[std::size_t(slot)] = linkValueForItem(w.pops[std::size_t(slot)]->currentIndex());
        // The PDF slot has no pop-up here: its stored link stays.
        const std::optional<QVariantMap> stored = core.mGetLinkButtonInfoByPrinterName(printer);
        // linksValue writes all four keys, so the PDF link is read again to put its stored value
        // back unchanged.
        mLinks[Pdf] = storedLinks(stored ? QVariant(*stored) : QVariant())[Pdf];
    }
    // The main window's slots get their links before the redraw is requested, so that they are
    // drawn with the new ones.
    emit linkButtonSlotsRequested(mLinks);
    emit linkButtonSlotsRedrawRequested();
    emit storeLinksRequested(linksValue(mLinks), printer);
    // A failure here is only logged, and the request to write the preferences still follows. That
    // request comes last so that it covers both the links and this switch.
    if (!PreferenceManager::sharedManager().setPrefObject(w.closeMain->isChecked() ? 1 : 0,
                                                          QLatin1String(kCloseMainKey)))
        qCWarning(lcLinkTab) << "the close-main switch could not be stored";
    emit writePreferencesRequested();
}

void mfpApplPrefLinkTab::changeLinkButton(const QVariantMap& info)
{
    const std::int32_t linkType = info.value(QStringLiteral("linkType")).toInt();
    const std::int32_t buttonType = info.value(QStringLiteral("buttonType")).toInt();
    // Both numbers count from 1, and a missing key reads as 0, so incomplete messages are dropped.
    // The upper limits are 4 slots and 9 button types, the ninth being no function.
    if (linkType < 1 || linkType > kSlots || buttonType < 1 || buttonType > kNoFunction + 1)
        return;
    // For example, linkType 3 with buttonType 5 sets the photo slot to link value 4.
    const std::int32_t value = buttonType - 1;
    mLinks[std::size_t(linkType - 1)] = value;
    // Only the changed slot's key is passed on, so the request leaves the printer's other links
    // out.
    emit storeLinksRequested({{QLatin1String(kLinkKeys[linkType - 1]), value}}, gMFPGlobal.printerName);
    emit writePreferencesRequested();
}
