// The user-category editor: names it refuses, its limit, what OK writes to
// the index and to updateFiles, and that Cancel writes nothing.

#include "MFPIndexManager.h"
#include "TestPaths.h"
#include "MFPPCInfoManager.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"
#include "UserCategoryManager.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the user-category editor through its own buttons, with its dialogs and alerts answered by
// scripts laid down beforehand, and compares the index, the working list and updateFiles
// afterwards. runEditor loads the working list, opens the window, carries out a test's edits
// inside it and presses OK or Cancel. A script must be in place before the click that needs it, so
// typeInSheet comes before the action that opens the name sheet. Tests that call initPanel
// themselves look at the working list without a modal run. The index is new for each fixture test,
// but a test that loops over cases shares one between them.
const QString kName = QLatin1String(kFileNameOfIndexItem);
const QString kIndex = QLatin1String(kIndexOfIndexItem);

class CategoryEditor : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        MFPPCInfoManager::setSharedForTest(std::make_unique<MFPPCInfoManager>());
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
        // Built after the shared index, the info manager and the scripted services are in place,
        // and destroyed before they are cleared, so the editor never outlives what it works with.
        editor = std::make_unique<UserCategoryManager>();
    }
    void TearDown() override
    {
        editor.reset();
        TempHome::TearDown();
        MFPPCInfoManager::setSharedForTest(nullptr);
        ShelfwrightWrapper::setSharedForTest(nullptr);
    }

    static IndexCode addToIndex(const QString& name)
    {
        // kUserCategoryRoot goes in as the index value, and addIndex replaces it with the code of
        // the new category, which is returned. EXPECT is used since an ASSERT cannot stand in a
        // function that returns a value.
        QVariantMap item {{kName, name}, {kIndex, kUserCategoryRoot}};
        EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().addIndex(item), 0) << name.toStdString();
        return item.value(kIndex).toInt();
    }
    QString fileUnder(const char* name, IndexCode code)
    {
        const QString file = path(QStringLiteral("pictures/%1").arg(QLatin1String(name)));
        writeTestFile(file, "x");
        EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(file, code), 0);
        // Returned in the form indexPath gives, so a test can compare it directly with the paths
        // listed by updateFiles.
        return ShelfwrightWrapper::indexPath(file);
    }
    static QStringList namesInIndex()
    {
        QStringList names;
        for (const QVariant& entry : MFPIndexManager::userCategories())
            names << entry.toMap().value(kName).toString();
        // Sorts by character value, so a space comes before letters and capitals before small
        // letters: \" Garden\" before \"Trips\", and \"Trips\" before \"trips\". Expected lists
        // must be written in that order.
        names.sort();
        return names;
    }
    static QStringList pathsOf(const QVariantList& items)
    {
        QStringList paths;
        // An item of updateFiles keeps its path under the same key that holds the name in a
        // category item.
        for (const QVariant& item : items)
            paths << item.toMap().value(kName).toString();
        return paths;
    }

    // The name sheet comes up; `name` is typed and OK pressed. A sheet that
    // stays open (a refused name) is cancelled; `closedByOk` says which.
    void typeInSheet(const QString& name, bool* closedByOk = nullptr)
    {
        // This only lays down the script, which runs later when the sheet opens. The name is
        // copied into it, but closedByOk is a pointer, so its variable must live until then.
        dialogs->expectDialog(QStringLiteral("oAddPanel"), [this, name, closedByOk](QDialog& sheet) {
            bool closed = false;
            const QMetaObject::Connection watch = QObject::connect(&sheet, &QDialog::finished, [&closed] { closed = true; });
            editor->oAddInputField->setText(name);
            editor->oAddOkBtn->click();
            // Stops watching before Cancel may be pressed below. Otherwise that click would also
            // set closed, and a refused name would look like an accepted one.
            QObject::disconnect(watch);
            if (closedByOk)
                *closedByOk = closed;
            // A sheet left open would keep its modal run from ending, so a refused name is
            // followed by Cancel.
            if (!closed)
                editor->oAddCancelBtn->click();
            return sheet.result();
        });
    }
    // Runs the editor as the tree does; `edits` acts in the window.
    int runEditor(const std::function<void()>& edits, bool pressOk)
    {
        // Loads the working list from the index again, so edits left from an earlier run do not
        // carry over.
        editor->initPanel();
        // The edits are captured by reference, which holds because the modal run is over before
        // this method returns. The result is 1 after OK and 0 after Cancel.
        dialogs->expectDialog(QStringLiteral("UserCategoryManager"), [this, &edits, pressOk](QDialog& window) {
            edits();
            (pressOk ? editor->oOkBtn : editor->oCancelBtn)->click();
            return window.result();
        });
        return DialogService::shared().runModal(*editor);
    }
    void select(int row) { editor->oCategoryList->setCurrentRow(row); }
    void deleteSelected(int answer = 0)
    {
        // The confirmation is scripted before the click that raises it. Answer 0 deletes the row;
        // 1 is the alternate button and keeps it.
        alerts->expect(QStringLiteral("IDS_CATEGORY_MSG_33"), answer);
        editor->oRemoveBtn->click();
    }

    // Plain pointers to the installed scripts; of these three members the editor alone is owned by
    // the fixture.
    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<UserCategoryManager> editor;
};

