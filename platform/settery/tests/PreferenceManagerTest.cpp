/*
 * Checks that settings saved through one PreferenceManager come back from the property list
 * through another, which stands in for a later process. The tests set values through the manager,
 * or write the file by hand, and then compare what a manager reads with what the file holds. A
 * single unusable value falls back to its default, while a file that cannot be used as a whole is
 * moved aside under a .bad name and a new one is started. Managers running side by side share one
 * file, so a save by one must keep what the other has stored.
 */
#include "PreferenceManager.h"

#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class PreferenceManagerTest : public TempHome {
protected:
    // Drops the shared manager before the base class takes the home away. Without this, a manager
    // left by one test would still be there for the next, and the check that none exists before
    // first use would fail.
    void TearDown() override
    {
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // The tests open this path themselves, so it pins the place of the file as well as its
    // contents.
    QString prefFile() const { return home() + QStringLiteral("/.config/Tessaro/Preferences.plist"); }

    // Reads the file without going through the manager. An unreadable file gives an empty map, so
    // the lookups that follow fail as ordinary mismatches.
    QVariantMap storedRoot() const
    {
        const auto value = PropertyList::readFile(prefFile());
        return value ? value->toMap() : QVariantMap();
    }

    // The text is decoded as UTF-8 because a letter such as é takes two bytes in the literal.
    static Str255 str(const char* text)
    {
        Str255 s;
        s.assign(QString::fromUtf8(text));
        return s;
    }
};

// A file that cannot be opened reads as empty. None of the damaged contents below is empty, so a
// missing .bad file cannot pass for a kept one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PreferenceManagerTest, SharedManagerIsMadeOnFirstUseOnly)
{
    // Has to be asked before sharedManager is called, since that call creates the manager.
    EXPECT_EQ(PreferenceManager::sharedManagerWithoutInit(), nullptr);
    PreferenceManager& manager = PreferenceManager::sharedManager();
    EXPECT_EQ(PreferenceManager::sharedManagerWithoutInit(), &manager);
    EXPECT_EQ(&PreferenceManager::sharedManager(), &manager);
}

TEST_F(PreferenceManagerTest, EveryKindOfValueSurvivesANewProcessWithKeysVerbatim)
{
    // A list holding a dictionary with a string and a boolean, to show that nested values keep
    // their structure and types.
    const QVariantList mailers{QVariantMap{{QStringLiteral("path"), QStringLiteral("/usr/share/applications/m.desktop")},
                                           {QStringLiteral("deletable"), true}}};
    const QVariantMap global{{QStringLiteral("thumbnailSizeLevel"), qint64(-3)},
                             {QStringLiteral("printerName"), QStringLiteral("Tessaro Virtual MFP A4")},
                             {QStringLiteral("databaseName"), QStringLiteral("TessaroMFPA4")},
                             {QStringLiteral("lastSaveDirs"), QStringList{QStringLiteral("/a"), QStringLiteral("/b")}}};
    GeneralPref pref;
    pref.saveSigName_VEXLOR = str("Scan é");
    pref.mailApplKind = -1;
    pref.pdfRegCode_ForPC = -14;
    pref.saveTodayDir_ForPC = 1;
    pref.mailFileSize = 3;
    pref.mainMenuNo = 2;
    {
        // The block ends this manager's life before the next one is made, so the values read below
        // can have come from nowhere but the file.
        PreferenceManager manager;
        ASSERT_TRUE(manager.createNewPrefFile());
        ASSERT_TRUE(manager.setPref(pref));
        // Negative coordinates must keep their sign, and the half in the size on the next line
        // shows that sizes are not rounded to whole numbers.
        ASSERT_TRUE(manager.setWinPos({-20, -1600, 580, -400}));
        ASSERT_TRUE(manager.setSubWinSize(QSizeF(812.5, 640)));
        ASSERT_TRUE(manager.setSortKind_History(-2));
        ASSERT_TRUE(manager.setSeparateMode_History(6));
        ASSERT_TRUE(manager.setPrefObject(mailers, QStringLiteral("LaunchMailerList")));
        ASSERT_TRUE(manager.setPrefObject(qint64(-1), QStringLiteral("SubindowPos")));
        ASSERT_TRUE(manager.writePref(global));
    }

    PreferenceManager later;
    GeneralPref read;
    later.getPref(&read);
    EXPECT_EQ(read.saveSigName_VEXLOR.toString(), QStringLiteral("Scan é"));
    EXPECT_EQ(read.pdfRegCode_ForPC, -14);
    EXPECT_EQ(read.mailApplKind, -1);
    EXPECT_EQ(read.mailFileSize, 3);
    EXPECT_EQ(read.mainMenuNo, 2);
    // The field is stored as the number 1 and read through this getter as true.
    EXPECT_TRUE(later.saveTodayDir_ForPC());
    EXPECT_EQ(later.pdfRegCode_ForPC(), -14);
    EXPECT_EQ(later.saveSigName_VEXLOR().toString(), QStringLiteral("Scan é"));
    EXPECT_EQ(later.winPos(), (WinPos{-20, -1600, 580, -400}));
    EXPECT_EQ(later.subWinSize(), QSizeF(812.5, 640));
    EXPECT_EQ(later.sortKind_History(), -2);
    EXPECT_EQ(later.separateMode_History(), 6);
    EXPECT_EQ(later.sortKind_Scan(), 0) << "never set: its default";
    EXPECT_EQ(later.prefObjectForKey(QStringLiteral("LaunchMailerList")), QVariant(mailers));
    EXPECT_EQ(later.prefObjectForKey(QStringLiteral("SubindowPos")).toLongLong(), -1);
    // A key that was never stored gives an invalid QVariant, which a caller can tell from a stored
    // zero or empty string.
    EXPECT_FALSE(later.prefObjectForKey(QStringLiteral("BrowserViewMode")).isValid());
    EXPECT_EQ(later.lastSelectedPrinter().toString(), QStringLiteral("Tessaro Virtual MFP A4"));
    EXPECT_EQ(later.lastSelectedDatabase().toString(), QStringLiteral("TessaroMFPA4"));
    // readPref merges into the map it is given: launchMode is not in the file, so the caller's 1
    // must survive, while the stored fields are filled in.
    QVariantMap restored{{QStringLiteral("launchMode"), qint64(1)}};
    ASSERT_TRUE(later.readPref(&restored));
    EXPECT_EQ(restored.value(QStringLiteral("thumbnailSizeLevel")).toLongLong(), -3);
    EXPECT_EQ(restored.value(QStringLiteral("launchMode")).toLongLong(), 1) << "fields not stored stay";
    EXPECT_EQ(restored.value(QStringLiteral("lastSaveDirs")).toStringList(), (QStringList{"/a", "/b"}));

    // Other tools read the file by these names.
    const QVariantMap root = storedRoot();
    // QVariantMap keeps its keys sorted, so this comparison does not depend on the order in which
    // the objects were set.
    EXPECT_EQ(root.value(QStringLiteral("Objects")).toMap().keys(), (QStringList{"LaunchMailerList", "SubindowPos"}));
    EXPECT_EQ(root.value(QStringLiteral("General")).toMap().value(QStringLiteral("saveSigName_VEXLOR")).toString(),
              QStringLiteral("Scan é"));
    EXPECT_TRUE(root.contains(QStringLiteral("winPos")) && root.contains(QStringLiteral("sortKind_History")));
}

