// The Exif settings dialog over the job's Exif list: working copies per
// file, take-over of the remembered values, Apply and OK, and the
// preference "ExifSetting".

#include "ExifSettingDlogController.h"
#include "MFPExifListManager.h"
#include "MFPGlobalRecord.h"

#include "CalendarComboBox.h"
#include "MFPLimitationTextField.h"
#include "MFPLimitationTextView.h"

#include "Clock.h"
#include "LocalizedString.h"
#include "PdfTestFiles.h"
#include "PreferenceManager.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "TestOutputFolder.h"

#include "MFPCalendarWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Tag = MFPEXIFManager::ExifItemTag;

bool createUserDataHasFlash(const MFPEXIFManager& record)
{
    // Searches the data the record would write, not its stored flag, so an item that has a value
    // but is switched off shows as absent.
    return record.createUserData().contains(QStringLiteral("Exif.Photo.Flash"));
}

// Runs the Exif dialog over three records with IDs 0 to 2. Each test passes open() a function that
// works the widgets while the dialog is up, then checks the records and the remembered preference
// after it returns. An ASSERT that fails inside that function ends the function alone; the checks
// after open() still run.
class ExifDialog : public TempHome {
protected:
    void SetUp() override
    {
        // The base comes first because path() is needed below for the scan file.
        TempHome::SetUp();
        Clock::setCurrentForTest(&clock);
        dialogs = &ScriptedDialogs::install();
        alerts = &ScriptedAlerts::install();
        // Fresh managers keep remembered settings and Exif records of an earlier test out of this
        // one.
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
        MFPExifListManager::setSharedForTest(std::make_unique<MFPExifListManager>());
        gMFPGlobal.modelName = QStringLiteral("MFP-A4 Series");
        // A4 pages at 150 dpi, as a feeder scan gives them.
        const QString page = writeQtJpeg(path(QStringLiteral("Scans/IMG_0001.jpg")), markedPicture(1240, 1754, Qt::white, 150));
        // All three records point at the same JPEG, so the tests tell them apart by ID and by the
        // values set, not by path.
        for (int i = 0; i < 3; ++i)
            list().addExifDataAtPath(page, i == 2, false);
        // Made last, when the services, the preferences and the records are in place.
        dialog = std::make_unique<ExifSettingDlogController>();
    }
    void TearDown() override
    {
        // Destroyed before the managers and services are taken away, the reverse of SetUp.
        dialog.reset();
        MFPExifListManager::setSharedForTest(nullptr);
        gMFPGlobal.modelName.clear();
        PreferenceManager::setSharedForTest(nullptr);
        DialogService::setSharedForTest(nullptr);
        AlertService::setSharedForTest(nullptr);
        Clock::setCurrentForTest(nullptr);
        TempHome::TearDown();
    }

    static MFPExifListManager& list() { return MFPExifListManager::sharedMFPExifListManager(); }
    // Dereferences the lookup unchecked, so pass just the IDs that SetUp added.
    MFPEXIFManager& record(int id) { return *list().exifDataAtItemID(id); }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        // Reports the missing widget by name, since a function with a return value cannot use
        // ASSERT; the caller still gets the null pointer.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(name); }
    MFPLimitationTextField* title() const { return child<MFPLimitationTextField>("oImageTitleField"); }
    QComboBox* files() const { return child<QComboBox>("oFileSelectPop"); }
    // The rows of this table are numbered by Exif tag, so a Tag value serves as the row; column 1
    // holds the value.
    QString extended(int row) const { return child<QTableWidget>("oExInfoTable")->item(row, 1)->text(); }

    // Opens the dialog over `names`; `inside` acts while it is up and closes it.
    void open(const QStringList& names, int selected, const std::function<void()>& inside)
    {
        // Captures by reference, which holds because the script runs during dialog->open below.
        // The result handed back is the one that `inside` left by OK or Cancel, or the dialog's
        // present one if it closed nothing.
        dialogs->expectDialog(QStringLiteral("ExifSettingDlogController"), [&](QDialog& shown) {
            inside();
            return shown.result();
        });
        dialog->open(names, selected);
    }

    QVariantMap remembered() const
    {
        // A preference that was never stored gives an empty map, so call at() on its `UseItem`
        // list only after something has been stored.
        return PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("ExifSetting")).toMap();
    }

    ManualClock clock;
    ScriptedDialogs* dialogs = nullptr;
    ScriptedAlerts* alerts = nullptr;
    std::unique_ptr<ExifSettingDlogController> dialog;
    // Names pair with records by position, and the dialog lists them with .jpg added.
    const QStringList names{QStringLiteral("IMG"), QStringLiteral("IMG_0001"), QStringLiteral("IMG_0002")};
};

