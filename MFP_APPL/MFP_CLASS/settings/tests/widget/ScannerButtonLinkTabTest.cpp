// The preferences dialog's scanner-button tab on the virtual printers with
// seven buttons (the A4 model) and four (the network model): what its
// pop-ups offer and show for stored links, which choices it refuses, the
// default links, what OK stores and Cancel leaves, and links moved in the
// main window stored at once. Pictures: build/test-output/links-7.png,
// links-4.png.

#include "mfpApplPrefLinkTab.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"
#include "MFPSFSLinkButton.h"

#include "ModelDescription.h"
#include "NotificationCenter.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// open() compares against the first of these names to choose the model database, so a printer
// under any other name would get the four-button one.
const QString kSevenButtonPrinter = QStringLiteral("Tessaro Virtual MFP A4");
const QString kFourButtonPrinter = QStringLiteral("Tessaro Network MFP (Office)");

// Plays the core for the tab. Reads are answered from `links`, and what the tab asks to store is
// merged back into the same map, so a test can compare the whole record afterwards. `stored`,
// `relinked` and `writes` keep the requests themselves, which lets a test tell "nothing was asked"
// from "the same values were stored again".
class LinkRecordingCore final : public CoreAccess {
public:
    std::optional<QVariantMap> mGetLinkButtonInfoByPrinterName(const QString& printerName) override
    {
        // A printer without an entry gives no value at all, which is different from an entry whose
        // record is empty.
        if (!links.contains(printerName))
            return std::nullopt;
        return links.value(printerName);
    }
    void mSetLinkButtonInfoInfo(const QVariantMap& values, const QString& printerName)
    {
        stored.append(values);
        // The values are merged key by key because a request may carry part of a record:
        // {linkButtonMail: 5} over the links 2, 4, 0, 7 leaves 2, 5, 0, 7. For a printer not yet
        // known, operator[] starts an empty record.
        QVariantMap& record = links[printerName];
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record.insert(it.key(), it.value());
    }
    void mSetLinkButtonSlots(const std::array<std::int32_t, 4>& values) { relinked.append(values); }
    void mWritePreferences() { ++writes; }
    QMap<QString, QVariantMap> links;
    QList<QVariantMap> stored;
    QList<std::array<std::int32_t, 4>> relinked;
    int writes = 0;
};

// The arguments run copy, mail, photo, PDF, the same order as the four values of the array passed
// to mSetLinkButtonSlots, so both can be compared with the same numbers.
QVariantMap linkRecord(std::int32_t copy, std::int32_t mail, std::int32_t photo, std::int32_t pdf)
{
    return {{QStringLiteral("linkButtonCopy"), copy}, {QStringLiteral("linkButtonMail"), mail},
            {QStringLiteral("linkButtonPhoto"), photo}, {QStringLiteral("linkButtonPdf"), pdf}};
}

