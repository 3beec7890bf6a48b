// The preferences dialog's General tab and its mail-program sheet against a
// real launcher on test desktop entries: what the pop-up offers, what the
// sheet's add and remove do to its copy, what OK stores and Cancel leaves.
// Pictures: build/test-output/prefs-general.png, mail-applications.png.

#include "mfpApplPrefDelegate.h"
#include "mfpSelectMailApplDlogDelegate.h"

#include "CoreAccess.h"
#include "MFPGlobalRecord.h"

#include "GeneralPref.h"
#include "LocalizedString.h"
#include "ObjectTable.h"
#include "PlatformPaths.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShownKeyWatch.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A core that records requests instead of carrying them out. Printer changes end up as strings
// such as "P3/n.plist" and high-speed values as "P1=1", so a test compares whole lists. The two
// overrides are reached through CoreAccess; the store and write methods are plain ones that the
// dialog's signals reach once connectStores has run.
class PrinterChangingCore final : public CoreAccess {
public:
    bool mChangePrinter(const Str255& printerName, const Str255& databaseName) override
    {
        // Recorded before the answer is given, so a refused change leaves an entry as well. The
        // printer test relies on this when it counts two attempts for P3.
        changes.append(printerName.toString() + QLatin1Char('/') + databaseName.toString());
        return accept;
    }
    std::optional<QVariantMap> mGetJHSTInfoByPrinterName(const QString& printerName) override
    {
        // No record at all is a different case from a record whose numItems is 0: with the first,
        // OK stores no value, with the second it stores 0.
        if (!highSpeed)
            return std::nullopt;
        QVariantMap info = *highSpeed;
        info.insert(QStringLiteral("printerName"), printerName);
        return info;
    }
    void mSetJHSTInfo(std::int32_t value, const QString& printerName)
    {
        highSpeedStored.append(printerName + QLatin1Char('=') + QString::number(value));
    }
    void mWritePreferences() { ++writes; }
    QStringList changes;
    bool accept = true;
    std::optional<QVariantMap> highSpeed;
    QStringList highSpeedStored;
    int writes = 0;
};

// What the dialog asks the core to store goes to `core`, as the
// application connects it to its own.
void connectStores(mfpApplPrefDelegate& prefs, PrinterChangingCore& core)
{
    // The dialog is sender and context at once, so the connections end with it. The core is
    // captured by reference and has to be alive whenever the dialog may emit.
    QObject::connect(&prefs, &mfpApplPrefDelegate::storeHighSpeedTransferRequested, &prefs,
        [&core](std::int32_t value, const QString& printerName) { core.mSetJHSTInfo(value, printerName); });
    QObject::connect(&prefs, &mfpApplPrefDelegate::writePreferencesRequested, &prefs,
        [&core] { core.mWritePreferences(); });
}

Str255 prefsStr255(const char* text)
{
    Str255 value;
    value.assign(QString::fromLatin1(text));
    return value;
}

