/*
 * Renames real files in a temporary folder through an edit field, then looks at the folder, the
 * index, the alerts and the reported moves. The fixture points a field at one picture; renameTo
 * fills in a name and runs the change, and the history callback collects the old and new paths. A
 * table covers the naming rules, and separate tests cover the index, names that are odd bytes, a
 * destination that appears in mid-rename and a folder without write permission. Expected alerts
 * are announced before the rename that raises them. The last tests leave files aside and check the
 * text, what ends editing and how the frame grows.
 */
#include "MFPNameChangeField.h"

#include "FileOps.h"
#include "NotificationCenter.h"
#include "ScriptedAlerts.h"
#include "ShelfwrightWrapper.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, so comparing with known contents also fails
// when the file is missing.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own folder, picture, index and alerts. The shared objects are put in place
// before the field is made, and the index is taken away before the temporary home.
class NameChange : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
        folder = path(QStringLiteral("pics"));
        QDir().mkpath(folder);
        source = folder + QStringLiteral("/IMG_0001.jpg");
        writeTestFile(source, "picture bytes");
        parent.resize(300, 200);
        // Owned by the parent widget, unless an alert has taken the field off it.
        field = new MFPNameChangeField(QRect(10, 100, 80, 16), &parent);
        field->setFilePath(source);
        // Lets a test see both that a move was reported and which paths it named.
        field->setHistoryTransfer([this](const QString& from, const QString& to) { moves.append({ from, to }); });
    }
    void TearDown() override
    {
        // The hook is shared by all fields, so one left in place would act on the renames of later
        // tests.
        MFPNameChangeField::setBeforeRenameHookForTest({});
        ShelfwrightWrapper::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    bool renameTo(const QString& name)
    {
        field->setStringValue(name);
        // True only when the file has changed its name: an empty or unchanged name gives false
        // without any alert.
        return field->executeNameChange();
    }

    ScriptedAlerts* alerts = nullptr;
    QString folder;
    QString source;
    QWidget parent;
    MFPNameChangeField* field = nullptr;
    QList<std::pair<QString, QString>> moves;
};

// One typed name and what must follow. A result equal to the starting name means that nothing was
// renamed, whether or not a message was shown.
struct NameCase {
    const char* name;
    QString typed;
    const char* alertKey; // nullptr: no alert
    QString result; // the file's name afterwards
};

class NameRules : public NameChange, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameRules, DecideTheFileNameAndTheMessage)
{
    const NameCase& row = GetParam();
    // Present in every row, so the folder holds two files throughout and the row that types this
    // name collides with it.
    writeTestFile(folder + QStringLiteral("/Taken.jpg"), "another picture");
    if (row.alertKey)
        alerts->expect(QString::fromLatin1(row.alertKey));
    const bool renamed = renameTo(row.typed);
    // The expected answer is derived from the resulting name, so the table needs no column for it.
    EXPECT_EQ(renamed, row.result != QLatin1String("IMG_0001.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + row.result));
    EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + row.result), QByteArray("picture bytes"));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/Taken.jpg")), QByteArray("another picture"));
    // Hidden files are counted too; otherwise a file wrongly made as ".hidden.jpg" would go
    // unnoticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no file made or lost";
    EXPECT_EQ(moves.size(), renamed ? 1 : 0);
}

