/*
 * The tests follow a file on its way to a mail program. Desktop entries are read from the
 * applications folders, those that handle mailto: become records in Startwick's list, and the kind
 * of a record leads back to an entry whose Exec line is split into program and arguments. The
 * hand-over packs the files into one mailto: URL for such an entry, or passes them to xdg-email
 * when no entry is given. Launches are recorded instead of run, and the list tests share a
 * preference manager and an object table, the first replaced for each test.
 */
#include "DesktopLaunchEntry.h"
#include "MailHandOver.h"
#include "PreferenceManager.h"
#include "RecordingProcessLauncher.h"
#include "Startwick.h"
#include "TempHome.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// All fields get a value because field codes read them: %c takes the name, %k the path and %i the
// icon. Only the Exec line differs between rows.
DesktopLaunchEntry entryWithExec(const QString& exec)
{
    DesktopLaunchEntry entry;
    entry.path = QStringLiteral("/usr/share/applications/mailer.desktop");
    entry.name = QStringLiteral("Mailer");
    entry.icon = QStringLiteral("mailer-icon");
    entry.exec = exec;
    return entry;
}

struct ExecCase {
    const char* what;
    const char* exec;
    QStringList expected; // empty: refused
};

// Files and URLs with everything a shell would act on: each must stay one
// argument of its own, exactly as given.
const QStringList kFiles = {QStringLiteral("/tmp/a b; rm -rf ~ $(id) `id`.jpg"), QStringLiteral("/tmp/two.pdf")};
// There are two files and two URLs so that a row shows how many a code takes: %f and %u use the
// first, %F and %U the whole list.
const QList<QUrl> kUrls = {QUrl(QStringLiteral("mailto:?attach=x")), QUrl(QStringLiteral("https://example.org/"))};

TEST(DesktopEntryExec, BecomesAnArgumentVectorByTheEntryFormatsRules)
{
    const ExecCase cases[] = {
        {"single url", "mailer -compose %u", {"mailer", "-compose", "mailto:?attach=x"}},
        {"url list stands alone", "mailer %U", {"mailer", "mailto:?attach=x", "https://example.org/"}},
        {"file list keeps shell characters", "viewer %F", {"viewer", kFiles[0], kFiles[1]}},
        {"single file inside a word", "viewer --open=%f", {"viewer", "--open=" + kFiles[0]}},
        {"quoted program with spaces", "\"/opt/My Mail/mail\" %u", {"/opt/My Mail/mail", "mailto:?attach=x"}},
        {"escapes inside quotes", "mailer \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"",
         {"mailer", "say \"hi\" $HOME \\ `x`"}},
        {"percent sign", "mailer --rate=50%%", {"mailer", "--rate=50%"}},
        {"name, entry file and icon", "mailer --title %c --from %k %i",
         {"mailer", "--title", "Mailer", "--from", "/usr/share/applications/mailer.desktop", "--icon", "mailer-icon"}},
        {"deprecated codes vanish", "mailer %d %D %n %N %v %m %u", {"mailer", "mailto:?attach=x"}},
        {"unterminated quote", "mailer \"%u", {}},
        {"field code inside quotes", "mailer \"%u\"", {}},
        {"nothing to run", "%u", {}},
    };
    for (const ExecCase& row : cases) {
        const DesktopLaunchEntry entry = entryWithExec(QString::fromUtf8(row.exec));
        // Both lists are passed each time and the field code picks between them. An empty result
        // is a refusal of the whole line; a lone %u has to be refused, since the URL would
        // otherwise take the place of the program.
        EXPECT_EQ(entry.arguments(kFiles, kUrls), row.expected) << row.what;
    }
}

TEST(DesktopEntryExec, ValueEscapesAreUndoneWhenTheEntryIsRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.desktop"));
    // Two layers of escaping are undone in turn. The file holds "/opt/a\\b"; reading the value
    // turns the pair into one backslash, and splitting the Exec line keeps that one because b is
    // not an escapable character. \s in the name becomes a space, and the Exec key of the second
    // group must not replace the first.
    writeTestFile(file, "[Desktop Entry]\nType=Application\nName=M\\sail\nExec=\"/opt/a\\\\b\" %u\n"
                        "MimeType=text/plain;x-scheme-handler/mailto;\n[Other]\nExec=wrong\n");
    const std::optional<DesktopLaunchEntry> entry = DesktopLaunchEntry::read(file);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("M ail"));
    EXPECT_EQ(entry->mimeTypes, QStringList({"text/plain", "x-scheme-handler/mailto"}));
    EXPECT_EQ(entry->arguments({}, {QUrl(QStringLiteral("mailto:"))}), QStringList({"/opt/a\\b", "mailto:"}));
}