class ScannerButtonLinkTab : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        alerts = &ScriptedAlerts::install();
        // The model asks this function for its devices, so the list is the same on every machine
        // and needs no scanner attached.
        model = std::make_unique<ModelDescription>([] {
            return QList<SaneDeviceDescription> {SaneDeviceDescription {QStringLiteral("tessaro:mfp-a4")},
                                                 SaneDeviceDescription {QStringLiteral("tessaro:net-office")}};
        });
        // A failure here ends SetUp at once and the test body is skipped, but TearDown still runs.
        // It therefore has to cope with a dialog that was never made.
        ASSERT_EQ(model->setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
        CoreAccess::setCurrent(&core);
        // What the tab asks the core to store goes to the recording core,
        // as the application connects it to its own.
        mfpApplPrefLinkTab::setWiring([this](mfpApplPrefLinkTab& tab) {
            // The tab is also the context object, so the connection ends with the tab. The lambdas
            // hold a pointer to this fixture, which is why the dialog owning the tab must go
            // before the fixture does.
            QObject::connect(&tab, &mfpApplPrefLinkTab::storeLinksRequested, &tab,
                [this](const QVariantMap& values, const QString& printerName) {
                    core.mSetLinkButtonInfoInfo(values, printerName);
                });
            QObject::connect(&tab, &mfpApplPrefLinkTab::linkButtonSlotsRequested, &tab,
                [this](const mfpApplPrefLinkTab::Links& values) { core.mSetLinkButtonSlots(values); });
            QObject::connect(&tab, &mfpApplPrefLinkTab::writePreferencesRequested, &tab,
                [this] { core.mWritePreferences(); });
        });
        dialog = std::make_unique<QDialog>();
        tabs = new QTabWidget(dialog.get());
        // This page takes index 0, so the scanner-button tab is expected at index 1, and a count
        // of 1 means that it is absent.
        tabs->addTab(new QWidget, QStringLiteral("General"));
        (new QVBoxLayout(dialog.get()))->addWidget(tabs);
    }
    void TearDown() override
    {
        // The order matters: the dialog takes the connected tab with it while the core still
        // exists, and the wiring is cleared so that no later tab is connected to a dead fixture.
        // The global pointer to the model is emptied before the model is freed.
        dialog.reset();
        mfpApplPrefLinkTab::setWiring({});
        CoreAccess::setCurrent(nullptr);
        gMFPGlobal.modelDescription = nullptr;
        gMFPGlobal.printerName.clear();
        model.reset();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // Makes `printer` current with stored links and opens the tab for it.
    mfpApplPrefLinkTab* open(const QString& printer, const QVariantMap& stored)
    {
        Str255 name;
        name.assign(printer);
        Str255 database;
        database.assign(printer == kSevenButtonPrinter ? QStringLiteral("TessaroMFPA4")
                                                       : QStringLiteral("TessaroNetMFP"));
        EXPECT_EQ(model->setDatabaseByPrinterName(name, database), kNoErr);
        gMFPGlobal.modelDescription = model.get();
        gMFPGlobal.printerName = printer;
        // Replaces the printer's whole record, and does so before syncTab, which fills the tab for
        // the printer that is current by then.
        core.links[printer] = stored;
        return mfpApplPrefLinkTab::syncTab(tabs);
    }
    static QStringList items(const QComboBox* pop)
    {
        QStringList texts;
        for (int i = 0; i < pop->count(); ++i)
            texts.append(pop->itemText(i));
        return texts;
    }
    // Does what a user's choice does in two steps. setCurrentIndex does not emit QComboBox's
    // activated signal, so the handler is called by hand. By then the pop-up already shows the new
    // item, and a refusal has to put the old one back.
    static void choose(mfpApplPrefLinkTab* tab, mfpApplPrefLinkTab::Slot slot, int item)
    {
        tab->widgets().pops[slot]->setCurrentIndex(item);
        tab->mAct_SFSPop(slot);
    }
    LinkRecordingCore core;
    ScriptedAlerts* alerts = nullptr;
    std::unique_ptr<ModelDescription> model;
    std::unique_ptr<QDialog> dialog;
    QTabWidget* tabs = nullptr;
};

