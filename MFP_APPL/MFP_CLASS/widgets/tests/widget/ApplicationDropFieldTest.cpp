// The application drop field: what counts as one application (desktop
// entries, programs an entry runs, links to either) and what is refused
// with the field left as it was.

#include "OneClickDDTextField.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a small home of its own with one program, photoedit, and one desktop entry that runs it.
// The field under test writes the dropped application's URL into `url`, and each test checks that
// URL together with the field's text.
class ApplicationDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The applications folder the entries are looked up in.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        // This folder is never created, so entries installed on the machine running the test
        // cannot change which application a program belongs to.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("system"))));
        apps = home.filePath(QStringLiteral("data/applications"));
        QDir().mkpath(apps);
        program = write(QStringLiteral("bin/photoedit"), "#!/bin/sh\n", true);
        // The Exec path is quoted and followed by the %F placeholder, so finding the entry from
        // its program means taking the command out of a full Exec line, not comparing the whole
        // value.
        write(QStringLiteral("data/applications/photoedit.desktop"),
            "[Desktop Entry]\nType=Application\nName=Photo Edit\nExec=\"" + program.toUtf8() + "\" %F\n");
        field.initDraggingFromURL(&url);
        // The check reads jobRunning each time it is asked, so a test can switch the answer after
        // the set-up.
        field.setBusyCheck([this] { return jobRunning; });
        field.setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }

    // Creates the folders in `name` as needed and returns the full path. The file is closed before
    // its permissions change, so the data is on disk by the time a drop looks at it.
    QString write(const QString& name, const QByteArray& data, bool executable = false)
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    // The target need not exist, which is how the broken link is made. The link's own folder must
    // exist already, as nothing is created here.
    QString link(const QString& name, const QString& target)
    {
        const QString path = home.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    }

    // Drags `paths` in and drops them; whether the enter was accepted.
    bool drop(const QStringList& paths)
    {
        // Both events point at this local data, which works because sendEvent delivers them before
        // it returns. The drop is sent even when the enter was refused, so a refusal has to hold
        // in the drop handler as well.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &enter);
        const bool accepted = enter.isAccepted();
        EXPECT_EQ(field.isInDragging(), accepted) << "highlighted only for a drop it takes";
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &dropped);
        EXPECT_FALSE(field.isInDragging());
        return accepted;
    }

    QTemporaryDir home;
    QString apps;
    QString program;
    bool jobRunning = false;   // what the owner answers
    // Declared before `field`, which was given its address, so the field is destroyed first.
    QUrl url;
    OneClickDDTextField field;
};

TEST_F(ApplicationDrop, TakesOneApplicationByItsEntry)
{
    // Canonical, because a temporary folder may itself be reached through a link, and the URL is
    // expected to name the real entry whichever of the four paths was dropped.
    const QString entry = QFileInfo(apps + QStringLiteral("/photoedit.desktop")).canonicalFilePath();
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        { "the entry itself", entry },
        { "the program its Exec runs", program },
        { "a link to the program", link(QStringLiteral("edit-link"), program) },
        { "a link to the entry", link(QStringLiteral("Photo Edit.desktop"), entry) },
    };
    // The URL and the text are reset for each case; otherwise the result of the case before would
    // satisfy the checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        url.clear();
        field.setText(QStringLiteral("before"));
        EXPECT_TRUE(drop({ c.path }));
        EXPECT_EQ(url, QUrl::fromLocalFile(entry));
        EXPECT_EQ(field.text(), QStringLiteral("Photo Edit"));
    }
}

TEST_F(ApplicationDrop, RefusesAnythingButOneApplicationAndLeavesTheField)
{
    const QString entry = apps + QStringLiteral("/photoedit.desktop");
    const QString other = write(QStringLiteral("data/applications/viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer-that-is-not-installed\n");
    // Executable just like photoedit, but named in no entry's Exec line, so being a program is not
    // enough.
    const QString stray = write(QStringLiteral("bin/stray"), "#!/bin/sh\n", true);
    struct Case {
        const char* name;
        QStringList paths;
    };
    const Case cases[] = {
        { "two applications", { entry, other } },
        { "a picture", { write(QStringLiteral("IMG_0001.jpg"), "jpeg") } },
        { "a program no entry runs", { stray } },
        { "a folder", { apps } },
        { "a link entry", { write(QStringLiteral("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=file:///\n") } },
        { "a hidden entry",
            { write(QStringLiteral("gone.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=true\n") } },
        { "an entry without a command", { write(QStringLiteral("empty.desktop"), "[Desktop Entry]\nType=Application\nName=Empty\n") } },
        { "a broken link", { link(QStringLiteral("dangling"), home.filePath(QStringLiteral("nowhere"))) } },
        { "a missing file", { home.filePath(QStringLiteral("missing.desktop")) } },
        { "no files", {} },
    };
    // Nothing is reset between the cases: a refusal must leave both values alone, so one wrong
    // write would show in its own case and in those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(drop(c.paths));
        EXPECT_TRUE(url.isEmpty());
        EXPECT_EQ(field.text(), QStringLiteral("before"));
    }
}

TEST_F(ApplicationDrop, RefusedWhileAOneClickJobRunsOrWithNowhereToPutIt)
{
    jobRunning = true;
    EXPECT_FALSE(drop({ program }));
    EXPECT_TRUE(url.isEmpty());
    EXPECT_EQ(field.text(), QStringLiteral("before"));
    jobRunning = false;

    // This field never gets a URL to write to. The drop goes to it directly, without an enter
    // event first, so the drop handler alone has to refuse it.
    OneClickDDTextField unowned;
    unowned.setText(QStringLiteral("before"));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(program) });
    QDropEvent dropped(QPointF(5, 5), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&unowned, &dropped);
    EXPECT_EQ(unowned.text(), QStringLiteral("before"));
}

} // namespace