TEST(MailHandOver, EveryAttachmentSurvivesTheMailtoUrl)
{
    // The names hold characters with a meaning in URLs: & separates query items, # starts a
    // fragment, % starts an escape, and the last name is not ASCII.
    const QStringList files = {QStringLiteral("/tmp/Scan & Co.jpg"), QStringLiteral("/tmp/100%#?=x.pdf"),
                               QStringLiteral("/tmp/Grüße.jpg")};
    const QUrl url = MailHandOver::mailtoWithAttachments(files);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // Decoding the query item removes one layer of escapes and yields the file URL, and QUrl in
    // the loop removes the second. With only one layer the # of the second name would start a
    // fragment and cut off the path.
    const QStringList attached = QUrlQuery(url).allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded);
    ASSERT_EQ(attached.size(), files.size());
    for (qsizetype index = 0; index < files.size(); ++index)
        EXPECT_EQ(QUrl(attached[index]).toLocalFile(), files[index]);
}

// The fixture points both XDG data variables into the temporary folder, so the list can hold only
// the mail programs a test writes itself. It also gives each test its own preference manager, so a
// list stored by one test cannot appear in the next.
class MailPrograms : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        launcher = &RecordingProcessLauncher::install();
        setEnv("XDG_DATA_HOME", path(QStringLiteral("user")));
        setEnv("XDG_DATA_DIRS", path(QStringLiteral("system")));
        PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
    }
    void TearDown() override
    {
        // The preference manager of this test is dropped before the temporary home goes, in the
        // reverse order of SetUp.
        PreferenceManager::setSharedForTest(nullptr);
        TempHome::TearDown();
    }
    // The records keep an object slot for the path, so the text has to be looked up in the shared
    // table before it can be compared.
    static QStringList listedPaths(const Handle<MailApplEntry>& block)
    {
        QStringList paths;
        for (const MailApplEntry& record : block.values())
            paths.append(ObjectTable::shared().string(record.url));
        return paths;
    }
    // where is "user" or "system", matching the folders set in SetUp. The group header and type
    // are put in front, so body starts with the first key that matters to the test.
    void entry(const QString& where, const QString& name, const QByteArray& body)
    {
        writeTestFile(path(where + QStringLiteral("/applications/") + name), "[Desktop Entry]\nType=Application\n" + body);
    }
    RecordingProcessLauncher* launcher = nullptr;
};