// The folder is made first because saving a pixmap does not create missing directories.
QString prefsOutput(const QString& name)
{
    const QString out = tessaroBinaryPath("/test-output");
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

class PreferencesGeneralTab : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Both search paths point into the test's own folder, so mail programs installed on the
        // machine cannot enter the pop-up. Post is then the one program found, and the item counts
        // in the tests can be exact.
        setEnv("XDG_DATA_HOME", path(QStringLiteral("user")));
        setEnv("XDG_DATA_DIRS", path(QStringLiteral("system")));
        // A new manager for each test, so values held in memory by the one before do not carry
        // over.
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        post = desktopEntry(QStringLiteral("post.desktop"), "Post");
        launcher = std::make_unique<Startwick>();
        gMFPGlobal.coApplLauncher = launcher.get();
        folder = path(QStringLiteral("home/Scans"));
        QDir().mkpath(folder);
        prefs = std::make_unique<mfpApplPrefDelegate>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the launcher it may use still exists. The global launcher
        // pointer is cleared before the launcher is destroyed, so it does not point at a dead
        // object in between.
        prefs.reset();
        CoreAccess::setCurrent(nullptr);
        gMFPGlobal.printerName.clear();
        gMFPGlobal.databaseName.clear();
        gMFPGlobal.coApplLauncher = nullptr;
        launcher.reset();
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    QString desktopEntry(const QString& file, const QByteArray& name)
    {
        // The applications folder below XDG_DATA_DIRS is where desktop entries are looked up, and
        // the mailto handler line is what makes the entry a mail program. The command is the name
        // in lower case: "Post" gives "Exec=post %u".
        const QString where = path(QStringLiteral("system/applications/") + file);
        writeTestFile(where, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name.toLower()
                                 + " %u\nMimeType=x-scheme-handler/mailto;\n");
        return where;
    }
    static QByteArray preferencesBytes()
    {
        // The raw bytes are compared, so a change to any stored key shows. A file that does not
        // exist reads as empty, which is why the tests store some value before they take their
        // first copy.
        QFile file(PlatformPaths::configDir() + QStringLiteral("/Preferences.plist"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::int32_t storedMailKind()
    {
        GeneralPref pref;
        PreferenceManager::sharedManager().getPref(&pref);
        return pref.mailApplKind;
    }
    const mfpApplPrefDelegate::Widgets& w() const { return prefs->widgets(); }

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<Startwick> launcher;
    std::unique_ptr<mfpApplPrefDelegate> prefs;
    QString post;
    QString folder;
};

TEST_F(PreferencesGeneralTab, AStoredProgramThatIsGoneIsListedDisabledAndTheChoiceFallsBack)
{
    const QString gone = path(QStringLiteral("old/letters.desktop"));
    PreferenceManager::sharedManager().setPrefObject(QVariantList {gone}, QLatin1String(Startwick::kMailApplListKey));
    GeneralPref pref;
    // The record is read before one field is changed, so that the other general settings go back
    // as they were.
    PreferenceManager::sharedManager().getPref(&pref);
    // The kind is derived from the same path that went into the list. The stored choice therefore
    // points at the listed program whose file was not written.
    pref.mailApplKind = Startwick::mailKindForEntryFile(gone);
    ASSERT_TRUE(PreferenceManager::sharedManager().setPref(pref));

    ASSERT_TRUE(prefs->mInitDialog(folder));
    // Three items: the program that is gone, Post, and a last item whose kind is -1.
    ASSERT_EQ(w().mailerPop->count(), 3);
    const auto* model = qobject_cast<QStandardItemModel*>(w().mailerPop->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(0)->isEnabled()) << "the program that is gone";
    EXPECT_TRUE(model->item(1)->isEnabled());
    EXPECT_EQ(w().mailerPop->itemText(1), QStringLiteral("Post"));
    // The fallback is the last item, not the next usable program: Post at index 1 is enabled but
    // is not picked on the user's behalf.
    EXPECT_EQ(w().mailerPop->currentIndex(), 2);
    EXPECT_EQ(prefs->mailApplKind(), -1);

    prefs->mGetDialog()->show();
    // Only widgets visible to the dialog are looked at, so a row hidden on purpose cannot fail the
    // check.
    for (const QWidget* widget : prefs->mGetDialog()->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(prefs->mGetDialog()))
            EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty())
                << ShownKeyWatch::keysShownBy(*widget).join(QLatin1Char(' ')).toStdString();
    }
    prefs->mGetDialog()->grab().save(prefsOutput(QStringLiteral("prefs-general.png")));
    prefs->mGetDialog()->hide();
}

TEST_F(PreferencesGeneralTab, TheSheetEditsItsOwnCopyAndKeepsTheFirstProgram)
{
    const QString letters = desktopEntry(QStringLiteral("letters.desktop"), "Letters");
    // The second entry was written after the launcher was made, so the launcher has to look again
    // before its list holds both programs.
    launcher->updateMailApplInfo(nullptr);
    ASSERT_EQ(launcher->mailApplEntry(), 2);
    mfpSelectMailApplDlogDelegate sheet;
    sheet.mInitDialog(launcher->mailApplH(), launcher->mailApplEntry());
    EXPECT_EQ(sheet.names(), QStringList({QStringLiteral("Letters"), QStringLiteral("Post")}));

    const int beepsBefore = alerts->beeps;
    // Two refusals are counted together: first no row is selected, then row 0 is, and each adds
    // one beep while the list stays as it is.
    sheet.mAct_RemoveAppl();
    sheet.table()->selectRow(0);
    sheet.mAct_RemoveAppl();
    EXPECT_EQ(alerts->beeps, beepsBefore + 2) << "no row, and the first row, only beep";
    // Row 1 is Post, which may go. Afterwards the handle's count and the table's rows must agree
    // on the one program left.
    sheet.table()->selectRow(1);
    sheet.mAct_RemoveAppl();
    std::int64_t count = 0;
    const Handle<MailApplEntry>* list = sheet.mGetApplH(&count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sheet.table()->rowCount(), 1);

    // A bare executable without a desktop entry can be added too; it is listed by its file name.
    // The execute permission is set because a newly written file does not have it.
    const QString program = path(QStringLiteral("bin/sendpix"));
    writeTestFile(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    // The chooser's answer has to be queued before the action, since the chooser opens and returns
    // inside mAct_AddAppl.
    dialogs->expectOpenChooser({program});
    sheet.mAct_AddAppl();
    // Letters is still in row 0, so this second choice must leave two entries, Letters and
    // sendpix, and not three.
    dialogs->expectOpenChooser({letters});
    sheet.mAct_AddAppl();
    EXPECT_EQ(sheet.mGetApplH(&count)->size(), 2u) << "a program listed already is not added twice";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(sheet.names(), QStringList({QStringLiteral("Letters"), QStringLiteral("sendpix")}));
    EXPECT_EQ(launcher->mailApplEntry(), 2) << "the launcher's list is left alone";

    sheet.show();
    sheet.grab().save(prefsOutput(QStringLiteral("mail-applications.png")));
    sheet.hide();
}

TEST_F(PreferencesGeneralTab, OkStoresTheMailProgramsAndTheChoiceWhileCancelStoresNothing)
{
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("Anything"));   // a file to compare
    const QString program = path(QStringLiteral("bin/sendpix"));
    writeTestFile(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    // Adds sendpix by way of the sheet and chooses it. The callback runs while mAct_SelectMailAppl
    // has the sheet open, and the chooser opens inside the callback, so both answers are queued
    // before the call. A failed ASSERT_EQ in here leaves this lambda, not the whole test.
    const auto addProgram = [&] {
        dialogs->expectDialog(QStringLiteral("mfpSelectMailApplDlogDelegate"), [&](QDialog& dialog) {
            auto& sheet = static_cast<mfpSelectMailApplDlogDelegate&>(dialog);
            sheet.mAct_AddAppl();
            sheet.ok();
            return 1;
        });
        dialogs->expectOpenChooser({program});
        prefs->mAct_SelectMailAppl();
        ASSERT_EQ(w().mailerPop->count(), 3);
        EXPECT_EQ(w().mailerPop->itemText(1), QStringLiteral("sendpix"));
        // Setting the index from code does not emit the pop-up's activated signal, so
        // selectMailItem is called directly to do what a user's choice would.
        w().mailerPop->setCurrentIndex(1);
        prefs->selectMailItem(1);
        EXPECT_EQ(prefs->mailApplKind(), Startwick::mailKindForEntryFile(program));
    };

    const QByteArray before = preferencesBytes();
    ASSERT_TRUE(prefs->mInitDialog(folder));
    addProgram();
    prefs->cancel();
    EXPECT_EQ(preferencesBytes(), before);

    ASSERT_TRUE(prefs->mInitDialog(folder));
    // Two items again, Post and the closing one: the sendpix added before Cancel must not survive
    // in the dialog's own copy.
    EXPECT_EQ(w().mailerPop->count(), 2) << "each opening starts from what is stored";
    addProgram();
    ASSERT_TRUE(prefs->ok());
    EXPECT_EQ(storedMailKind(), Startwick::mailKindForEntryFile(program));
    EXPECT_EQ(Startwick::storedMailApplPaths(
                  PreferenceManager::sharedManager().prefObjectForKey(QLatin1String(Startwick::kMailApplListKey))),
              QStringList({post, program}));

    // The next opening, with a launcher that starts afresh, shows the choice.
    launcher = std::make_unique<Startwick>();
    // Replacing the launcher destroyed the old one, so the global pointer has to be set again
    // before the dialog opens.
    gMFPGlobal.coApplLauncher = launcher.get();
    ASSERT_TRUE(prefs->mInitDialog(folder));
    EXPECT_EQ(w().mailerPop->currentText(), QStringLiteral("sendpix"));
}

TEST_F(PreferencesGeneralTab, OkRefusesASaveFolderThatCannotBeUsedAndStoresNothing)
{
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("Anything"));
    const QByteArray before = preferencesBytes();
    // The folder handed to the dialog was not created. Opening accepts it all the same; the check
    // comes with OK.
    ASSERT_TRUE(prefs->mInitDialog(path(QStringLiteral("home/gone"))));
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_10"));
    EXPECT_FALSE(prefs->ok());
    // A refused OK must not finish the dialog as accepted, so its result stays 0.
    EXPECT_EQ(prefs->mGetDialog()->result(), 0);
    EXPECT_EQ(preferencesBytes(), before);

    // A folder chosen in the tab passes the same check first.
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_10"));
    dialogs->expectFolderChooser(path(QStringLiteral("home/missing")));
    prefs->mAct_SelectFolder();
    // The refused choice leaves the earlier folder selected, even though that one does not exist
    // either.
    EXPECT_EQ(prefs->mGetSelectedDir(), path(QStringLiteral("home/gone")));
}

TEST(PrinterPopTitles, PrintersOfOneModelGetItemsOfTheirOwn)
{
    struct Row {
        const char* name;
        QStringList models;
        QStringList titles;
    };
    // Repeated titles are told apart by trailing spaces, 0, 1, 3 and 6 of them in the first row:
    // each further step adds one space more than the step before. In the third row "M " is taken
    // already, so the second plain M goes on from one space to three.
    const Row rows[] = {
        {"four of one model", {"M", "M", "M", "M"}, {"M", "M ", "M   ", "M      "}},
        {"others between", {"A", "B", "A", "B"}, {"A", "B", "A ", "B "}},
        {"a title with spaces already", {"M ", "M", "M"}, {"M ", "M", "M   "}},
        {"none", {}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(mfpApplPrefDelegate::printerPopTitles(row.models), row.titles) << row.name;
}

TEST_F(PreferencesGeneralTab, OkMakesAnotherChosenPrinterCurrentAndTheFirstOneChangesNothing)
{
    PrinterChangingCore core;
    CoreAccess::setCurrent(&core);
    connectStores(*prefs, core);
    // The current printer is the second in the list, so the pop-up must open on index 1, where the
    // repeated model M carries one trailing space.
    gMFPGlobal.printerName = QStringLiteral("P2");
    gMFPGlobal.databaseName = QStringLiteral("m.plist");
    const std::vector<mfpApplPrefDelegate::PrinterItem> printers = {
        {prefsStr255("P1"), prefsStr255("m.plist"), QStringLiteral("M")},
        {prefsStr255("P2"), prefsStr255("m.plist"), QStringLiteral("M")},
        {prefsStr255("P3"), prefsStr255("n.plist"), QStringLiteral("N")},
    };
    ASSERT_TRUE(prefs->mInitDialog(folder));
    // Comes after mInitDialog, so that this list stands in place of what opening put into the
    // pop-up.
    prefs->fillPrinterPop(printers);
    EXPECT_FALSE(w().printerPop->isHidden());
    EXPECT_TRUE(w().printerText->isHidden());
    EXPECT_EQ(w().printerPop->currentIndex(), 1);
    EXPECT_EQ(w().printerPop->currentText(), QStringLiteral("M "));

    // Away and back again before OK: nothing to change.
    w().printerPop->setCurrentIndex(2);
    // What counts at OK is the printer chosen in the end compared with the current one, not
    // whether the pop-up was moved on the way.
    w().printerPop->setCurrentIndex(1);
    ASSERT_TRUE(prefs->ok());
    EXPECT_TRUE(core.changes.isEmpty());
    EXPECT_EQ(mfpApplPrefDelegate::changePrinter, 0);

    // A printer the core cannot make current: said so, nothing stored.
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("Anything"));
    const QByteArray before = preferencesBytes();
    ASSERT_TRUE(prefs->mInitDialog(folder));
    prefs->fillPrinterPop(printers);
    w().printerPop->setCurrentIndex(2);
    core.accept = false;
    alerts->expect(QStringLiteral("IDS_ERROR6_MSG_1"));
    EXPECT_FALSE(prefs->ok());
    EXPECT_EQ(mfpApplPrefDelegate::changePrinter, 0);
    EXPECT_EQ(preferencesBytes(), before);

    core.accept = true;
    // The refused OK left the dialog open with P3 still chosen, so a second OK without a new
    // opening can succeed.
    ASSERT_TRUE(prefs->ok());
    // Two entries for P3: the refused attempt and the accepted one.
    EXPECT_EQ(core.changes, QStringList({QStringLiteral("P3/n.plist"), QStringLiteral("P3/n.plist")}));
    EXPECT_EQ(mfpApplPrefDelegate::changePrinter, 1);

    // One printer shows as a text, none as a blank.
    prefs->fillPrinterPop({printers[2]});
    EXPECT_TRUE(w().printerPop->isHidden());
    EXPECT_EQ(w().printerText->text(), QStringLiteral("N"));
    prefs->fillPrinterPop({});
    EXPECT_EQ(w().printerText->text(), QStringLiteral(" "));
}

TEST_F(PreferencesGeneralTab, TheHighSpeedBoxShowsOnlyWhereOfferedAndAHiddenBoxStoresOff)
{
    PrinterChangingCore core;
    CoreAccess::setCurrent(&core);
    connectStores(*prefs, core);
    gMFPGlobal.printerName = QStringLiteral("P1");
    struct Row {
        const char* name;
        std::optional<QVariantMap> info;
        bool tick;
        bool shown;
        const char* stored;   // nullptr: nothing stored
    };
    // The stored value depends on the tick and on the offer together. In the third row the box is
    // ticked but numItems is 0, so "P1=0" is stored; in the last there is no record and the list
    // stays empty.
    const Row rows[] = {
        {"offered and on, left on", QVariantMap {{"numItems", 1}, {"curItem", true}}, true, true, "P1=1"},
        {"offered, switched off", QVariantMap {{"numItems", 1}, {"curItem", true}}, false, true, "P1=0"},
        {"not offered, ticked behind the scenes", QVariantMap {{"numItems", 0}, {"curItem", true}}, true, false,
         "P1=0"},
        {"no record", std::nullopt, true, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core.highSpeed = row.info;
        core.highSpeedStored.clear();
        // The dialog is opened anew for each row, since opening is when it asks the core for the
        // high-speed record.
        ASSERT_TRUE(prefs->mInitDialog(folder));
        EXPECT_EQ(!w().highSpeedCheck->isHidden(), row.shown);
        w().highSpeedCheck->setChecked(row.tick);
        ASSERT_TRUE(prefs->ok());
        EXPECT_EQ(core.highSpeedStored, row.stored ? QStringList {QLatin1String(row.stored)} : QStringList {});
    }
    // Four rows give four writes; the row without a high-speed record writes the files as well.
    EXPECT_EQ(core.writes, 4) << "each OK writes the files";
}

} // namespace