TEST_F(ExifDialog, ThreeNamesListThreeJpegsAndEditRecordsZeroToTwo)
{
    open(names, 1, [&] {
        ASSERT_EQ(files()->count(), 3);
        EXPECT_EQ(files()->itemText(0), QStringLiteral("IMG.jpg"));
        EXPECT_EQ(files()->itemText(2), QStringLiteral("IMG_0002.jpg"));
        EXPECT_EQ(files()->currentIndex(), 1);
        EXPECT_EQ(dialog->listedItemIDs(), (QList<std::int32_t>{0, 1, 2}));
        for (int file = 0; file < 3; ++file) {
            // Switching files must keep what was typed for the one before: nothing is applied
            // until OK, so each owner has to survive in its own working copy.
            dialog->mAct_FileSelectPop(file);
            check("oOwnerNameChk")->click();
            child<MFPLimitationTextField>("oOwnerNameText")->setText(QStringLiteral("Owner %1").arg(file));
        }
        dialog->mAct_OK();
    });
    for (int id = 0; id < 3; ++id) {
        EXPECT_TRUE(record(id).isExifItemEnabledAtTag(Tag::kArtistTag));
        // Each record has the owner typed while its file was selected, such as "Owner 2" for ID 2,
        // so the copies were not mixed up.
        EXPECT_EQ(record(id).artist(), QStringLiteral("Owner %1").arg(id));
    }
    EXPECT_TRUE(dialog->isSuccess());
    EXPECT_TRUE(dialog->listedItemIDs().isEmpty()) << "the file list is released at the close";
}