TEST_F(MailPrograms, TheListHoldsTheMailtoHandlersAndTheChosenOneGetsItsOwnCommandLine)
{
    entry(QStringLiteral("system"), QStringLiteral("post.desktop"),
          "Name=Post\nExec=post --compose %u\nMimeType=x-scheme-handler/mailto;\n");
    // This entry has no mailto: type and must not reach the list.
    entry(QStringLiteral("system"), QStringLiteral("viewer.desktop"), "Name=Viewer\nExec=viewer %f\nMimeType=image/jpeg;\n");
    // The user's own entry hides the system's of the same id.
    entry(QStringLiteral("system"), QStringLiteral("letters.desktop"),
          "Name=Old\nExec=old %u\nMimeType=x-scheme-handler/mailto;\n");
    entry(QStringLiteral("user"), QStringLiteral("letters.desktop"),
          "Name=Letters\nExec=letters %U\nMimeType=x-scheme-handler/mailto;\n");

    Startwick startwick;
    startwick.updateMailApplInfo(nullptr);
    // Four entry files leave two records: the viewer handles no mail, and the system's
    // letters.desktop is hidden by the user's.
    ASSERT_EQ(startwick.mailApplEntry(), 2);
    const std::vector<MailApplEntry>& list = startwick.mailApplH()->values();
    EXPECT_EQ(ObjectTable::shared().string(list[0].url), path(QStringLiteral("user/applications/letters.desktop")));
    EXPECT_EQ(ObjectTable::shared().string(list[1].url), path(QStringLiteral("system/applications/post.desktop")));
    EXPECT_TRUE(list[0].inUse && list[0].available);
    EXPECT_EQ(list[1].kind, Startwick::mailKindForEntryFile(QStringLiteral("post.desktop")))
        << "the id depends only on the entry's file name, so the setting survives a restart";

    const QStringList files = {QStringLiteral("/tmp/a b.jpg")};
    const std::optional<DesktopLaunchEntry> post = startwick.mailClientForKind(list[1].kind);
    ASSERT_TRUE(post);
    // With an entry, its own Exec line decides the form, and %u receives one mailto: URL with all
    // attachments. The next call has no entry and falls back to xdg-email, which gets plain paths
    // after --attach.
    EXPECT_EQ(MailHandOver::handOver(&*post, files), 0);
    EXPECT_EQ(MailHandOver::handOver(nullptr, files), 0);
    ASSERT_EQ(launcher->launches.size(), 2u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("post"));
    EXPECT_EQ(launcher->launches[0].arguments,
              QStringList({"--compose", MailHandOver::mailtoWithAttachments(files).toString(QUrl::FullyEncoded)}));
    EXPECT_EQ(launcher->launches[1].program, QStringLiteral("xdg-email"));
    EXPECT_EQ(launcher->launches[1].arguments, QStringList({"--attach", "/tmp/a b.jpg"}));

    EXPECT_FALSE(startwick.mailClientForKind(-1));
    // A kind has to match a listed record exactly; the neighbouring number finds nothing, so a
    // kind must not be treated as a position or a range.
    EXPECT_FALSE(startwick.mailClientForKind(list[1].kind + 1));
}

TEST_F(MailPrograms, AProgramTheUserAddedStaysThroughTheNextRefreshBesideNewHandlers)
{
    entry(QStringLiteral("system"), QStringLiteral("post.desktop"),
          "Name=Post\nExec=post %u\nMimeType=x-scheme-handler/mailto;\n");
    // The space, the quotes and the dollar sign all have a meaning in an Exec line, which makes
    // this path a test of the quoting checked at the end.
    const QString program = path(QStringLiteral("bin/my \"mail\" $tool"));
    writeTestFile(program, "#!/bin/sh\n");
    // Without the execute permission the file would be refused with -50, as the text file in the
    // next test is.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Startwick startwick;
    startwick.updateMailApplInfo(nullptr);
    // Changes are made on a copy and take effect only when it is handed back through
    // setNewMailApplH(). The second argument there is the number of records, here the post handler
    // and the added program.
    std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(startwick.mailApplH());
    ASSERT_TRUE(copy);
    ASSERT_EQ(Startwick::addMailApplInfoByURL(copy.get(), QUrl::fromLocalFile(program)), 0);
    ASSERT_TRUE(startwick.setNewMailApplH(std::move(copy), 2));
    EXPECT_FALSE(PreferenceManager::sharedManager().prefObjectForKey(QStringLiteral("LaunchMailerList")).isValid())
        << "the one-click mail list is another list with indexes of its own";

    // A new handler appears, the added program stays and an uninstalled
    // handler stays listed as not available.
    QFile::remove(path(QStringLiteral("system/applications/post.desktop")));
    entry(QStringLiteral("user"), QStringLiteral("letters.desktop"),
          "Name=Letters\nExec=letters %U\nMimeType=x-scheme-handler/mailto;\n");
    startwick.updateMailApplInfo(nullptr);
    // Known records keep their places and a new handler goes to the end: post and the program
    // become post, the program and letters. The user folder's precedence does not move its entry
    // to the front.
    const QStringList expected = {path(QStringLiteral("system/applications/post.desktop")), program,
                                  path(QStringLiteral("user/applications/letters.desktop"))};
    ASSERT_EQ(listedPaths(*startwick.mailApplH()), expected);
    // The reference is taken after the refresh, because one into the earlier list might no longer
    // be valid.
    const std::vector<MailApplEntry>& list = startwick.mailApplH()->values();
    EXPECT_EQ(list[0].available, 0);
    EXPECT_EQ(list[1].available, 1);
    EXPECT_EQ(list[2].available, 1);
    // The record keeps its kind while it is listed, but a program that is gone gives no client to
    // start.
    EXPECT_FALSE(startwick.mailClientForKind(list[0].kind));

    // A program without an entry of its own gets the mailto: URL, its path
    // quoted so that none of its characters change what runs.
    const std::optional<DesktopLaunchEntry> client = startwick.mailClientForKind(list[1].kind);
    ASSERT_TRUE(client);
    // The path was quoted to form an Exec line and is split again here. Getting the same string
    // back shows that the quoting and the parsing match.
    const QStringList words = client->arguments({}, {QUrl(QStringLiteral("mailto:?attach=a"))});
    EXPECT_EQ(words, QStringList({program, QStringLiteral("mailto:?attach=a")}));
}