// The limit of 64 applies to the typed part: 64 letters pass although the full name has 68 with
// ".jpg", and 65 are refused. A full stop inside does not start a new extension, so "a.b" becomes
// "a.b.jpg".
INSTANTIATE_TEST_SUITE_P(Widgets, NameRules,
    ::testing::Values(
        NameCase{"extensionIsKept", QStringLiteral("Trip"), nullptr, QStringLiteral("Trip.jpg")},
        NameCase{"fullStopInside", QStringLiteral("a.b"), nullptr, QStringLiteral("a.b.jpg")},
        NameCase{"sixtyFourUnits", QString(64, QLatin1Char('n')), nullptr, QString(64, QLatin1Char('n')) + QStringLiteral(".jpg")},
        NameCase{"sixtyFiveUnits", QString(65, QLatin1Char('n')), "IDS_ERROR9_MSG_8", QStringLiteral("IMG_0001.jpg")},
        NameCase{"leadingFullStop", QStringLiteral(".hidden"), "IDS_ERROR4_MSG_11", QStringLiteral("IMG_0001.jpg")},
        NameCase{"colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11", QStringLiteral("IMG_0001.jpg")},
        NameCase{"slash", QStringLiteral("a/b"), "IDS_ERROR4_MSG_11", QStringLiteral("IMG_0001.jpg")},
        NameCase{"empty", QString(), nullptr, QStringLiteral("IMG_0001.jpg")},
        NameCase{"unchanged", QStringLiteral("IMG_0001"), nullptr, QStringLiteral("IMG_0001.jpg")},
        NameCase{"taken", QStringLiteral("Taken"), "IDS_TESRX_MSG_110", QStringLiteral("IMG_0001.jpg")},
        // Names that differ in case are two names here.
        NameCase{"caseOnly", QStringLiteral("img_0001"), nullptr, QStringLiteral("img_0001.jpg")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NameChange, TooLongMessageNamesTheLimitAndAnyMessageTakesTheFieldOff)
{
    alerts->expect(QStringLiteral("IDS_ERROR9_MSG_8"));
    EXPECT_FALSE(renameTo(QString(65, QLatin1Char('x'))));
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("64")));
    EXPECT_EQ(alerts->shown[0].buttons, QStringList { QStringLiteral("OK") });
    // Showing the message takes the field out of its parent, so the parent will no longer delete
    // it and the test has to.
    EXPECT_EQ(field->parentWidget(), nullptr);
    delete field;
}

TEST_F(NameChange, CategoryMovesToTheNewPathAndAnUnfiledFileStaysUnfiled)
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // Files the picture in the index under its old path, so there is a category to carry over.
    ASSERT_EQ(index.easyChangeImage(source, 1010000), kIndexNoErr);
    ASSERT_TRUE(renameTo(QStringLiteral("Trip")));
    // Starts at a value that is not the category, so a lookup that writes nothing cannot pass for
    // a match.
    IndexCode code = -1;
    EXPECT_EQ(index.easySearchImage(folder + QStringLiteral("/Trip.jpg"), &code), kIndexNoErr);
    EXPECT_EQ(code, 1010000);
    code = -1;
    EXPECT_NE(index.easySearchImage(source, &code), kIndexNoErr) << "the old path leaves the index";

    const QString unfiled = folder + QStringLiteral("/IMG_0002.jpg");
    writeTestFile(unfiled, "x");
    // The same field is used for a second file, one that was not put into the index.
    field->setFilePath(unfiled);
    ASSERT_TRUE(renameTo(QStringLiteral("Other")));
    code = -1;
    // The code staying at -1 is the check: renaming must not create an entry for a file that had
    // none.
    index.easySearchImage(folder + QStringLiteral("/Other.jpg"), &code);
    EXPECT_EQ(code, -1);
    // Both renames are reported, so the history does not depend on a file having a category.
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0], std::make_pair(source, folder + QStringLiteral("/Trip.jpg")));
}

TEST_F(NameChange, MissingPathOrSourceIsRefused)
{
    // One message is announced for each refusal; an empty path and a path to a missing file share
    // the same one.
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_121")).expect(QStringLiteral("IDS_TESRX_MSG_121"));
    field->setFilePath(QString());
    EXPECT_FALSE(renameTo(QStringLiteral("Trip")));
    field->setFilePath(folder + QStringLiteral("/gone.jpg"));
    EXPECT_FALSE(renameTo(QStringLiteral("Trip")));
    EXPECT_TRUE(moves.isEmpty());
}