TEST_F(ExifDialog, NamesWithoutARecordAreNotListed)
{
    struct Row {
        const char* name;
        // IDs given to the dialog for the names, by position; without a value the names count up
        // from record 0.
        std::optional<QList<std::int32_t>> ids;
        QStringList shown;
        QList<std::int32_t> shownIDs;
    };
    // Every row opens the same four names. With IDs 0, 7, 2 the second name falls out because
    // there is no record 7, the third keeps ID 2 instead of moving up, and the fourth has no ID at
    // all. Without IDs the fourth name would need record 3, which does not exist.
    const QList<Row> rows = {
        {"idBeyondTheList", QList<std::int32_t>{0, 7, 2}, {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0002.jpg")},
         {0, 2}},
        {"negativeId", QList<std::int32_t>{-1, 1, 2}, {QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg")},
         {1, 2}},
        {"fewerIdsThanNames", QList<std::int32_t>{2}, {QStringLiteral("IMG.jpg")}, {2}},
        {"moreNamesThanRecords", std::nullopt, {QStringLiteral("IMG.jpg"), QStringLiteral("IMG_0001.jpg"),
                                                QStringLiteral("IMG_0002.jpg")}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The one dialog is reused for all rows, so the IDs must be set anew before each open.
        dialog->setFileList(row.ids);
        open(names + QStringList{QStringLiteral("IMG_0003")}, 0, [&] {
            QStringList shown;
            for (int i = 0; i < files()->count(); ++i)
                shown << files()->itemText(i);
            EXPECT_EQ(shown, row.shown);
            EXPECT_EQ(dialog->listedItemIDs(), row.shownIDs);
            dialog->mAct_Cancel();
        });
    }
    // With no listed file left the dialog does not open at all.
    dialog->setFileList(QList<std::int32_t>{9, 10});
    // Two names against IDs 9 and 10, neither of which has a record. No dialog is expected in the
    // script here.
    dialog->open(names.mid(0, 2), 0);
    // The four rows above showed one dialog each, so a count still at 4 proves that this open
    // showed none.
    EXPECT_TRUE(dialogs->seen.size() == 4) << "no fifth dialog";
}

// The shooting date's field drops its calendar on a click on its text, as
// the search panel's date fields do.
TEST_F(ExifDialog, AClickOnTheShootingDatesTextDropsTheCalendar)
{
    open(names, 1, [&] {
        // The check box enables the date field; without this click the field would not react to
        // the mouse.
        check("oTookDateChk")->click();
        auto* field = child<CalendarComboBox>("oTookDatePop");
        ASSERT_TRUE(field->isEnabled());
        // The click must go to the line edit inside the combo box, not to its arrow, to test the
        // text area.
        auto* text = field->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        ASSERT_NE(field->calendarWindow(), nullptr);
        EXPECT_TRUE(field->calendarWindow()->isVisible());
        // Closes the drop-down here so it does not outlive the dialog's run.
        field->calendarWindow()->closeWindow();
    });
}

TEST_F(ExifDialog, TextsKeepTheirLimits)
{
    open(names, 0, [&] {
        check("oImageTitleChk")->click();
        title()->setText(QStringLiteral("Café für Ölgemälde"));
        title()->checkString();
        // Characters outside ASCII are dropped, not replaced: é, ü, Ö and ä vanish and the rest
        // closes up.
        EXPECT_EQ(title()->text(), QStringLiteral("Caf fr lgemlde"));
        title()->setText(QString(300, QLatin1Char('t')));
        // The title is cut when checkString runs, here from 300 characters to 255; the comment
        // below is cut as soon as its text is set.
        title()->checkString();
        EXPECT_EQ(title()->text().size(), 255);

        check("oUserCommentChk")->click();
        auto* comment = child<MFPLimitationTextView>("oUserComment");
        // Counts from the present number, so earlier beeps do not matter. The text is 13
        // characters too long, yet it must beep once, not once per character.
        const int beeps = alerts->beeps;
        comment->setPlainText(QString(260, QLatin1Char('c')));
        EXPECT_EQ(comment->toPlainText().size(), 247);
        EXPECT_EQ(alerts->beeps, beeps + 1);
        dialog->mAct_OK();
    });
    EXPECT_EQ(record(0).title().size(), 255);
    EXPECT_EQ(record(0).userComment().size(), 247);
}

TEST_F(ExifDialog, UncheckedFlashIsNotWrittenAndTheTableShowsNoValue)
{
    // Set on the record before the dialog opens, so that the dialog starts with the flash item
    // switched on.
    record(0).setExifItemEnabled(true, Tag::kFlashTag);
    record(0).setFlash(true);
    open(names, 0, [&] {
        EXPECT_EQ(extended(Tag::kFlashTag), LocalizedString(QStringLiteral("IDS_EXIF_MSG_71")));
        EXPECT_TRUE(child<QComboBox>("oFlashPop")->isEnabled());
        check("oFlashChk")->click();
        EXPECT_FALSE(child<QComboBox>("oFlashPop")->isEnabled());
        // Apply writes to the record and refreshes the table while the dialog stays open, so both
        // can be checked before Cancel.
        dialog->mAct_Apply();
        EXPECT_FALSE(record(0).isExifItemEnabledAtTag(Tag::kFlashTag));
        EXPECT_EQ(extended(Tag::kFlashTag), QString());
        dialog->mAct_Cancel();
    });
    EXPECT_FALSE(record(0).isExifItemEnabledAtTag(Tag::kFlashTag)) << "applied changes stay after Cancel";
    // `UseItem` holds one flag per tag, in tag order, so the tag is the index.
    EXPECT_FALSE(remembered().value(QStringLiteral("UseItem")).toList().at(Tag::kFlashTag).toBool());
    EXPECT_FALSE(createUserDataHasFlash(record(0)));
}

TEST_F(ExifDialog, TakeOverGivesOneFileTheRememberedValuesAndOkRemembersWhatIsShown)
{
    QVariantMap stored{{QStringLiteral("Title"), QStringLiteral("Harbour")},
                       {QStringLiteral("Artist"), QStringLiteral("K. Stone")},
                       {QStringLiteral("ShutterSpeed"), 5},
                       {QStringLiteral("Flash"), true}};
    // Flash has a stored value of true but no use flag, while title, artist and shutter speed have
    // both. Value and use are kept apart in the preference.
    QVariantList used;
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag)
        used << (tag == Tag::kTitleTag || tag == Tag::kArtistTag || tag == Tag::kShutterSpeedTag);
    stored.insert(QStringLiteral("UseItem"), used);
    ASSERT_TRUE(PreferenceManager::sharedManager().setPrefObject(stored, QStringLiteral("ExifSetting")));

    open(names, 0, [&] {
        check("oImageTitleChk")->click();
        title()->setText(QStringLiteral("First page"));
        // Leaves file 0 with its typed title unsaved; the take-over that follows must touch file 1
        // alone.
        dialog->mAct_FileSelectPop(1);
        check("oTakeOverSettingChk")->click();
        EXPECT_EQ(title()->text(), QStringLiteral("Harbour")) << "the remembered values are shown";
        EXPECT_EQ(child<QComboBox>("oShutterSpeedPop")->currentIndex(), 5);
        dialog->mAct_FileSelectPop(0);
        // The take-over box belongs to the file, so going back to file 0 shows it off again and
        // the typed title untouched.
        EXPECT_FALSE(check("oTakeOverSettingChk")->isChecked());
        EXPECT_EQ(title()->text(), QStringLiteral("First page"));
        // OK is pressed with index 0 selected. All files are written to their records, but the
        // preference takes its values from this one.
        dialog->mAct_OK();
    });
    EXPECT_EQ(record(0).title(), QStringLiteral("First page"));
    // File 0 never took over, so the remembered artist must not reach its record.
    EXPECT_FALSE(record(0).isExifItemEnabledAtTag(Tag::kArtistTag));
    EXPECT_EQ(record(1).title(), QStringLiteral("Harbour"));
    EXPECT_EQ(record(1).artist(), QStringLiteral("K. Stone"));
    EXPECT_TRUE(record(1).isExifItemEnabledAtTag(Tag::kShutterSpeedTag));
    EXPECT_EQ(record(1).shutterSpeed(), 5);
    EXPECT_FALSE(record(2).isExifItemEnabledAtTag(Tag::kTitleTag)) << "the third keeps its own";
    // The values shown for file 1 at OK are the ones remembered.
    const QVariantMap now = remembered();
    // "First page" has replaced "Harbour" in the preference, although record 1 got "Harbour" in
    // the same OK.
    EXPECT_EQ(now.value(QStringLiteral("Title")).toString(), QStringLiteral("First page"));
    EXPECT_TRUE(now.value(QStringLiteral("UseItem")).toList().at(Tag::kTitleTag).toBool());
    EXPECT_FALSE(now.value(QStringLiteral("UseItem")).toList().at(Tag::kArtistTag).toBool());
}

TEST_F(ExifDialog, ListsShowWhatTheFilesGet)
{
    // Every item a pop-up offers is the value the record writes for its index.
    open(names, 0, [&] {
        struct Row {
            const char* popup;
            MFPEXIFManager::ExifValueKind kind;
        };
        using Kind = MFPEXIFManager::ExifValueKind;
        for (const Row& row : {Row{"oScenePop", Kind::SceneType}, Row{"oExposureModePop", Kind::ExposureMode},
                               Row{"oShutterSpeedPop", Kind::ShutterSpeed}, Row{"oContractPop", Kind::Aperture},
                               Row{"oFilmSensibilityPop", Kind::ISOSpeed}}) {
            auto* popup = child<QComboBox>(row.popup);
            // The counts must agree before the loop, or extra entries on the record's side would
            // go unnoticed.
            ASSERT_EQ(popup->count(), MFPEXIFManager::exifValueCount(row.kind)) << row.popup;
            for (int index = 0; index < popup->count(); ++index)
                EXPECT_EQ(popup->itemText(index), MFPEXIFManager::exifValueText(row.kind, index)) << row.popup;
        }
        EXPECT_EQ(child<QTableWidget>("oBasicInfoTable")->rowCount(), 11);
        // The model comes from gMFPGlobal.modelName, which SetUp filled.
        EXPECT_EQ(child<QTableWidget>("oBasicInfoTable")->item(2, 1)->text(), QStringLiteral("MFP-A4 Series"))
            << "the printer's model";
        dialog->resize(820, 780);
        dialog->show();
        check("oImageTitleChk")->click();
        title()->setText(QStringLiteral("Harbour at dusk"));
        check("oFilmSensibilityChk")->click();
        // Index 3 must come out as ISO 400 in the table, which ties the pop-up's order to the
        // value written.
        child<QComboBox>("oFilmSensibilityPop")->setCurrentIndex(3);
        // The table is read after Apply, since that is what brings the new values into it.
        dialog->mAct_Apply();
        EXPECT_EQ(extended(Tag::kISOSpeedTag), QStringLiteral("ISO 400"));
        // The width of the JPEG that SetUp wrote, 1240 by 1754.
        EXPECT_EQ(child<QTableWidget>("oBasicInfoTable")->item(5, 1)->text(), QStringLiteral("1240 pixels"));
        dialog->grab().save(testOutputPath(QStringLiteral("exif-dialog.png")));
        dialog->mAct_Cancel();
    });
}

} // namespace