struct NameCase {
    const char* name;
    QString typed;
    const char* alertKey;  // nullptr: no alert
    // Written in the order namesInIndex sorts, not in the order the names were added.
    QStringList namesAfterOk;
};

// The limit is a width of 50. Fifty plain letters give 50 and pass, while 51 are refused. Wide
// characters count two, so 25 of them give 50 and pass, and 26 give 52 and are refused.
TEST_F(CategoryEditor, NamesAreRefusedOrAddedByTheirRules)
{
    const QString aHiragana = QString(QChar(0x3042));
    const NameCase cases[] = {
        {"fiftyOneByteCharacters", QString(50, QLatin1Char('a')), nullptr, {"Trips", QString(50, QLatin1Char('a'))}},
        {"fiftyOneByteCharactersTooWide", QString(51, QLatin1Char('a')), "IDS_CATEGORY_MSG_35", {"Trips"}},
        {"twentyFiveWideCharacters", aHiragana.repeated(25), nullptr, {"Trips", aHiragana.repeated(25)}},
        {"twentySixWideCharactersWidth52", aHiragana.repeated(26), "IDS_CATEGORY_MSG_35", {"Trips"}},
        // Beyond ASCII every character counts two, accented letters too.
        {"accentedLettersCountTwo", QString(QChar(0xE9)).repeated(26), "IDS_CATEGORY_MSG_35", {"Trips"}},
        {"empty", QString(), "IDS_CATEGORY_MSG_36", {"Trips"}},
        {"spacesOnly", QStringLiteral("   "), "IDS_CATEGORY_MSG_36", {"Trips"}},
        {"leadingSpaceKept", QStringLiteral(" Garden"), nullptr, {" Garden", "Trips"}},
        {"existingNameChangesNothing", QStringLiteral("Trips"), nullptr, {"Trips"}},
        {"letterCaseMakesANewName", QStringLiteral("trips"), nullptr, {"Trips", "trips"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The index lasts through the whole table, so the categories of the previous case are
        // removed first; they would otherwise turn up among this case's names.
        for (const QVariant& entry : MFPIndexManager::userCategories()) {
            QVariantMap item {{kIndex, entry.toMap().value(kIndex)}};
            ShelfwrightWrapper::sharedShelfwrightWrapper().removeIndex(item);
        }
        addToIndex(QStringLiteral("Trips"));
        bool closedByOk = false;
        const int answer = runEditor(
            [&] {
                if (c.alertKey)
                    alerts->expect(QLatin1String(c.alertKey));
                // The sheet's script must be waiting before the button is clicked, as the click
                // opens the sheet and the script types, presses and closes it.
                typeInSheet(c.typed, &closedByOk);
                editor->oOpenAddPanelBtn->click();
            },
            true);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(closedByOk, c.alertKey == nullptr) << "a refused name keeps the sheet open";
        EXPECT_EQ(namesInIndex(), c.namesAfterOk);
    }
}

TEST_F(CategoryEditor, TypingAnExistingNameSelectsItsRow)
{
    addToIndex(QStringLiteral("Trips"));
    addToIndex(QStringLiteral("Family"));
    editor->initPanel();
    // Starts on row 0, so finding row 1 current afterwards shows that the typed name moved the
    // selection.
    select(0);
    typeInSheet(QStringLiteral("Family"));
    editor->openAddPanelAct();
    // The working list keeps the order in which the categories were added, unlike the sorted list
    // from namesInIndex.
    EXPECT_EQ(editor->categoryNames(), (QStringList {"Trips", "Family"}));
    EXPECT_EQ(editor->oCategoryList->currentRow(), 1);
}

TEST_F(CategoryEditor, TwentyCategoriesRefuseAddWithoutASheet)
{
    // Nineteen leave room for exactly one more: 19 + 1 = 20 reaches the limit, and the next add is
    // refused.
    for (int n = 0; n < 19; ++n)
        addToIndex(QStringLiteral("Category %1").arg(n));
    editor->initPanel();
    // The twentieth is only in the working list: it counts all the same.
    typeInSheet(QStringLiteral("Twentieth"));
    editor->openAddPanelAct();
    ASSERT_EQ(editor->categoryNames().size(), 20);
    alerts->expect(QStringLiteral("IDS_CATEGORY_MSG_34"));
    editor->openAddPanelAct();
    EXPECT_EQ(dialogs->seen.size(), 1) << "no second sheet";
}

// The list starts as Trips, Family, Work. Row 0 becomes Travels, deleting row 1 takes Family out,
// and Passing and Hobbies then land on rows 2 and 3. Deleting row 2 removes Passing, which leaves
// Travels, Work, Hobbies. The last delete, on Work, is answered with 1 and changes nothing.
TEST_F(CategoryEditor, OkRenamesDeletesAndAddsAndListsThePicturesOfRenamedAndDeleted)
{
    const IndexCode trips = addToIndex(QStringLiteral("Trips"));
    const IndexCode family = addToIndex(QStringLiteral("Family"));
    addToIndex(QStringLiteral("Work"));
    const QString tripPicture = fileUnder("trip.jpg", trips);
    const QString familyPicture = fileUnder("family.jpg", family);
    // A picture in no renamed or deleted category, there to show that updateFiles leaves it out.
    fileUnder("unclassified.jpg", 1090000);

    // Shown before the edits so that the list has a layout and can take real mouse clicks on a
    // row.
    editor->show();
    const int answer = runEditor(
        [&] {
            // Renamed twice by double clicks: the index sees the last name once.
            for (const char* name : {"Journeys", "Travels"}) {
                typeInSheet(QLatin1String(name));
                QListWidget* list = editor->oCategoryList;
                const QRect row = list->visualItemRect(list->item(0));
                // visualItemRect gives viewport coordinates, so the clicks go to the viewport and
                // not to the list widget itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            }
            select(1);
            deleteSelected();
            // Added and deleted again before OK: never reaches the index.
            typeInSheet(QStringLiteral("Passing"));
            editor->oOpenAddPanelBtn->click();
            typeInSheet(QStringLiteral("Hobbies"));
            editor->oOpenAddPanelBtn->click();
            select(2);
            deleteSelected();
            // A delete answered with the alternate button keeps the row.
            select(1);
            deleteSelected(1);
            EXPECT_EQ(editor->categoryNames(), (QStringList {"Travels", "Work", "Hobbies"}));
        },
        true);

    EXPECT_EQ(answer, 1);
    // The first alert of the run is the question about deleting row 1, and it must name the
    // category at stake.
    EXPECT_TRUE(alerts->shown.front().messageText.contains(QStringLiteral("Family")));
    EXPECT_EQ(namesInIndex(), (QStringList {"Hobbies", "Travels", "Work"}));
    EXPECT_EQ(pathsOf(editor->updateFiles()), (QStringList {tripPicture, familyPicture}));
    // Starts at -1, so a lookup that leaves the code unset cannot pass for a match.
    IndexCode code = -1;
    ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(tripPicture, &code);
    EXPECT_EQ(code, trips) << "a renamed category keeps its pictures";
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->oCategoryList->count(), 0) << "the working list goes with the window";

    std::int32_t uses = 0;
    // Looks through the usage list for the editor's entry. The count stays 0 if there is none, so
    // 1 means that the run was recorded, and just once.
    for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
        if (entry.toMap().value(QStringLiteral("ALMID")) == QStringLiteral("EditCustomCategories"))
            uses = entry.toMap().value(QStringLiteral("ALMCount")).toInt();
    }
    EXPECT_EQ(uses, 1);
}

TEST_F(CategoryEditor, CancelLeavesTheIndexAndTheLastUpdateFiles)
{
    const IndexCode trips = addToIndex(QStringLiteral("Trips"));
    addToIndex(QStringLiteral("Family"));
    const QString tripPicture = fileUnder("trip.jpg", trips);
    // A first run with OK gives updateFiles a value to keep. Without it, an empty list after
    // Cancel would not show whether the old one had survived.
    runEditor(
        [&] {
            select(0);
            deleteSelected();
        },
        true);
    ASSERT_EQ(pathsOf(editor->updateFiles()), QStringList {tripPicture});

    const int answer = runEditor(
        [&] {
            select(0);
            typeInSheet(QStringLiteral("Relatives"));
            // Renaming opens the same name sheet as adding does, so its script too is laid down
            // one line earlier. The run covers a rename, an add and a delete, so Cancel has one
            // edit of every kind to discard.
            editor->renameCategoryAction(0);
            typeInSheet(QStringLiteral("Garden"));
            editor->oOpenAddPanelBtn->click();
            select(0);
            deleteSelected();
        },
        false);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(namesInIndex(), QStringList {"Family"});
    EXPECT_EQ(pathsOf(editor->updateFiles()), QStringList {tripPicture});

    // The next run starts again from the index.
    editor->initPanel();
    EXPECT_EQ(editor->categoryNames(), QStringList {"Family"});
}

// The caret must end after the characters that were really inserted. In the first case \"1\\n2\"
// loses its break and becomes \"12\", so a caret at 1 moves by 2 to 3. In the second just \"z\" is
// left, which takes the caret from 2 to 3.
TEST(CategoryNameField, LineBreaksLeaveAndTheCaretFollowsThePaste)
{
    struct Case {
        const char* name;
        QString start;
        int caret;
        QString pasted;
        QString after;
        int caretAfter;
    };
    const Case cases[] = {
        {"feed", QStringLiteral("ab"), 1, QStringLiteral("1\n2"), QStringLiteral("a12b"), 3},
        {"returnAndFeed", QStringLiteral("xy"), 2, QStringLiteral("\r\nz\r\n"), QStringLiteral("xyz"), 3},
        {"lineSeparator", QString(), 0, QStringLiteral("one") + QChar(0x2028) + QStringLiteral("two"),
            QStringLiteral("onetwo"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MFPAddCategoryTextField field;
        field.setText(c.start);
        field.setCursorPosition(c.caret);
        field.insert(c.pasted);
        EXPECT_EQ(field.text(), c.after);
        EXPECT_EQ(field.cursorPosition(), c.caretAfter);
    }
}

TEST_F(CategoryEditor, WindowPicture)
{
    for (const char* name : {"Trips", "Family", "Garden", "Receipts"})
        addToIndex(QLatin1String(name));
    editor->initPanel();
    // With a row selected the Remove button is enabled, which the check below confirms before the
    // picture is taken.
    select(1);
    editor->show();
    EXPECT_TRUE(editor->oRemoveBtn->isEnabled());
    const QString folder = tessaroBinaryPath("/test-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/category-editor.png")));
    editor->hide();
}

} // namespace