// A name that is not UTF-8, of the file or of its folder, is renamed by its
// bytes: the field asks and moves the file the grid listed.
TEST_F(NameChange, NamesThatAreNotUtf8AreRenamedByTheirBytes)
{
    // Byte strings, because 0xFF and 0xFE occur in no valid UTF-8 text. One row has them in the
    // file's name, the other in the folder's.
    struct Row {
        const char* name;
        QByteArray folder;   // below the test's folder
        QByteArray file;
    } rows[] = {
        { "fileName", "plain", "kestrel_\xFF\xFE.jpg" },
        { "folderName", "odd_\xFF", "IMG_0001.jpg" },
    };
    const QByteArray base = FileOps::nativePath(folder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray there = base + '/' + row.folder;
        // System calls take the bytes as they are, so the test sets up the names without relying
        // on the conversion it checks.
        ASSERT_EQ(::mkdir(there.constData(), 0700), 0);
        const QByteArray from = there + '/' + row.file;
        // A hard link gives the picture a second name, so the source stays in place for the next
        // row.
        ASSERT_EQ(::link(FileOps::nativePath(source).constData(), from.constData()), 0);
        // The path enters the field as a string that must lead back to exactly these bytes;
        // otherwise the rename would not find its file.
        field->setFilePath(FileOps::pathFromNative(from));
        EXPECT_TRUE(renameTo(QStringLiteral("Trip")));
        struct stat info {};
        // Looked up by bytes again: the new name is plain, but in the second row the folder must
        // still be the odd one.
        EXPECT_EQ(::lstat((there + "/Trip.jpg").constData(), &info), 0) << "the renamed file";
        EXPECT_NE(::lstat(from.constData(), &info), 0) << "the old name is gone";
        ::unlink((there + "/Trip.jpg").constData());
        ::rmdir(there.constData());
    }
    EXPECT_TRUE(alerts->shown.empty());
}

TEST_F(NameChange, ANameTakenWhileRenamingIsNeverReplaced)
{
    // The hook runs just before the rename and creates the destination, so a check made earlier
    // cannot have seen it. The rename itself must refuse to replace, and it gives the same message
    // as for a name taken from the start.
    MFPNameChangeField::setBeforeRenameHookForTest(
        [](const QString& destination) { writeTestFile(destination, "arrived meanwhile"); });
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_110"));
    EXPECT_FALSE(renameTo(QStringLiteral("Trip")));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/Trip.jpg")), QByteArray("arrived meanwhile"));
    // The picture keeps its old name and contents, so neither of the two files is lost.
    EXPECT_EQ(bytesOf(source), QByteArray("picture bytes"));
    EXPECT_TRUE(moves.isEmpty());
}

// Runs `body` as a user who may read the test's folders but not write them:
// the unprivileged user when the tests run as root (root may write anywhere),
// else this user with the folder made read-only.
void withoutWriteRight(const QString& root, const QString& folder, const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        // Read and enter remain, so the file can still be found and only changes to the folder are
        // barred. The write right is given back afterwards, as removing the folder's contents
        // needs it.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        body();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return;
    }
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Walks from the folder up to the test's root, for example "pics" and then the root itself,
    // because another user needs the right to enter every folder on the way to the file.
    for (QString at = folder; at.startsWith(root); at = QFileInfo(at).path())
        QFile::setPermissions(at, readable);
    constexpr uid_t kNobody = 65534;
    // Only the effective user changes; the real user stays root, which is what allows the switch
    // back after the body.
    ASSERT_EQ(::seteuid(kNobody), 0);
    body();
    ASSERT_EQ(::seteuid(0), 0);
}