TEST_F(PreferenceManagerTest, ValuesOfTheWrongTypeOrRangeReadAsDefaults)
{
    // Starts from a complete set of defaults, so the three entries replaced below are the only bad
    // ones in General.
    QVariantMap general = generalPrefToMap(GeneralPref{});
    // One byte more than the 255 a Str255 can hold. Likewise 40000 is beyond a signed 16-bit
    // number, whose largest value is 32767, and 70000 below is beyond an unsigned one, which ends
    // at 65535.
    general.insert(QStringLiteral("mailFileName"), QString(256, QLatin1Char('x')));
    general.insert(QStringLiteral("pdfRegCode_ForPC"), qint64(40000));
    general.insert(QStringLiteral("mailApplKind"), QStringLiteral("seven"));
    // No manager has saved anything yet, so the folder is made here before the file is written.
    QDir().mkpath(QFileInfo(prefFile()).absolutePath());
    ASSERT_TRUE(PropertyList::writeFile(prefFile(),
                                        QVariantMap{{QStringLiteral("FormatVersion"), qint64(1)},
                                                    {QStringLiteral("General"), general},
                                                    {QStringLiteral("winPos"), QVariantList{1, 2, 3}},
                                                    {QStringLiteral("sortKind_MyBox"), qint64(70000)},
                                                    {QStringLiteral("separateMode_MemCard"), QStringLiteral("1")},
                                                    {QStringLiteral("lastSelectedPrinter"), QString(300, QLatin1Char('p'))}}));
    PreferenceManager manager;
    GeneralPref pref;
    manager.getPref(&pref);
    EXPECT_TRUE(pref.mailFileName.isEmpty());
    EXPECT_EQ(pref.pdfRegCode_ForPC, 0);
    // Each field falls back to its own default, which need not be zero: -1 here, and 3 for
    // separateMode_MemCard below.
    EXPECT_EQ(pref.mailApplKind, -1);
    EXPECT_EQ(manager.winPos(), WinPos{});
    EXPECT_EQ(manager.sortKind_MyBox(), 0);
    EXPECT_EQ(manager.separateMode_MemCard(), 3);
    EXPECT_TRUE(manager.lastSelectedPrinter().isEmpty());
}