TEST_F(ScannerButtonLinkTab, OffersTheFunctionsOfTheButtonLayout)
{
    struct Row {
        const char* name;
        QString printer;
        int items;
        // Stands for two things that go together: whether the pop-ups offer the PDF function, and
        // whether the PDF slot has a visible pop-up of its own. That one extra function makes the
        // difference between 8 and 9 items.
        bool pdfShown;
        const char* picture;
    };
    const Row rows[] = {
        {"seven buttons", kSevenButtonPrinter, 8, false, "links-7.png"},
        {"four buttons", kFourButtonPrinter, 9, true, "links-4.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mfpApplPrefLinkTab* tab = open(row.printer, linkRecord(2, 4, 6, 7));
        ASSERT_NE(tab, nullptr);
        // Still two in the second round, which shows that opening for another printer refills the
        // tab already there and does not add a second one.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Scanner Button Settings"));
        for (QComboBox* pop : tab->widgets().pops) {
            EXPECT_EQ(pop->count(), row.items);
            EXPECT_EQ(pop->itemText(pop->count() - 1), QStringLiteral("No function"));
        }
        EXPECT_EQ(items(tab->widgets().pops[0]).contains(QStringLiteral("One-Click: PDF")), row.pdfShown);
        // The dialog has not been shown yet in this round, so isVisible() would be false for
        // everything in it. isVisibleTo() asks whether the pop-up would show along with the
        // dialog; a page that is not the current tab counts as hidden here too.
        EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Pdf]->isVisibleTo(dialog.get()), row.pdfShown);
        EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Copy]->currentText(), QStringLiteral("Copy"));
        EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Mail]->currentText(), QStringLiteral("One-Click: Mail"));
        EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Photo]->currentText(),
                  QStringLiteral("One-Click: Photo 1"));
        tabs->setCurrentIndex(1);
        dialog->resize(520, 360);
        dialog->show();
        // QPixmap::save does not create folders, so the folder has to exist first. The picture is
        // for looking at: no expectation depends on it.
        QDir().mkpath(tessaroBinaryPath("/test-output"));
        dialog->grab().save(tessaroBinaryPath("/test-output/") + QLatin1String(row.picture));
        // 0 is QDialog::Rejected, so each round closes without OK before the next printer is
        // opened.
        dialog->done(0);
    }
}

TEST_F(ScannerButtonLinkTab, StoredLinksShowAsTheirItems)
{
    // `item` is the row the Copy pop-up shows, `link` the value the tab holds behind it. They
    // differ where the layout has no PDF item: with seven buttons "No function" is item 7 but its
    // link is 8. A stored 7 also shows as item 7 there, yet stays 7 and is not turned into 8. With
    // four buttons item and link agree. Values outside 0 to 8, such as 12 and -3, become 8.
    struct Row {
        const char* name;
        QString printer;
        std::int32_t stored;
        int item;
        std::int32_t link;
    };
    const Row rows[] = {
        {"first function", kSevenButtonPrinter, 0, 0, 0},
        {"none", kSevenButtonPrinter, 8, 7, 8},
        {"PDF, not offered with seven buttons", kSevenButtonPrinter, 7, 7, 7},
        {"PDF with four buttons", kFourButtonPrinter, 7, 7, 7},
        {"none with four buttons", kFourButtonPrinter, 8, 8, 8},
        {"damaged, too large", kSevenButtonPrinter, 12, 7, 8},
        {"damaged, negative", kFourButtonPrinter, -3, 8, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog->done(0);
        // The other three slots hold 8, no function, so Copy's link has no rival in any row.
        mfpApplPrefLinkTab* tab = open(row.printer, linkRecord(row.stored, 8, 8, 8));
        EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Copy]->currentIndex(), row.item);
        EXPECT_EQ(tab->link(mfpApplPrefLinkTab::Copy), row.link);
    }
}