TEST_F(NameChange, AFolderTheUserCannotWriteIsRefusedBeforeTrying)
{
    // The file's own write bit plays no part: a read-only file in a writable folder renames.
    QFile::setPermissions(source, QFileDevice::ReadOwner);
    ASSERT_TRUE(renameTo(QStringLiteral("ReadOnly")));
    // The next rename starts from the path the field holds, so it is pointed at the file's new
    // name.
    field->setFilePath(folder + QStringLiteral("/ReadOnly.jpg"));

    // Set only after the rename that is meant to succeed. From here on, reaching the hook is a
    // failure, which proves that the refusal comes before the attempt.
    MFPNameChangeField::setBeforeRenameHookForTest([](const QString&) { ADD_FAILURE() << "the rename was tried"; });
    alerts->expect(QStringLiteral("IDS_TESRX_MSG_122"));
    withoutWriteRight(root(), folder, [&] { EXPECT_FALSE(renameTo(QStringLiteral("Trip"))); });
    ASSERT_EQ(alerts->shown.size(), 1u);
    // The message names the file with its extension, not the name that was typed.
    EXPECT_TRUE(alerts->shown[0].messageText.contains(QStringLiteral("ReadOnly.jpg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/ReadOnly.jpg")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Trip.jpg")));
}

TEST_F(NameChange, LineBreaksTypedOrPastedAreTakenOutAndTheInsertionPointStays)
{
    field->setStringValue(QStringLiteral("Trip"));
    QTextCursor cursor = field->textField()->textCursor();
    cursor.setPosition(2);
    field->textField()->setTextCursor(cursor);
    // Inserted between "Tr" and "ip". Carriage return, line feed and the line separator U+2028 go,
    // leaving "ab", so the insertion point moves from 2 to 4 and not by the five characters
    // inserted.
    field->textField()->insertPlainText(QStringLiteral("a\r\nb\u2028"));
    EXPECT_EQ(field->stringValue(), QStringLiteral("Trabip"));
    EXPECT_EQ(field->textField()->textCursor().position(), 4);
}

TEST_F(NameChange, EditingEndsOnceByReturnOrAClickOutsideButNotByAClickInside)
{
    parent.show();
    field->setStringValue(QStringLiteral("Trip"));
    int ends = 0;
    QObject::connect(field, &MFPNameChangeField::textDidEndEditing, field, [&](MFPNameChangeTextField* text) {
        EXPECT_EQ(text, field->textField());
        ++ends;
    });
    // Posts the mouse notification that the field listens to, with the kind of event and its
    // global position, so no real mouse event is needed.
    const auto click = [](int type, const QPointF& at) {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kMFPMouseDownNotification), nullptr,
            { { QString::fromLatin1(kMFPMouseDownEventTypeKey), type },
                { QString::fromLatin1(kMFPMouseDownGlobalPositionKey), at } });
    };
    click(kMFPLeftMouseDown, field->mapToGlobal(QPointF(3, 3)));
    EXPECT_EQ(ends, 0);
    // The field covers columns 10 to 89 from row 100 down, so this point of the parent lies
    // outside it.
    click(kMFPLeftMouseDown, parent.mapToGlobal(QPointF(250, 10)));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(field->isEndEdit());
    // Scrolling would end the editing of a fresh field, as the second one shows; this one has
    // already ended and must not signal again.
    click(kMFPScrollWheel, field->mapToGlobal(QPointF(3, 3)));
    EXPECT_EQ(ends, 1) << "once per field";

    auto* second = new MFPNameChangeField(QRect(10, 10, 80, 16), &parent);
    int secondEnds = 0;
    QObject::connect(second, &MFPNameChangeField::textDidEndEditing, second, [&] { ++secondEnds; });
    // Inside the field, where a left press leaves the editing alone: for scrolling the position
    // does not count.
    click(kMFPScrollWheel, second->mapToGlobal(QPointF(3, 3)));
    EXPECT_EQ(secondEnds, 1) << "scrolling anywhere ends editing";

    auto* third = new MFPNameChangeField(QRect(10, 40, 80, 16), &parent);
    int thirdEnds = 0;
    QObject::connect(third, &MFPNameChangeField::textDidEndEditing, third, [&] { ++thirdEnds; });
    QTest::keyClick(third->textField(), Qt::Key_Return);
    EXPECT_EQ(thirdEnds, 1);
    // Return sends the signal but leaves this flag unset, unlike the click outside, so the flag
    // alone does not tell whether editing has ended.
    EXPECT_FALSE(third->isEndEdit());
}

TEST_F(NameChange, FieldGrowsDownwardsWithItsTextAndStaysInTheVisiblePart)
{
    QFont font;
    // A size in pixels makes line height and wrapping independent of the desktop's font and
    // resolution.
    font.setPixelSize(10);
    field->setFont(font);
    field->setStringValue(QStringLiteral("Trip"));
    const QRect oneLine = field->geometry();
    EXPECT_EQ(oneLine.top(), 100);
    EXPECT_EQ(oneLine.width(), 80);

    // Forty letters without a space are far wider than 80, so the text has to wrap within the
    // word.
    field->setStringValue(QString(40, QLatin1Char('w')));
    EXPECT_GT(field->height(), oneLine.height());
    EXPECT_EQ(field->geometry().top(), 100) << "grows from its top edge";
    EXPECT_EQ(field->width(), 80) << "the width never changes";

    // From row 190 even one line of 16 reaches row 205, below a parent 200 high. The field must
    // move up until its last row is the parent's last, 199.
    auto* low = new MFPNameChangeField(QRect(10, 190, 80, 16), &parent);
    low->setFont(font);
    low->setStringValue(QString(40, QLatin1Char('w')));
    EXPECT_EQ(low->geometry().bottom(), parent.rect().bottom()) << "moved up to stay visible";
}

} // namespace