TEST_F(MailPrograms, EditingACopyAnswersByTheFrameworksCodesAndLeavesTheCurrentListAlone)
{
    entry(QStringLiteral("system"), QStringLiteral("post.desktop"),
          "Name=Post\nExec=post %u\nMimeType=x-scheme-handler/mailto;\n");
    const QString textFile = path(QStringLiteral("notes.txt"));
    writeTestFile(textFile, "text");
    Startwick startwick;
    startwick.updateMailApplInfo(nullptr);
    std::unique_ptr<Handle<MailApplEntry>> copy = Startwick::copyMailApplInfo(startwick.mailApplH());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(Startwick::copyMailApplInfo(nullptr));

    struct Row {
        const char* name;
        QUrl url;
        std::int16_t result;
    };
    // The answers fall into three groups: -48 for an entry already in the list, -43 for a path
    // where nothing exists, and -50 for something that cannot be a mail program. The last row has
    // the file scheme but no absolute path.
    const Row rows[] = {
        {"listed already", QUrl::fromLocalFile(path(QStringLiteral("system/applications/post.desktop"))), -48},
        {"missing", QUrl::fromLocalFile(path(QStringLiteral("gone"))), -43},
        {"not a program", QUrl::fromLocalFile(textFile), -50},
        {"not a local file", QUrl(QStringLiteral("https://example.org/post")), -50},
        {"relative", QUrl(QStringLiteral("file:post")), -50},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Startwick::addMailApplInfoByURL(copy.get(), row.url), row.result) << row.name;
    // None of the refused additions may leave a record behind, so the copy still holds only the
    // post handler.
    EXPECT_EQ(copy->size(), 1u);

    // With one record the only valid offset is 0, so -1 and 1 are the values just outside either
    // end.
    for (const std::int32_t offset : {-1, 1})
        EXPECT_EQ(Startwick::removeMailApplInfoByFS(copy.get(), offset, true), -50) << offset;
    EXPECT_EQ(Startwick::removeMailApplInfoByFS(copy.get(), 0, true), 0);
    EXPECT_EQ(copy->size(), 0u);
    EXPECT_EQ(startwick.mailApplEntry(), 1) << "a copy is the caller's own";
    // The copy is empty by now while the count claims one record, so the call refuses and the
    // current list keeps its entry. The copy has been moved from and must not be used after this
    // line.
    EXPECT_FALSE(startwick.setNewMailApplH(std::move(copy), 1)) << "more entries than the list holds";
    EXPECT_EQ(startwick.mailApplEntry(), 1);
}

TEST(StoredMailPrograms, AnythingButAnArrayOfAbsolutePathsIsLeftOut)
{
    EXPECT_TRUE(Startwick::storedMailApplPaths(QVariant(QStringLiteral("/usr/bin/post"))).isEmpty());
    EXPECT_TRUE(Startwick::storedMailApplPaths(QVariant()).isEmpty());
    // Of the seven items two remain. The number, the relative path, the empty string and the
    // nested list are dropped, the repeated path counts once, and the order of first appearance is
    // kept.
    const QVariantList mixed = {QStringLiteral("/usr/bin/post"), 7, QStringLiteral("relative/post"), QString(),
                                QVariantList{QStringLiteral("/nested")}, QStringLiteral("/usr/bin/post"),
                                QStringLiteral("/opt/letters.desktop")};
    EXPECT_EQ(Startwick::storedMailApplPaths(mixed),
              QStringList({QStringLiteral("/usr/bin/post"), QStringLiteral("/opt/letters.desktop")}));
}

} // namespace