TEST_F(ScannerButtonLinkTab, AFunctionAnotherSlotHoldsIsRefused)
{
    // A choice is refused when another slot in use already holds that function. Mail choosing item
    // 2 while Copy holds 2 is refused, and item 5, held by nobody, is taken. "No function" may be
    // held by several slots. The PDF slot counts with four buttons but not with seven, so the same
    // stored 5 blocks Copy in one layout and leaves it free in the other.
    struct Row {
        const char* name;
        QString printer;
        QVariantMap stored;
        mfpApplPrefLinkTab::Slot slot;
        int item;
        bool refused;
    };
    const Row rows[] = {
        {"mail takes copy's function", kSevenButtonPrinter, linkRecord(2, 4, 0, 7), mfpApplPrefLinkTab::Mail, 2,
         true},
        {"a free function", kSevenButtonPrinter, linkRecord(2, 4, 0, 7), mfpApplPrefLinkTab::Mail, 5, false},
        {"none twice", kSevenButtonPrinter, linkRecord(8, 4, 0, 7), mfpApplPrefLinkTab::Mail, 7, false},
        {"PDF's function, four buttons", kFourButtonPrinter, linkRecord(2, 4, 0, 5), mfpApplPrefLinkTab::Copy, 5,
         true},
        {"PDF's function, seven buttons", kSevenButtonPrinter, linkRecord(2, 4, 0, 5), mfpApplPrefLinkTab::Copy, 5,
         false},
        {"PDF takes photo's, four buttons", kFourButtonPrinter, linkRecord(2, 4, 0, 7), mfpApplPrefLinkTab::Pdf, 0,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog->done(0);
        mfpApplPrefLinkTab* tab = open(row.printer, row.stored);
        // Index and link are both remembered because one does not determine the other: with seven
        // buttons item 7 can stand for link 7 or 8.
        const int before = tab->widgets().pops[row.slot]->currentIndex();
        const std::int32_t link = tab->link(row.slot);
        // The alert comes up during choose(), so the answer has to be scripted beforehand.
        if (row.refused)
            alerts->expect(QStringLiteral("IDS_TESRX_MSG_3"));
        choose(tab, row.slot, row.item);
        if (row.refused) {
            EXPECT_EQ(tab->widgets().pops[row.slot]->currentIndex(), before);
            EXPECT_EQ(tab->link(row.slot), link);
        } else {
            // The item is translated before comparing, since item 7 with seven buttons means link
            // 8.
            EXPECT_EQ(tab->link(row.slot), tab->linkValueForItem(row.item));
        }
    }
}

TEST_F(ScannerButtonLinkTab, DefaultThenOkStoresTheDefaultLinks)
{
    // Each starting link differs from its default (0, 1, 2, 3 against 2, 4, 0, 7), so a slot that
    // the default button missed would show.
    mfpApplPrefLinkTab* tab = open(kFourButtonPrinter, linkRecord(0, 1, 2, 3));
    tab->widgets().closeMain->setChecked(true);
    tab->mAct_SFSSetDefault();
    EXPECT_FALSE(tab->widgets().closeMain->isChecked());
    EXPECT_TRUE(core.stored.isEmpty()) << "nothing is stored before OK";
    const std::array<std::int32_t, 4> defaults {2, 4, 0, 7};
    // Indexes can be compared with links directly because in the four-button layout item n stands
    // for link n.
    for (int slot = 0; slot < mfpApplPrefLinkTab::kSlots; ++slot)
        EXPECT_EQ(tab->widgets().pops[std::size_t(slot)]->currentIndex(), defaults[std::size_t(slot)]);
    dialog->done(QDialog::Accepted);
    ASSERT_EQ(core.relinked.size(), 1);
    EXPECT_EQ(core.relinked.front(), defaults);
    EXPECT_EQ(core.links.value(kFourButtonPrinter), linkRecord(2, 4, 0, 7));
    EXPECT_EQ(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("CloseMainWithEzButton")).toInt(), 0);
    // At least one write is required; the exact number is left open.
    EXPECT_GE(core.writes, 1);
}

// The PDF slot is not on show with seven buttons, but its stored link must survive OK. Only Photo
// is changed, from 0 to 6, so 2, 4, 0, 5 has to come back as 2, 4, 6, 5, both in the record and in
// the slots sent to the core.
TEST_F(ScannerButtonLinkTab, OkWithSevenButtonsKeepsTheStoredPdfLink)
{
    mfpApplPrefLinkTab* tab = open(kSevenButtonPrinter, linkRecord(2, 4, 0, 5));
    choose(tab, mfpApplPrefLinkTab::Photo, 6);
    tab->widgets().closeMain->setChecked(true);
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(core.links.value(kSevenButtonPrinter), linkRecord(2, 4, 6, 5));
    ASSERT_EQ(core.relinked.size(), 1);
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(core.relinked.front(), (std::array<std::int32_t, 4> {2, 4, 6, 5}));
    EXPECT_EQ(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("CloseMainWithEzButton")).toInt(), 1);
}

