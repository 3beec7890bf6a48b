// A save that was killed leaves its hidden temporary in the user's folder or
// in a dated sub-folder of it; the next start removes those of ours whose
// writer no longer runs from every stored save folder and its dated
// sub-folders, and nothing else.

#include "CoreFixture.h"

#include "PreferenceManager.h"
#include "ProcessServices.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using StaleTemporaries = CoreFixture;

// A pid beyond the kernel's limit: no process runs it.
constexpr qint64 kNoOwnerProcess = 0x7FFFFFF0;

TEST_F(StaleTemporaries, AreRemovedAtStartFromEveryStoredSaveFolder)
{
    const QString autoSave = path(QStringLiteral("Pictures/Mine"));
    const QString lastSave = path(QStringLiteral("Documents/Letters"));
    const QString oneClick = path(QStringLiteral("Scans/OneClick"));
    for (const QString& folder : {autoSave, lastSave, oneClick})
        ASSERT_TRUE(QDir().mkpath(folder));

    start();
    OneClickRecords records {};
    QUrl application;
    ASSERT_TRUE(core->mGetOneClickPref(&records, &application, str255(gMFPGlobal.printerName)));
    const QByteArray native = QFile::encodeName(oneClick);
    std::memset(records[0].folderCStr, 0, sizeof(records[0].folderCStr));
    std::memcpy(records[0].folderCStr, native.constData(), static_cast<std::size_t>(native.size()));
    ASSERT_TRUE(core->mSetCurrentOneClickPref(records, application, str255(gMFPGlobal.printerName)));
    quit();

    QVariantList lastSaveDirs;
    for (int i = 0; i < 9; ++i)
        lastSaveDirs << lastSave;
    QVariantMap stored;
    ASSERT_TRUE(PreferenceManager::sharedManager().readPref(&stored));
    stored.insert(QStringLiteral("autoSaveDir"), autoSave);
    stored.insert(QStringLiteral("lastSaveDirs"), lastSaveDirs);
    ASSERT_TRUE(PreferenceManager::sharedManager().writePref(stored));
    PreferenceManager::setSharedForTest(nullptr);

    const qint64 self = ProcessServices::currentPid();
    const QString stale = QStringLiteral(".tsr-%1-4242-AbCdEfGh.pdf").arg(kNoOwnerProcess);
    const QStringList kept {
        QStringLiteral(".tsr-%1-%2-AbCdEfGh.pdf").arg(self).arg(ProcessServices::startTime(self)), // a save running now
        QStringLiteral(".tsr-AbCdEfGh.pdf"),                                                      // not a name of ours
        QStringLiteral("Scan_0001.pdf"),
    };
    // Where in a save folder the temporaries lie, and whether the stale one goes.
    struct Place {
        const char* subFolder;
        bool swept;
    };
    const Place places[] = {
        {"", true},
        {"Save_20240101", true},        // a dated sub-folder of an earlier day
        {"Save_2024010", false},        // not a date
        {"Letters", false},             // the user's own sub-folder
        {"Save_20240102/Save_20240103", false}, // only the first level
    };
    for (const QString& folder : {autoSave, lastSave, oneClick})
        for (const Place& place : places)
            for (const QString& name : kept + QStringList {stale})
                writeTestFile(folder + QLatin1Char('/') + QLatin1String(place.subFolder) + QLatin1Char('/') + name, "");
    // A link to a dated folder elsewhere is not followed.
    const QString elsewhere = path(QStringLiteral("Elsewhere"));
    writeTestFile(elsewhere + QLatin1Char('/') + stale, "");
    ASSERT_TRUE(QFile::link(elsewhere, autoSave + QStringLiteral("/Save_20240104")));

    start();
    EXPECT_EQ(gMFPGlobal.autoSaveDir.pathNSStr, autoSave);
    for (const QString& folder : {autoSave, lastSave, oneClick}) {
        for (const Place& place : places) {
            const QString at = folder + QLatin1Char('/') + QLatin1String(place.subFolder) + QLatin1Char('/');
            EXPECT_EQ(QFileInfo::exists(at + stale), !place.swept) << at.toStdString();
            for (const QString& name : kept)
                EXPECT_TRUE(QFileInfo::exists(at + name)) << (at + name).toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QLatin1Char('/') + stale));
}

} // namespace
