// What the launcher starts: the argument vectors of the mail hand-over and of
// desktop entries, never a shell line.

#include "Startwick.h"

#include "DesktopLaunchEntry.h"
#include "MailHandOver.h"
#include "RecordingProcessLauncher.h"
#include "TempHome.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The recorder takes the place of real process starts, so the tests can compare program and
// arguments word by word without any of the named programs being present.
class StartwickLaunch : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        launcher = &RecordingProcessLauncher::install();
    }
    RecordingProcessLauncher* launcher = nullptr;
};

TEST_F(StartwickLaunch, DefaultMailerGetsEachFileAsOneAttachWord)
{
    // The quote, the semicolon and the space would end or split a word on a shell line. Here the
    // whole path has to come through as a single argument.
    const QString odd = path(QStringLiteral("a'b; touch x.jpg"));
    const struct {
        const char* name;
        QStringList files;
        QStringList arguments;
    } cases[] = {
        {"oneFile", {QStringLiteral("/p/IMG.jpg")}, {QStringLiteral("--attach"), QStringLiteral("/p/IMG.jpg")}},
        {"twoFilesInOrder",
         {QStringLiteral("/p/b.pdf"), QStringLiteral("/p/a.pdf")},
         {QStringLiteral("--attach"), QStringLiteral("/p/b.pdf"), QStringLiteral("--attach"), QStringLiteral("/p/a.pdf")}},
        {"spaceAndDashKeptInOneWord",
         {QStringLiteral("/p/-my scan.jpg")},
         {QStringLiteral("--attach"), QStringLiteral("/p/-my scan.jpg")}},
        {"shellCharactersAreNoCommand", {odd}, {QStringLiteral("--attach"), odd}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps its launches from row to row, so it is emptied first; otherwise the
        // count of one below would fail from the second row on.
        launcher->launches.clear();
        EXPECT_EQ(MailHandOver::handOver(nullptr, c.files), 0);
        ASSERT_EQ(launcher->launches.size(), 1u);
        EXPECT_EQ(launcher->launches[0].program, QStringLiteral("xdg-email"));
        EXPECT_EQ(launcher->launches[0].arguments, c.arguments);
    }
}

TEST_F(StartwickLaunch, AMailerThatCannotStartIsReported)
{
    // The recorder now reports that the start failed. The test asks only for a result other than 0
    // and does not fix a particular code.
    launcher->succeed = false;
    EXPECT_NE(MailHandOver::handOver(nullptr, {QStringLiteral("/p/a.jpg")}), 0);
}

TEST_F(StartwickLaunch, ListedMailerEntryGetsAMailtoUrlWithFileUrls)
{
    const QString entry = path(QStringLiteral("apps/mailer.desktop"));
    // The entry has a second group with an Exec key of its own. The launch must use the line of
    // the main group, so "other" must not appear as the program.
    writeTestFile(entry, "[Desktop Entry]\nType=Application\nName=Mailer\nExec=mailer --compose %u\n"
                         "MimeType=x-scheme-handler/mailto;\n[Desktop Action New]\nExec=other\n");
    const std::optional<DesktopLaunchEntry> client = Startwick::launchEntryAt(entry);
    ASSERT_TRUE(client);
    // Both files go into one URL and one launch, which is why exactly two arguments are expected:
    // the option and the URL.
    ASSERT_EQ(MailHandOver::handOver(&*client, {QStringLiteral("/p/a b.jpg"), QStringLiteral("/p/c&d.pdf")}), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("mailer"));
    ASSERT_EQ(launcher->launches[0].arguments.size(), 2);
    EXPECT_EQ(launcher->launches[0].arguments[0], QStringLiteral("--compose"));
    const QString mailto = launcher->launches[0].arguments[1];
    EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:?attach="))) << mailto.toStdString();
    // Each attachment reads back as the file URL of its path, the & of the
    // second name not splitting the query.
    const QStringList parts = mailto.mid(8).split(QLatin1Char('&'));
    // mid(8) skips "mailto:?" and the split happens before any decoding, so an unescaped & in
    // c&d.pdf would produce a third part here.
    ASSERT_EQ(parts.size(), 2);
    // mid(7) skips "attach=". Removing the percent encoding gives the file URL, and QUrl then
    // undoes the escapes of that URL, such as the %20 for the space in the name.
    EXPECT_EQ(QUrl(QUrl::fromPercentEncoding(parts[0].mid(7).toLatin1())).toLocalFile(), QStringLiteral("/p/a b.jpg"));
    EXPECT_EQ(QUrl(QUrl::fromPercentEncoding(parts[1].mid(7).toLatin1())).toLocalFile(), QStringLiteral("/p/c&d.pdf"));
}

TEST_F(StartwickLaunch, ExecLinesOpenTheFilesByTheirFieldCodes)
{
    const QStringList files {QStringLiteral("/p/a b.pdf"), QStringLiteral("/p/c.pdf")};
    // %f opens only the first of the two files. A line without a field code still gets the paths,
    // added at its end, so a bare "ocr" receives both.
    const struct {
        const char* name;
        const char* exec;
        QStringList words;
    } cases[] = {
        {"allPaths", "ocr --in %F", {"ocr", "--in", "/p/a b.pdf", "/p/c.pdf"}},
        {"onePath", "ocr %f", {"ocr", "/p/a b.pdf"}},
        {"allUrls", "viewer %U", {"viewer", "file:///p/a%20b.pdf", "file:///p/c.pdf"}},
        {"noFieldCodeAppendsThePaths", "ocr", {"ocr", "/p/a b.pdf", "/p/c.pdf"}},
        {"quotedWordStaysWhole", "\"/opt/my ocr/run\" --lang \"en\\\"x\" %F",
         {"/opt/my ocr/run", "--lang", "en\"x", "/p/a b.pdf", "/p/c.pdf"}},
        {"otherCodesDroppedPercentKept", "ocr %i %c --rate=50%% %F", {"ocr", "--rate=50%", "/p/a b.pdf", "/p/c.pdf"}},
        {"unclosedQuoteStartsNothing", "\"ocr %F", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only exec is filled in, so %i and %c have no value to insert. The row with those codes
        // expects them to disappear without leaving empty words behind.
        DesktopLaunchEntry entry;
        entry.exec = QString::fromUtf8(c.exec);
        EXPECT_EQ(Startwick::openArguments(entry, files), c.words);
    }
}

TEST_F(StartwickLaunch, CoApplicationOpensAllFilesInOneRequestOnlyWhenInstalled)
{
    // This local object hides the fixture's member of the same name, so the recorder has to be
    // reached through this->launcher below.
    Startwick launcher;
    const QStringList files {QStringLiteral("/p/a.pdf"), QStringLiteral("/p/b.pdf")};
    EXPECT_EQ(launcher.sendOpenDocument(4, files), -43) << "nothing registered";
    // Registration alone makes purpose 4 usable; the same call failed with -43 just before. The
    // path is a plain program, so the files follow as its arguments in a single launch.
    launcher.setCoApplication(4, {true, true, QStringLiteral("Text Reader"), QStringLiteral("/opt/reader/bin/read")});
    EXPECT_EQ(launcher.sendOpenDocument(4, files), 0);
    ASSERT_EQ(this->launcher->launches.size(), 1u);
    EXPECT_EQ(this->launcher->launches[0].program, QStringLiteral("/opt/reader/bin/read"));
    EXPECT_EQ(this->launcher->launches[0].arguments, files);
}

TEST_F(StartwickLaunch, CoApplicationEntryStartsByItsExecLineAndABrokenOneStartsNothing)
{
    const QString good = path(QStringLiteral("apps/reader.desktop"));
    writeTestFile(good, "[Desktop Entry]\nType=Application\nName=Reader\nExec=reader --open %F\n");
    const QString broken = path(QStringLiteral("apps/broken.desktop"));
    // The quote opened in this Exec line is not closed, so no argument vector can be formed from
    // it.
    writeTestFile(broken, "[Desktop Entry]\nType=Application\nName=Broken\nExec=\"reader %F\n");
    const QStringList files {QStringLiteral("/p/a b.pdf")};
    EXPECT_EQ(Startwick::startWith(good, files), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("reader"));
    EXPECT_EQ(launcher->launches[0].arguments, (QStringList {QStringLiteral("--open"), files[0]}));
    EXPECT_EQ(Startwick::startWith(broken, files), -43) << "never run as a program itself";
    // The count is still the one from the good entry, which shows that the broken one failed
    // before anything was started.
    EXPECT_EQ(launcher->launches.size(), 1u);
}

} // namespace