TEST_F(ScannerButtonLinkTab, CancelStoresNothingAndTheNextOpeningShowsTheStoredLinks)
{
    mfpApplPrefLinkTab* tab = open(kSevenButtonPrinter, linkRecord(2, 4, 0, 7));
    choose(tab, mfpApplPrefLinkTab::Copy, 3);
    tab->widgets().closeMain->setChecked(true);
    dialog->done(QDialog::Rejected);
    EXPECT_TRUE(core.stored.isEmpty());
    EXPECT_TRUE(core.relinked.isEmpty());
    EXPECT_EQ(core.writes, 0);
    // An invalid value means the key was never written, which is stricter than finding a 0 there.
    EXPECT_FALSE(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("CloseMainWithEzButton")).isValid());
    // The record is the one in place before the cancelled edit, so Copy has to be back at item 2
    // and not at the abandoned 3, and the box must have lost its tick.
    tab = open(kSevenButtonPrinter, linkRecord(2, 4, 0, 7));
    EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Copy]->currentIndex(), 2);
    EXPECT_FALSE(tab->widgets().closeMain->isChecked());
}

TEST_F(ScannerButtonLinkTab, TheTabIsThereOnlyForPrintersWithScannerButtons)
{
    mfpApplPrefLinkTab* tab = open(kFourButtonPrinter, linkRecord(2, 4, 0, 7));
    ASSERT_EQ(tabs->indexOf(tab), 1);
    gMFPGlobal.modelDescription = nullptr;
    // syncTab takes the page out of the tab widget but still returns the same object, so the tab
    // outlives its removal and can be put back for a later printer.
    EXPECT_EQ(mfpApplPrefLinkTab::syncTab(tabs), tab);
    EXPECT_EQ(tabs->indexOf(tab), -1);
    EXPECT_EQ(tabs->count(), 1);
    // OK without the tab stores no links.
    dialog->done(QDialog::Accepted);
    EXPECT_TRUE(core.stored.isEmpty());
    // A printer change back to one with buttons fills it for that printer.
    tab = open(kSevenButtonPrinter, linkRecord(8, 4, 0, 7));
    EXPECT_EQ(tabs->indexOf(tab), 1);
    // The count shows that the pop-ups were refilled: the tab last held the four-button layout,
    // with its 9 items.
    EXPECT_EQ(tab->widgets().pops[mfpApplPrefLinkTab::Copy]->count(), 8);
    EXPECT_EQ(tab->link(mfpApplPrefLinkTab::Copy), 8);
}

// Covers a change made outside the dialog. The dialog is closed with Cancel first, so the store
// cannot come from OK; it has to come from the tab hearing the link announcement.
TEST_F(ScannerButtonLinkTab, ALinkMovedInTheMainWindowIsStoredAtOnce)
{
    open(kSevenButtonPrinter, linkRecord(2, 4, 0, 7));
    // Two slots for the same button are needed: the slot that is set stays silent, and its twin,
    // on following it, makes the announcement.
    MFPSFSLinkButton mainSlot(6);
    MFPSFSLinkButton launcherSlot(6);
    dialog->done(QDialog::Rejected);
    // The mail task moves to button 6: its twin tells the tab.
    mainSlot.setPushButtonEvent(2);
    ASSERT_FALSE(core.stored.isEmpty());
    // Only the moved task is sent: task 2 is mail, and button 6 is stored as link 5. The core
    // merges it, so the other three links stay as they were.
    EXPECT_EQ(core.stored.back(), (QVariantMap {{QStringLiteral("linkButtonMail"), 5}}));
    EXPECT_EQ(core.links.value(kSevenButtonPrinter), linkRecord(2, 5, 0, 7));
    EXPECT_GE(core.writes, 1);
    // Emptying a slot links no task: nothing is stored.
    const qsizetype before = core.stored.size();
    mainSlot.setPushButtonEvent(0);
    EXPECT_EQ(core.stored.size(), before);
}

} // namespace
