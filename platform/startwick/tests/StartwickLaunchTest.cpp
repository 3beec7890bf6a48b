// What the launcher starts: the argument vectors of the mail hand-over and of
// desktop entries, never a shell line.

#include "Startwick.h"

#include "RecordingProcessLauncher.h"
#include "TempHome.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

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
        launcher->launches.clear();
        EXPECT_EQ(Startwick::sendMail(QString(), c.files), 0);
        ASSERT_EQ(launcher->launches.size(), 1u);
        EXPECT_EQ(launcher->launches[0].program, QStringLiteral("xdg-email"));
        EXPECT_EQ(launcher->launches[0].arguments, c.arguments);
    }
}

TEST_F(StartwickLaunch, RelativePathsAreMadeAbsoluteSoTheMailerFindsThem)
{
    const QStringList arguments = Startwick::mailArguments({QStringLiteral("scan.jpg")});
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_TRUE(arguments[1].startsWith(QLatin1Char('/'))) << arguments[1].toStdString();
}

TEST_F(StartwickLaunch, AMailerThatCannotStartIsReported)
{
    launcher->succeed = false;
    EXPECT_EQ(Startwick::sendMail(QString(), {QStringLiteral("/p/a.jpg")}), -1);
}

TEST_F(StartwickLaunch, ChosenMailerEntryGetsAMailtoUrlWithFileUrls)
{
    const QString entry = path(QStringLiteral("apps/mailer.desktop"));
    writeTestFile(entry, "[Desktop Entry]\nName=Mailer\nExec=mailer --compose %u\nMimeType=x-scheme-handler/mailto;\n"
                         "[Desktop Action New]\nExec=other\n");
    ASSERT_EQ(Startwick::sendMail(entry, {QStringLiteral("/p/a b.jpg"), QStringLiteral("/p/c&d.pdf")}), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("mailer"));
    ASSERT_EQ(launcher->launches[0].arguments.size(), 2);
    EXPECT_EQ(launcher->launches[0].arguments[0], QStringLiteral("--compose"));
    const QString mailto = launcher->launches[0].arguments[1];
    EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:?attach="))) << mailto.toStdString();
    // Each attachment reads back as the file URL of its path, the & of the
    // second name not splitting the query.
    const QStringList parts = mailto.mid(8).split(QLatin1Char('&'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QUrl(QUrl::fromPercentEncoding(parts[0].mid(7).toLatin1())).toLocalFile(), QStringLiteral("/p/a b.jpg"));
    EXPECT_EQ(QUrl(QUrl::fromPercentEncoding(parts[1].mid(7).toLatin1())).toLocalFile(), QStringLiteral("/p/c&d.pdf"));
}

TEST_F(StartwickLaunch, ExecLinesExpandTheirFieldCodes)
{
    const QStringList files {QStringLiteral("/p/a b.pdf"), QStringLiteral("/p/c.pdf")};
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
        EXPECT_EQ(Startwick::execArguments(QString::fromUtf8(c.exec), files), c.words);
    }
}

TEST_F(StartwickLaunch, CoApplicationOpensAllFilesInOneRequestOnlyWhenInstalled)
{
    Startwick launcher;
    const QStringList files {QStringLiteral("/p/a.pdf"), QStringLiteral("/p/b.pdf")};
    EXPECT_EQ(launcher.sendOpenDocument(4, files), -43) << "nothing registered";
    launcher.setCoApplication(4, {true, true, QStringLiteral("Text Reader"), QStringLiteral("/opt/reader/bin/read")});
    EXPECT_EQ(launcher.sendOpenDocument(4, files), 0);
    ASSERT_EQ(this->launcher->launches.size(), 1u);
    EXPECT_EQ(this->launcher->launches[0].program, QStringLiteral("/opt/reader/bin/read"));
    EXPECT_EQ(this->launcher->launches[0].arguments, files);
}

} // namespace