TEST_F(PreferenceManagerTest, ValuesNoPropertyListCanHoldAreRefusedAndAnInvalidValueRemovesTheKey)
{
    PreferenceManager manager;
    ASSERT_TRUE(manager.setPrefObject(QStringLiteral("1"), QStringLiteral("UseScanDirver")));
    // A refused value must leave the stored one alone, which the next line confirms by still
    // reading "1".
    EXPECT_FALSE(manager.setPrefObject(QVariant::fromValue(QSizeF(1, 2)), QStringLiteral("UseScanDirver")));
    EXPECT_EQ(manager.prefObjectForKey(QStringLiteral("UseScanDirver")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(manager.writePref({{QStringLiteral("scanner"), QVariant::fromValue(QSizeF(1, 2))}}));
    ASSERT_TRUE(manager.setPrefObject(QVariant(), QStringLiteral("UseScanDirver")));
    // Asks a new manager, so the key must be gone from the file and not just from the memory of
    // the one that removed it.
    EXPECT_FALSE(PreferenceManager().prefObjectForKey(QStringLiteral("UseScanDirver")).isValid());
}

TEST_F(PreferenceManagerTest, RemovingTheOnlyObjectGivesBackTheFileAsItWas)
{
    // A dialog that stores a value and takes it back on Cancel leaves the
    // file byte for byte as before.
    PreferenceManager manager;
    // Saves one setting first, so that there is a file whose bytes can be compared.
    ASSERT_TRUE(manager.setSortKind_Scan(2));
    QFile before(prefFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    ASSERT_TRUE(manager.setPrefObject(QVariantList {QStringLiteral("IMG")}, QStringLiteral("PushScanSaveFileNames")));
    // Removing the last object must leave nothing extra behind; even an empty dictionary added for
    // objects would change the bytes.
    ASSERT_TRUE(manager.setPrefObject(QVariant(), QStringLiteral("PushScanSaveFileNames")));
    QFile after(prefFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(PreferenceManagerTest, TwoInstancesKeepEachOthersChanges)
{
    // A push-scan instance and the normal instance run side by side.
    PreferenceManager normal;
    // Both managers exist before either one saves, so neither has seen the other's values when it
    // was made.
    PreferenceManager pushScan;
    ASSERT_TRUE(normal.setPrefObject(qint64(2), QStringLiteral("BrowserViewMode")));
    ASSERT_TRUE(pushScan.setSortKind_Scan(4));
    // A manager that wrote back its own earlier picture of the file would lose the sort kind 4
    // saved by pushScan just before.
    ASSERT_TRUE(normal.setWinPos({1, 2, 3, 4}));
    PreferenceManager later;
    EXPECT_EQ(later.prefObjectForKey(QStringLiteral("BrowserViewMode")).toLongLong(), 2);
    EXPECT_EQ(later.sortKind_Scan(), 4);
    EXPECT_EQ(later.winPos(), (WinPos{1, 2, 3, 4}));
}

struct DamagedFileCase {
    const char* name;
    QByteArray contents;
};

// Takes the home and file helpers from the first base and the row from the second.
class DamagedPreferenceFile : public PreferenceManagerTest, public ::testing::WithParamInterface<DamagedFileCase> {};

TEST_P(DamagedPreferenceFile, IsKeptAsBadAndNeverOverwritten)
{
    const QByteArray damaged = GetParam().contents;
    writeTestFile(prefFile(), damaged);
    PreferenceManager manager;
    // The read is what finds the damage: it answers with the default 0 and moves the file to the
    // .bad name, so the original path is free afterwards.
    EXPECT_EQ(manager.sortKind_Scan(), 0);
    EXPECT_EQ(contents(prefFile() + QStringLiteral(".bad")), damaged);
    EXPECT_FALSE(QFile::exists(prefFile()));

    // Saving starts a new file at the free path and leaves the copy that was kept aside as it is.
    ASSERT_TRUE(manager.setSortKind_Scan(1));
    EXPECT_EQ(PreferenceManager().sortKind_Scan(), 1);
    EXPECT_EQ(contents(prefFile() + QStringLiteral(".bad")), damaged);

    // Damaged again: the first copy stays, the second gets the next name.
    writeTestFile(prefFile(), damaged);
    QVariantMap global;
    // A new manager meets the damaged file. readPref reports false here, where sortKind_Scan above
    // could only answer with a default.
    EXPECT_FALSE(PreferenceManager().readPref(&global));
    EXPECT_EQ(contents(prefFile() + QStringLiteral(".bad")), damaged);
    EXPECT_EQ(contents(prefFile() + QStringLiteral(".bad.1")), damaged);
}

// The rows fail at different depths: no XML at all, XML that stops early, a sound list whose top
// is not a dictionary, and a sound dictionary with a FormatVersion of 9. The last is treated like
// damage, so settings in a newer format are kept aside rather than overwritten.
INSTANTIATE_TEST_SUITE_P(
    Settery, DamagedPreferenceFile,
    ::testing::Values(DamagedFileCase{"notXml", QByteArray("\x01\x02garbage")},
                      DamagedFileCase{"truncatedPlist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>winPos</key>"},
                      DamagedFileCase{"topIsAnArray", "<plist version=\"1.0\"><array/></plist>"},
                      DamagedFileCase{"newerFormat", "<plist version=\"1.0\"><dict><key>FormatVersion</key><integer>9</integer></dict></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
