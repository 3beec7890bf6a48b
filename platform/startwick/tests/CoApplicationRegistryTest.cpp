// The co-applications a model works with: its application list names them by
// desktop-entry id, entry n standing for launch purpose n; what is installed
// and how it opens files comes from the entry found.

#include "Startwick.h"
#include "TestPaths.h"

#include "ModelDescription.h"
#include "SaneDeviceDescription.h"

#include "RecordingProcessLauncher.h"
#include "TempHome.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The fixture sets up three named purposes in different states: 1 is named by the list but has no
// entry file, 3 and 4 are named and installed. The other slots stay empty, so one list covers an
// application that is unknown, known only by name, or ready to start.
class CoApplicationRegistry : public TempHome {
protected:
    void SetUp() override
    {
        // The base set-up comes first because path() and home(), used below, belong to it.
        TempHome::SetUp();
        // Only the applications this test writes.
        setEnv("XDG_DATA_DIRS", path(QStringLiteral("system-share")));
        // Launches are recorded here instead of being run, and the tests read them back from
        // launches. The pointer only refers to the recorder and does not own it.
        launcher = &RecordingProcessLauncher::install();
        apps = home() + QStringLiteral("/.local/share/applications/");
        // The entry ends in %F, so it takes several files at once. Its application/pdf type is
        // there to be left out: the first test expects only the three image types for purpose 3,
        // while purpose 4 keeps application/pdf.
        writeTestFile(apps + QStringLiteral("tsr-test-editor.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Picture Editor\nExec=editor --new %F\n"
                      "MimeType=image/jpeg;image/tiff;image/png;application/pdf;\n");
        writeTestFile(apps + QStringLiteral("tsr-test-reader.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Text Reader\nExec=reader %f\n"
                      "MimeType=application/pdf;\n");
        // No file of this id is written during set-up, which makes purpose 1 the case of an
        // application that is named but not installed.
        list[1] = {QStringLiteral("tsr-test-print.desktop"), QStringLiteral("Photo Print"), fourcc("PYMK"), {}};
        list[3] = {QStringLiteral("tsr-test-editor.desktop"), QStringLiteral("Editor"), fourcc("ARCW"), {}};
        // This id lacks the .desktop suffix, yet it has to find tsr-test-reader.desktop, so both
        // spellings of an id must lead to the same file.
        list[4] = {QStringLiteral("tsr-test-reader"), QStringLiteral("Reader"), fourcc("TEXT"), {}};
    }

    RecordingProcessLauncher* launcher = nullptr;
    QString apps;
    // Nine slots give the indexes 0 to 8. Value initialisation leaves each slot that SetUp does
    // not fill without an id, which counts as no application.
    std::array<ModelApplication, 9> list {};
};

TEST_F(CoApplicationRegistry, ModelEntriesBecomeTheApplicationsOfTheirPurposes)
{
    Startwick startwick;
    startwick.updateApplInfo(list);
    // known means that the list names an application for the purpose, installed that its entry
    // file was found. Purpose 1 has the first without the second, and its name then comes from the
    // list instead of from an entry.
    const struct {
        const char* name;
        int code;
        bool known;
        bool installed;
        QString installName;
        FourCharCode creator;
        std::uint8_t plural;
        QStringList types;
    } cases[] = {
        {"namedButNotInstalledKeepsTheModelsName", 1, true, false, QStringLiteral("Photo Print"), fourcc("PYMK"), 0, {}},
        {"emptyEntryIsNoApplication", 2, false, false, QString(), 0, 0, {}},
        {"fileListLineTakesSeveralFiles", 3, true, true, QStringLiteral("Picture Editor"), fourcc("ARCW"), 1,
         {QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"), QStringLiteral("image/png")}},
        {"oneFileLineTakesOne", 4, true, true, QStringLiteral("Text Reader"), fourcc("TEXT"), 0,
         {QStringLiteral("application/pdf")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startwick.enableAppl(c.code), c.known);
        EXPECT_EQ(startwick.existAppl(c.code), c.installed);
        EXPECT_EQ(startwick.getLaunchAppl_Code2InstallName(c.code), c.installName);
        // The checks below also read this record for purpose 2, where the call answers false, so
        // it starts zeroed to have defined values.
        LaunchApplInfo info {};
        ASSERT_EQ(startwick.getLaunchApplInfo(c.code, &info), c.known);
        // enable in this record follows the installed state, unlike enableAppl(), which follows
        // the list. For purpose 1 enableAppl() is true and this field is 0.
        EXPECT_EQ(info.enable, c.installed ? 1 : 0);
        EXPECT_EQ(Startwick::resolvedAlias(info).isEmpty(), !c.installed);
        EXPECT_EQ(info.creator, c.creator);
        EXPECT_EQ(info.supportPluralFiles, c.plural);
        QStringList types;
        // The record has a fixed row of slots, so unused ones are skipped. A slot holds no text
        // itself; the shared object table turns it into the string.
        for (const ObjectSlot& slot : info.supportedFileTypes) {
            if (!slot.isEmpty())
                types.append(ObjectTable::shared().string(slot));
        }
        EXPECT_EQ(types, c.types);
        if (c.known)
            EXPECT_EQ(info.appDispName.toString(), c.installName);
    }
    EXPECT_EQ(startwick.getPurposeIDFromCreator(fourcc("TEXT")), 4);
    // A creator that no entry carries gives 0, so 0 has to be read as "no purpose" by callers.
    EXPECT_EQ(startwick.getPurposeIDFromCreator(fourcc("ZZZZ")), 0);
    Startwick::ApplInformation editor;
    ASSERT_TRUE(startwick.getApplInfoByCreator(fourcc("ARCW"), &editor));
    EXPECT_TRUE(editor.valid);
    EXPECT_TRUE(editor.enable);
    EXPECT_EQ(editor.location, startwick.application(3).launchPath) << "the one-click window stores where it starts";
    EXPECT_FALSE(editor.location.isEmpty());
    Startwick::ApplInformation printing;
    ASSERT_TRUE(startwick.getApplInfoByCreator(fourcc("PYMK"), &printing));
    EXPECT_FALSE(printing.valid) << "named by the model, not installed";
    // Here enable stays true for an application that is only named, and valid tells whether it is
    // installed. In LaunchApplInfo the field called enable carries the installed state, so the two
    // records must not be read alike.
    EXPECT_TRUE(printing.enable);
    EXPECT_TRUE(printing.location.isEmpty()) << "nothing to start";
}

TEST_F(CoApplicationRegistry, RecordOpensItsFilesThroughTheEntryAndAMissingOneStartsNothing)
{
    Startwick startwick;
    startwick.updateApplInfo(list);
    // The space in the first name shows whether a path stays one argument. Both files go out in a
    // single launch because the editor's line has %F.
    const QList<QUrl> files {QUrl::fromLocalFile(QStringLiteral("/p/a b.jpg")),
                             QUrl::fromLocalFile(QStringLiteral("/p/c.jpg"))};
    LaunchApplInfo editor {};
    ASSERT_TRUE(startwick.getLaunchApplInfo(3, &editor));
    EXPECT_EQ(startwick.sendOpenDocumentToSig_ApplInfo(editor, files), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("editor"));
    EXPECT_EQ(launcher->launches[0].arguments,
              (QStringList {QStringLiteral("--new"), QStringLiteral("/p/a b.jpg"), QStringLiteral("/p/c.jpg")}));

    LaunchApplInfo printing {};
    ASSERT_TRUE(startwick.getLaunchApplInfo(1, &printing));
    // The record was obtained without error, since the purpose is known, and only opening files
    // with it fails. The unchanged launch count below shows that neither failing call started
    // anything.
    EXPECT_EQ(startwick.sendOpenDocumentToSig_ApplInfo(printing, files), -43);
    // The first argument is not a launch purpose: the reader of purpose 4 is installed, yet the
    // call fails until the photo-print entry exists. The call with 0 further down starts that same
    // photo-print application.
    EXPECT_EQ(startwick.launchFelwx(4, {QStringLiteral("/p/c.jpg")}), -43);
    EXPECT_EQ(launcher->launches.size(), 1u);

    // Installed later: the photo-print application is recognised and started.
    writeTestFile(apps + QStringLiteral("tsr-test-print.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Prints\nExec=prints %U\n");
    startwick.updateApplInfo(list);
    // The record is fetched again because the earlier copy was filled while the application was
    // missing. The editor record below is still the one from before the update.
    ASSERT_TRUE(startwick.getLaunchApplInfo(1, &printing));
    EXPECT_TRUE(startwick.isFelwxAtPath(Startwick::resolvedAlias(printing)));
    EXPECT_FALSE(startwick.isFelwxAtPath(Startwick::resolvedAlias(editor)));
    EXPECT_EQ(startwick.launchFelwx(0, {QStringLiteral("/p/c.jpg")}), 0);
    ASSERT_EQ(launcher->launches.size(), 2u);
    EXPECT_EQ(launcher->launches[1].program, QStringLiteral("prints"));
    // This entry asks for %U, so the file arrives as a file URL, where the editor's %F gave plain
    // paths.
    EXPECT_EQ(launcher->launches[1].arguments, QStringList {QStringLiteral("file:///p/c.jpg")});
}

TEST_F(CoApplicationRegistry, ARegisteredApplicationTakesThePlaceOfTheModels)
{
    Startwick startwick;
    startwick.updateApplInfo(list);
    // The registration follows updateApplInfo() and replaces what the list gave for purpose 3
    // only. Its launch path is a program and not an entry file, so that path itself is what gets
    // started.
    startwick.setCoApplication(3, {true, true, QStringLiteral("Other"), QStringLiteral("/opt/other/bin/other")});
    EXPECT_EQ(startwick.getLaunchAppl_Code2InstallName(3), QStringLiteral("Other"));
    EXPECT_EQ(startwick.sendOpenDocument(3, {QStringLiteral("/p/a.jpg")}), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("/opt/other/bin/other"));
    EXPECT_EQ(startwick.getLaunchAppl_Code2InstallName(4), QStringLiteral("Text Reader")) << "the others stay";
}

TEST_F(CoApplicationRegistry, TheCurrentPrintersModelNamesTheApplications)
{
    // The display name and command differ from what the id suggests, so "Retouch" and "retouch"
    // below can only come from this file.
    writeTestFile(apps + QStringLiteral("gimp.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Retouch\nExec=retouch %U\n");
    // The lambda supplies one fixed device in place of a search for connected ones, which keeps
    // the test independent of the machine.
    ModelDescription model([] { return QList<SaneDeviceDescription> {{QStringLiteral("tessaro:mfp-a4")}}; });
    ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
    Str255 printer;
    printer.assign(QStringLiteral("Tessaro Virtual MFP A4"));
    ASSERT_EQ(model.setDatabaseByPrinterName(printer, Str255 {}), kNoErr);
    Startwick startwick;
    // The application list now comes from the model description instead of the hand-made array, so
    // the database folder and the printer have to be set before this call.
    ASSERT_TRUE(startwick.initializeAppInfo(&model));
    EXPECT_TRUE(startwick.existAppl(3));
    EXPECT_EQ(startwick.getLaunchAppl_Code2InstallName(3), QStringLiteral("Retouch"));
    EXPECT_TRUE(startwick.enableAppl(4)) << "named by the model";
    EXPECT_FALSE(startwick.existAppl(4)) << "but not installed here";
    EXPECT_EQ(startwick.getPurposeIDFromCreator(fourcc("ZEDI")), 2) << "the disc-label entry";
    EXPECT_FALSE(startwick.enableAppl(8)) << "an entry the model leaves empty";
    EXPECT_EQ(startwick.sendOpenDocument(3, {QStringLiteral("/p/a.jpg")}), 0);
    ASSERT_EQ(launcher->launches.size(), 1u);
    EXPECT_EQ(launcher->launches[0].program, QStringLiteral("retouch"));
}

} // namespace
