// The index wrapper: set-up and the first launch, the one-time import of an
// older store, stores that cannot be loaded, the store written at release
// and in a push-scan instance, categories and their names, pictures, and
// filing with detection.

#include "WrapperFixture.h"

#include "ShelfwrightTestSeams.h"
#include "ShelfwrightWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Wrapper = WrapperFixture;

// Builds the item map the tests pass to the wrapper and expect back from it. The attribute key
// goes in only when it is not zero, because QVariantMap equality compares keys as well as values:
// a user category comes back without that key, so an explicit 0 here would make the list
// comparisons fail.
QVariantMap category(const char* name, IndexCode code, int attribute)
{
    QVariantMap item {{QStringLiteral("kFileNameOfIndexItem"), QString::fromUtf8(name)},
                      {QStringLiteral("kIndexOfIndexItem"), code}};
    if (attribute)
        item.insert(QStringLiteral("kAttributeOfIndexItem"), attribute);
    return item;
}

// The order matters, since the lists are compared element by element. Tests that add user
// categories append them after the "My Categories" entry, which is where getAllIndex puts them.
QVariantList presets()
{
    return {category("Photos", 1000000, 7), category("Photos with People", 1010000, 7),
        category("Other Photos", 1090000, 7), category("Documents", 2000000, 7),
        category("Business Cards", 2010000, 7), category("Postcards", 2020000, 7),
        category("Letter and A4 Documents", 2030000, 7), category("PDF Documents", 2040000, 7),
        category("Other Documents", 2090000, 7), category("My Categories", 9000000, 7)};
}

// The stored values end with one NUL byte that counts towards their size, so the expected bytes
// need it too. QByteArray(text) stops before the terminator of the literal, hence the explicit
// append.
QByteArray data(const char* text)
{
    return QByteArray(text) + '\0';
}

TEST_F(Wrapper, FirstLaunchNamesThePresetsAndReleaseWritesBothKeys)
{
    auto wrapper = std::make_unique<ShelfwrightWrapper>();
    // A store that does not exist gives the same code as one that cannot be parsed. The presets
    // are there all the same, as the next check shows.
    EXPECT_EQ(wrapper->loadErr(), kIDXUnreadable);
    QVariantList categories;
    EXPECT_EQ(wrapper->getAllIndex(&categories, 13), kIndexNoErr);
    EXPECT_EQ(categories, presets());
    // Listing the categories must not create the file. That makes the store read after the reset
    // the work of the release alone.
    EXPECT_FALSE(QFile::exists(store()));
    wrapper.reset();
    const QVariantMap written = readStore();
    // Ten presets are in the index at this point, yet each key holds just its version line:
    // presets are not written to the store, and no picture has been filed.
    EXPECT_EQ(written.value(QStringLiteral("IDXIndex")).toByteArray(), data("ShelfwrightVer2.0\n"));
    EXPECT_EQ(written.value(QStringLiteral("IDXImage")).toByteArray(), data("ShelfwrightVer2.0\n"));
    // The mask picks out the read bits for group and others, so the result is 0 when neither may
    // read the store.
    EXPECT_EQ(QFileInfo(store()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(Wrapper, OnlyTheNewestOlderStoreIsImportedAndOnlyOnce)
{
    // The two older stores use different codes, so the lookups tell which one was taken. A stored
    // pair a/b stands for a * 1000000 + b * 10000: 9/10 is 9100000 and 9/11 is 9110000.
    const QString a = picture(QStringLiteral("a.jpg"));
    writeStore(configFolder() + QStringLiteral("/org.tessaro.legacy.TESRX31.index.plist"),
        "ShelfwrightVer1.0\n9/10,0,From 31\n", "ShelfwrightVer1.0\n9/10,0," + a.toUtf8() + "\n");
    writeStore(configFolder() + QStringLiteral("/org.tessaro.legacy.TESRX20.index.plist"),
        "ShelfwrightVer1.0\n9/11,0,From 20\n", "ShelfwrightVer1.0\n");
    {
        ShelfwrightWrapper wrapper;
        // The import does not hide that the current store was missing: loadErr still reports it.
        // Leaving this block releases the wrapper, which writes the imported entries under the
        // current name for the second half of the test.
        EXPECT_EQ(wrapper.loadErr(), kIDXUnreadable);
        EXPECT_EQ(ShelfwrightWrapper::getIndexName(9100000), QStringLiteral("From 31"));
        EXPECT_TRUE(ShelfwrightWrapper::getIndexName(9110000).isNull());
        IndexCode code = kUnclassifiedIndex;
        EXPECT_EQ(wrapper.easySearchImage(a, &code), kIndexNoErr);
        EXPECT_EQ(code, 9100000);
    }
    // The older store now holds a different category, 9/12. A second import would make 9120000
    // known, while "From 31" can now come only from the current store.
    writeStore(configFolder() + QStringLiteral("/org.tessaro.legacy.TESRX31.index.plist"),
        "ShelfwrightVer1.0\n9/12,0,Later\n", "ShelfwrightVer1.0\n");
    ShelfwrightWrapper again;
    EXPECT_EQ(again.loadErr(), kIndexNoErr);
    EXPECT_EQ(ShelfwrightWrapper::getIndexName(9100000), QStringLiteral("From 31"));
    EXPECT_TRUE(ShelfwrightWrapper::getIndexName(9120000).isNull());
}

TEST_F(Wrapper, AStoreThatFailsToLoadIsKeptAsideNeverOverwritten)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::int32_t loadErr;
    };
    const Case cases[] = {
        {"notAPropertyList", "not a store", kIDXUnreadable},
        {"olderVersionUnderTheCurrentName", {}, kIDXBadVersion},
        {"again", "still not a store", kIDXUnreadable},
    };
    const QStringList asideNames = {QStringLiteral(".bad"), QStringLiteral(".bad.1"), QStringLiteral(".bad.2")};
    // The rounds depend on each other. Each one leaves its aside file in place and removes just
    // the store, so the next round finds the earlier names taken and moves on from .bad to .bad.1
    // and then .bad.2.
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        // Empty bytes select a well-formed store that carries the 1.0 version line, to reach
        // kIDXBadVersion rather than kIDXUnreadable.
        if (c.bytes.isEmpty())
            writeStore(store(), "ShelfwrightVer1.0\n9/10,0,Old\n", "ShelfwrightVer1.0\n");
        else
            writeTestFile(store(), c.bytes);
        // The bytes are read back from disk because writeStore encodes its arguments into a file.
        // The aside copy has to match that file exactly, not the text passed in.
        QFile original(store());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        {
            ShelfwrightWrapper wrapper;
            EXPECT_EQ(wrapper.loadErr(), c.loadErr) << c.name;
            // Gives the wrapper something to write at release, so the new store really does
            // replace the bad one at the same path.
            EXPECT_EQ(wrapper.easyChangeImage(picture(QStringLiteral("b.jpg")), 1090000), kIndexNoErr);
        }
        QFile aside(store() + asideNames[i]);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(aside.readAll(), before) << c.name;
        // What the release wrote loads next time.
        ShelfwrightWrapper next;
        EXPECT_EQ(next.loadErr(), kIndexNoErr) << c.name;
        // The explicit release puts the closing write before the remove. The destructor of next
        // runs only at the end of the loop body, after the file has been deleted.
        next.releaseShelfwright();
        ASSERT_TRUE(QFile::remove(store()));
    }
}

TEST_F(Wrapper, WithoutAStoreFolderNothingIsWritten)
{
    // An ordinary file sits at the folder's path, so the folder can be neither found nor created.
    // The index must still work in memory: categories are listed and a filing succeeds, while the
    // explicit write reports an error.
    writeTestFile(configFolder(), "a file where the folder should be");
    {
        ShelfwrightWrapper wrapper;
        EXPECT_NE(wrapper.loadErr(), kIndexNoErr);
        QVariantList categories;
        wrapper.getAllIndex(&categories, 13);
        EXPECT_EQ(categories, presets());
        EXPECT_EQ(wrapper.easyChangeImage(QStringLiteral("/p/a.jpg"), 1090000), kIndexNoErr);
        EXPECT_NE(wrapper.writeIDXFile(), kIndexNoErr);
    }
    // Read after the block, so that the write attempted at release is covered as well as the
    // explicit one.
    QFile stillAFile(configFolder());
    ASSERT_TRUE(stillAFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(stillAFile.readAll(), QByteArray("a file where the folder should be"));
}

TEST_F(Wrapper, UserCategoriesGoToTheStoreBesideOtherKeys)
{
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n", {{QStringLiteral("ThirdKey"), QStringLiteral("kept")}});
    {
        ShelfwrightWrapper wrapper;
        ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
        // The name contains a comma on purpose. It is the last field of its stored line, so it is
        // written as it stands: 9/10,0,Holiday, summer.
        QVariantMap first = category("Holiday, summer", 9000000, 0);
        ASSERT_EQ(wrapper.addIndex(first), kIndexNoErr);
        // addIndex uses its map both ways: the caller passes the parent code 9000000 and gets the
        // new code back in the same key. The first child is 9100000 and the next, 10000 higher, is
        // 9110000.
        EXPECT_EQ(first.value(QStringLiteral("kIndexOfIndexItem")).toInt(), 9100000);
        QVariantMap second = category("Receipts", 9000000, 0);
        ASSERT_EQ(wrapper.addIndex(second), kIndexNoErr);
        QVariantMap again = category("Receipts", 9000000, 0);
        // A name already present under the same parent is refused, and the list below confirms
        // that no third entry was added.
        EXPECT_EQ(wrapper.addIndex(again), kIDXIndexExists);
        QVariantList categories;
        wrapper.getAllIndex(&categories, 13);
        QVariantList expected = presets();
        expected << category("Holiday, summer", 9100000, 0) << category("Receipts", 9110000, 0);
        EXPECT_EQ(categories, expected);
    }
    const QVariantMap written = readStore();
    EXPECT_EQ(written.value(QStringLiteral("IDXIndex")).toByteArray(),
        data("ShelfwrightVer2.0\n9/10,0,Holiday, summer\n9/11,0,Receipts\n"));
    EXPECT_EQ(written.value(QStringLiteral("ThirdKey")).toString(), QStringLiteral("kept"));
}

TEST_F(Wrapper, CategoryNamesAndEdits)
{
    ShelfwrightWrapper wrapper;
    EXPECT_EQ(wrapper.categoryIndexName(1090000), QStringLiteral("Photos: Other Photos"));
    EXPECT_EQ(wrapper.categoryIndexName(2090000), QStringLiteral("Documents: Other Documents"));
    EXPECT_EQ(wrapper.categoryIndexName(kUnclassifiedIndex), QStringLiteral("Unclassified"));
    QString name = QStringLiteral("unchanged");
    // On a failed lookup the output string keeps its old value, so a caller must look at the
    // result code before using the name.
    EXPECT_EQ(wrapper.easySearchIndex(3000000, &name), kIDXNoIndex);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(wrapper.easySearchIndex(2040000, &name), kIndexNoErr);
    EXPECT_EQ(name, QStringLiteral("PDF Documents"));

    QVariantMap added = category("Trips", 9000000, 0);
    ASSERT_EQ(wrapper.addIndex(added), kIndexNoErr);
    QVariantMap renamed = category("Journeys", 9100000, 0);
    EXPECT_EQ(wrapper.changeIndex(renamed), kIndexNoErr);
    EXPECT_EQ(ShelfwrightWrapper::getIndexName(9100000), QStringLiteral("Journeys"));
    // The map carries no attribute, as category() leaves out a zero. The refusal therefore rests
    // on what the index holds for the code, not on what the caller says about it.
    QVariantMap preset = category("Renamed", 2040000, 0);
    EXPECT_EQ(wrapper.changeIndex(preset), kIDXProtected);
    QVariantMap removed {{QStringLiteral("kIndexOfIndexItem"), 9100000}};
    EXPECT_EQ(wrapper.removeIndex(removed), kIndexNoErr);
    // The 0 passed in is replaced by the stored attribute, 7. Starting from another value shows
    // that searchIndex fills the map in.
    QVariantMap lookup {{QStringLiteral("kIndexOfIndexItem"), 2040000}, {QStringLiteral("kAttributeOfIndexItem"), 0}};
    EXPECT_EQ(wrapper.searchIndex(lookup), kIndexNoErr);
    EXPECT_EQ(lookup.value(QStringLiteral("kAttributeOfIndexItem")).toInt(), 7);
}

TEST_F(Wrapper, PicturesFiledFoundAndListed)
{
    ShelfwrightWrapper wrapper;
    const QString a = picture(QStringLiteral("a.jpg"));
    const QString b = picture(QStringLiteral("sub/b.pdf"));
    const QString c = picture(QStringLiteral("sub/c.jpg"));
    EXPECT_EQ(wrapper.easyChangeImage(a, 1090000), kIndexNoErr);
    EXPECT_EQ(wrapper.easyChangeImage(b, 2040000), kIndexNoErr);
    EXPECT_EQ(wrapper.easyChangeImage(c, 1010000), kIndexNoErr);
    EXPECT_EQ(wrapper.easyChangeImage(QString(), 1090000), kIndexNoPathErr);

    // A link names the picture it leads to.
    const QString link = path(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(a, link));
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(wrapper.easySearchImage(link, &code), kIndexNoErr);
    EXPECT_EQ(code, 1090000);
    code = kUnclassifiedIndex;
    EXPECT_EQ(wrapper.easySearchImage(path(QStringLiteral("pictures/none.jpg")), &code), kIndexNotIndexedErr);
    EXPECT_EQ(code, kUnclassifiedIndex);
    EXPECT_EQ(wrapper.easySearchImage(QString(), &code), kIndexNoPathErr);

    const QString folder = QFileInfo(a).absolutePath();
    QVariantList all;
    EXPECT_EQ(wrapper.easyGetImages(folder, std::nullopt, &all), kIndexNoErr);
    const auto row = [](const QString& file, IndexCode index) {
        return QVariantMap {{QStringLiteral("kFileNameOfIndexItem"), file}, {QStringLiteral("kIndexOfIndexItem"), index}};
    };
    // The order is pinned and is not the filing order (a, b, c) nor that of ascending codes (c, a,
    // b). Pictures in the subfolder are included.
    EXPECT_EQ(all, (QVariantList {row(a, 1090000), row(c, 1010000), row(b, 2040000)}));
    QVariantList photos;
    // A top-level code also matches its children, here 1010000 and 1090000, and an empty folder is
    // accepted as no limit. This listing puts c before a, the reverse of the folder listing above.
    EXPECT_EQ(wrapper.easyGetImages(QString(), 1000000, &photos), kIndexNoErr);
    EXPECT_EQ(photos, (QVariantList {row(c, 1010000), row(a, 1090000)}));
    QVariantList none;
    // No match is reported as kIndexNotIndexedErr, not as success with an empty list.
    EXPECT_EQ(wrapper.easyGetImages(folder, 9000000, &none), kIndexNotIndexedErr);
    EXPECT_TRUE(none.isEmpty());

    // Filing under kUnclassifiedIndex removes the entry, so the search that follows no longer
    // finds the picture.
    EXPECT_EQ(wrapper.easyChangeImage(a, kUnclassifiedIndex), kIndexNoErr);
    EXPECT_EQ(wrapper.easySearchImage(a, &code), kIndexNotIndexedErr);
}

TEST_F(Wrapper, PushScanFilingsAreWrittenAtOnceScanTimeFilingsNot)
{
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n");
    ShelfwrightWrapper wrapper;
    ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
    wrapper.setPushScanMode(true);
    EXPECT_FALSE(wrapper.isSetUpedNotification());
    const QString page = picture(QStringLiteral("scan/IMG_0001.jpg"));
    const QString saved = picture(QStringLiteral("saved/scan.pdf"));

    wrapper.setTempRegMode(true);
    EXPECT_EQ(wrapper.easyChangeImage(page, 1090000), kIndexNoErr);
    // The filing was accepted in memory, but under the temporary flag it leaves the stored image
    // list as it was, even in push-scan mode.
    EXPECT_EQ(readStore().value(QStringLiteral("IDXImage")).toByteArray(), data("ShelfwrightVer2.0\n"));

    // Another instance's store merges in before the next filing.
    writeStore(store(), "ShelfwrightVer2.0\n9/10,0,From the other instance\n", "ShelfwrightVer2.0\n");
    wrapper.setTempRegMode(false);
    // The clock is not advanced between this call and the read below: in push-scan mode a
    // permanent filing writes the store within the call. The category from the other instance has
    // to be in memory afterwards, which shows that the store is read before it is written.
    EXPECT_EQ(wrapper.easyChangeImage(saved, 2040000), kIndexNoErr);
    EXPECT_EQ(ShelfwrightWrapper::getIndexName(9100000), QStringLiteral("From the other instance"));
    const QByteArray images = readStore().value(QStringLiteral("IDXImage")).toByteArray();
    EXPECT_TRUE(images.contains("2/4,0," + saved.toUtf8() + "\n")) << images.constData();
}

TEST_F(Wrapper, UndecidedPicturesAndTheirDefaults)
{
    struct Case {
        const char* name;
        std::int32_t imageType;
        bool temporary;
        std::int32_t result;
        IndexCode filed;
    };
    // The files cannot be decoded, so only the hints decide: a photo or a
    // document needs its pixels, a photo without further analysis does not.
    const Case cases[] = {
        {"scannedPhoto", 2, true, kIndexNoErr, 1090000},
        {"noTypeHint", 0, true, kIndexNoErr, 1090000},
        {"scannedDocument", 1, true, kIndexNoErr, 2090000},
        {"otherType", 5, true, kIndexNoErr, 1090000},
        {"notAScan", 1, false, kIndexNoPathErr, kUnclassifiedIndex},
    };
    ShelfwrightWrapper wrapper;
    for (const Case& c : cases) {
        const QString file = picture(QLatin1String(c.name) + QStringLiteral(".jpg"));
        wrapper.setTempRegMode(c.temporary);
        IDXDSDATA data {};
        data.imageType = c.imageType;
        // With undecodable files a temporary filing falls back on a default: hint 1 gives 2090000,
        // and hints 0, 2 and 5 give 1090000. Without the temporary flag there is no default, so
        // the call fails and nothing is filed.
        EXPECT_EQ(wrapper.setImageAutoClassificationToShelfwright(file, data), c.result) << c.name;
        IndexCode code = kUnclassifiedIndex;
        // The result is not checked because the last case is not in the index. There code keeps
        // its starting value, which is what the table expects.
        wrapper.easySearchImage(file, &code);
        EXPECT_EQ(code, c.filed) << c.name;
    }
    // 5 is an arbitrary marker: an empty path must leave the output untouched.
    IndexCode code = 5;
    EXPECT_EQ(wrapper.easyDetectScene(QString(), &code, IDXDSDATA {}), kIndexNoPathErr);
    EXPECT_EQ(code, 5);
}

TEST_F(Wrapper, AFailedCategoryWriteIsReported)
{
    ShelfwrightWrapper wrapper;
    // Names so long that the categories alone pass the store's 16 MiB.
    const QString longName(1 << 20, QLatin1Char('n'));
    // The loop number keeps the thirteen names distinct, since a repeated name would be refused
    // with kIDXIndexExists.
    for (int i = 0; i < 13; ++i) {
        QVariantMap item {{QStringLiteral("kFileNameOfIndexItem"), longName + QString::number(i)},
                          {QStringLiteral("kIndexOfIndexItem"), 9000000}};
        ASSERT_EQ(wrapper.addIndex(item), kIndexNoErr);
    }
    wrapper.easyChangeImage(picture(QStringLiteral("a.jpg")), 1090000);
    EXPECT_EQ(wrapper.writeIDXFile(), kIDXFailed);
    // The two keys fail separately. The categories are left out, yet the picture filing still
    // reaches the store, and the error code is the caller's sign that the write was partial.
    const QVariantMap written = readStore();
    EXPECT_FALSE(written.contains(QStringLiteral("IDXIndex")));
    EXPECT_TRUE(written.value(QStringLiteral("IDXImage")).toByteArray().contains("a.jpg"));
}

TEST_F(Wrapper, ChangesReachTheStoreOneWriteAboutASecondAfterTheFirst)
{
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n");
    ShelfwrightWrapper wrapper;
    ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
    const QString a = picture(QStringLiteral("a.jpg"));
    const QString b = picture(QStringLiteral("b.jpg"));
    const auto images = [this] { return readStore().value(QStringLiteral("IDXImage")).toByteArray(); };

    ASSERT_EQ(wrapper.easyChangeImage(a, 1090000), kIndexNoErr);
    // Stops one tick short of the write. The two changes that follow must not restart the delay:
    // if they did, the single tick further down would not be enough to bring the write on.
    clock.advance(ShelfwrightWrapper::kStoreWriteDelay - 1);
    ASSERT_EQ(wrapper.easyChangeImage(b, 2030000), kIndexNoErr);
    QVariantMap trips = category("Trips", 9000000, 0);
    ASSERT_EQ(wrapper.addIndex(trips), kIndexNoErr);
    EXPECT_EQ(images(), data("ShelfwrightVer2.0\n"));
    clock.advance(1);
    EXPECT_EQ(images(), data(("ShelfwrightVer2.0\n1/9,0," + a.toUtf8() + "\n2/3,0," + b.toUtf8() + "\n").constData()));
    EXPECT_EQ(readStore().value(QStringLiteral("IDXIndex")).toByteArray(), data("ShelfwrightVer2.0\n9/10,0,Trips\n"));
    // One write took both filings and the new category, and it leaves no timer behind.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Scan-time registrations alone write nothing.
    wrapper.setTempRegMode(true);
    ASSERT_EQ(wrapper.easyChangeImage(picture(QStringLiteral("IMG_0001.jpg")), 1090000), kIndexNoErr);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(Wrapper, EachFilingCarriesItsOwnRegistration)
{
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n");
    ShelfwrightWrapper wrapper;
    ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
    const QString kept = picture(QStringLiteral("classified.jpg"));
    const QString scanned = picture(QStringLiteral("IMG_0002.jpg"));

    // The shared flag, as another thread's scan filing leaves it, changes
    // neither filing.
    wrapper.setTempRegMode(true);
    // The argument outranks the shared flag, which says temporary here. A scheduled timer is the
    // evidence that the filing was treated as permanent.
    ASSERT_EQ(wrapper.easyChangeImage(kept, 1090000, Registration::Permanent), kIndexNoErr);
    EXPECT_EQ(clock.pendingTimers(), 1) << "a permanent filing is written";
    clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
    EXPECT_TRUE(readStore().value(QStringLiteral("IDXImage")).toByteArray().contains(kept.toUtf8()));

    wrapper.setTempRegMode(false);
    IDXDSDATA data {};
    data.imageType = 1;
    // The opposite mix: the flag says permanent, the argument temporary. Hint 1 with the flag
    // alone fails with kIndexNoPathErr, as the notAScan case above shows, so getting 2090000
    // proves that the argument reached the choice of default too.
    ASSERT_EQ(wrapper.setImageAutoClassificationToShelfwright(scanned, data, Registration::Temporary), kIndexNoErr);
    IndexCode code = kUnclassifiedIndex;
    wrapper.easySearchImage(scanned, &code);
    EXPECT_EQ(code, 2090000) << "the temporary default";
    EXPECT_EQ(clock.pendingTimers(), 0) << "a temporary filing schedules no write";
}

TEST_F(Wrapper, ScannedPagesHeldForTheSessionAreInNoStore)
{
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n");
    const QString held = picture(QStringLiteral("IMG_0003.jpg"));
    const QString kept = picture(QStringLiteral("kept.jpg"));
    const QString saved = picture(QStringLiteral("IMG_0004.jpg"));
    {
        ShelfwrightWrapper wrapper;
        // Loading without an error matters here: the store exists with empty lists, so each path
        // found in it later was put there by this wrapper.
        ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
        IDXDSDATA data {};
        data.imageType = 1;
        for (const QString& page : {held, saved})
            ASSERT_EQ(wrapper.setImageAutoClassificationToShelfwright(page, data, Registration::Temporary), kIndexNoErr);
        // A permanent filing while the pages are held writes the store.
        ASSERT_EQ(wrapper.easyChangeImage(kept, 1090000, Registration::Permanent), kIndexNoErr);
        clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
        QByteArray written = readStore().value(QStringLiteral("IDXImage")).toByteArray();
        EXPECT_TRUE(written.contains(kept.toUtf8()));
        EXPECT_FALSE(written.contains(held.toUtf8()));
        EXPECT_FALSE(written.contains(saved.toUtf8()));
        // Leaving the temporary pages out of the file must not drop them from the index, or the
        // session would lose their codes after its first write.
        for (const QString& page : {held, saved}) {
            IndexCode code = kUnclassifiedIndex;
            EXPECT_EQ(wrapper.easySearchImage(page, &code), kIndexNoErr);
            EXPECT_EQ(code, 2090000) << "still held in the index after the write";
        }

        // Filed for good, a page goes into the next write.
        ASSERT_EQ(wrapper.easyChangeImage(saved, 2030000, Registration::Permanent), kIndexNoErr);
        clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
        written = readStore().value(QStringLiteral("IDXImage")).toByteArray();
        EXPECT_TRUE(written.contains(saved.toUtf8()));
        EXPECT_FALSE(written.contains(held.toUtf8()));
    }
    // Nor does the write at release hold the page still held.
    const QByteArray released = readStore().value(QStringLiteral("IDXImage")).toByteArray();
    EXPECT_TRUE(released.contains(kept.toUtf8()));
    EXPECT_TRUE(released.contains(saved.toUtf8()));
    EXPECT_FALSE(released.contains(held.toUtf8()));
}

TEST_F(Wrapper, AWriteKeepsWhatAnotherInstanceFiledMeanwhile)
{
    const QString ours = picture(QStringLiteral("ours.jpg"));
    const QString removed = picture(QStringLiteral("removed.jpg"));
    const QString theirs = picture(QStringLiteral("theirs.jpg"));
    // The picture to be removed is in the store from the start, so the wrapper loads it and its
    // removal is a real change that the merge has to carry.
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n1/9,0," + removed.toUtf8() + "\n");
    ShelfwrightWrapper wrapper;
    ASSERT_EQ(wrapper.loadErr(), kIndexNoErr);
    ASSERT_EQ(wrapper.easyChangeImage(ours, 2030000), kIndexNoErr);
    ASSERT_EQ(wrapper.easyChangeImage(removed, kUnclassifiedIndex), kIndexNoErr);

    // Meanwhile a push-scan instance writes its view: our picture still
    // where it was, the removed one still there, one of its own.
    writeStore(store(), "ShelfwrightVer2.0\n",
        "ShelfwrightVer2.0\n1/9,0," + ours.toUtf8() + "\n1/9,0," + removed.toUtf8() + "\n2/4,0," + theirs.toUtf8() + "\n");
    clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
    // The write merges this wrapper's own changes over what the store holds now. Ours moves from
    // 1/9 to 2/3, the removed picture stays out although the store listed it again, and theirs,
    // which this wrapper had not seen, is kept.
    EXPECT_EQ(readStore().value(QStringLiteral("IDXImage")).toByteArray(),
        data(("ShelfwrightVer2.0\n2/3,0," + ours.toUtf8() + "\n2/4,0," + theirs.toUtf8() + "\n").constData()));
    // The merge works in both directions: the entry of the other instance is now in this wrapper's
    // memory as well.
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(wrapper.easySearchImage(theirs, &code), kIndexNoErr);
    EXPECT_EQ(code, 2040000);
    EXPECT_EQ(wrapper.easySearchImage(removed, &code), kIndexNotIndexedErr);

    // Written filings are not laid over the store again: the other
    // instance's later change of ours stands.
    writeStore(store(), "ShelfwrightVer2.0\n", "ShelfwrightVer2.0\n1/1,0," + ours.toUtf8() + "\n");
    // Nothing is pending after the first write, so this one must take 1/1 from the store, although
    // the wrapper itself filed the picture as 2/3.
    ASSERT_EQ(wrapper.writeIDXFile(), kIndexNoErr);
    EXPECT_TRUE(readStore().value(QStringLiteral("IDXImage")).toByteArray().contains("1/1,0," + ours.toUtf8()));
}

// Run in a second process by the test below: files a picture, lets the
// delayed write happen, says so, and waits to be killed. It never quits.
TEST(KilledInstance, DISABLED_FilesAPictureAndWaitsToBeKilled)
{
    // Both variables are set by the parent test. Without them the body is skipped, so running the
    // disabled tests by hand does not touch the user's own configuration.
    const QByteArray config = qgetenv("TESSARO_KILLED_CONFIG");
    const QString picture = qEnvironmentVariable("TESSARO_KILLED_PICTURE");
    if (config.isEmpty() || picture.isEmpty())
        GTEST_SKIP() << "run by Wrapper.AFilingSurvivesTheProgramBeingKilled";
    ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
    // This is a plain TEST, so the fixture's set-up does not run. The configuration folder, the
    // detection data and the clock have to be in place before the wrapper is constructed.
    IDXSetDetectionParameterFileForTest("/nonexistent/pluvparam.dat");
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    auto* wrapper = new ShelfwrightWrapper;   // never released: the process is killed
    ASSERT_EQ(wrapper->easyChangeImage(picture, 2030000), kIndexNoErr);
    clock.advance(ShelfwrightWrapper::kStoreWriteDelay);
    // Printed only after the clock has run the delayed write, so the parent may kill the process
    // as soon as it reads the word. The flush is needed because stdout is a pipe here and would
    // otherwise hold the text in its buffer.
    std::printf("FILED\n");
    std::fflush(stdout);
    char byte;
    // Blocks while the parent keeps the pipe open. Should the parent go away, the read ends and
    // _Exit leaves without running destructors or exit handlers, so no release write can stand in
    // for the delayed one.
    while (std::fread(&byte, 1, 1, stdin) == 1) {
    }
    std::_Exit(3);
}

TEST_F(Wrapper, AFilingSurvivesTheProgramBeingKilled)
{
    const QString a = picture(QStringLiteral("a.jpg"));
    QProcess killed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the configuration folder of this fixture, so the wrapper built at the end
    // reads the store that the child wrote.
    environment.insert(QStringLiteral("TESSARO_KILLED_CONFIG"), home() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("TESSARO_KILLED_PICTURE"), a);
    killed.setProcessEnvironment(environment);
    // The test program starts itself again, filtered to the one helper. The DISABLED_ prefix keeps
    // the helper out of normal runs, hence the second argument.
    killed.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=KilledInstance.DISABLED_FilesAPictureAndWaitsToBeKilled"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(killed.waitForStarted(60'000));
    QByteArray output;
    // Output may arrive in pieces, so it is collected until the word is complete. The loop also
    // ends when the child exits or stays silent for 60 seconds, and the assertion then shows what
    // was received.
    while (!output.contains("FILED\n") && killed.waitForReadyRead(60'000))
        output += killed.readAllStandardOutput();
    ASSERT_TRUE(output.contains("FILED\n")) << output.constData() << killed.readAllStandardError().constData();
    killed.kill();   // SIGKILL: no quit, no release
    ASSERT_TRUE(killed.waitForFinished(60'000));
    // Death by a signal counts as CrashExit, while the helper's own _Exit(3) would be a normal
    // exit. This confirms that the process was really killed while waiting.
    EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);

    ShelfwrightWrapper next;
    EXPECT_EQ(next.loadErr(), kIndexNoErr);
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(next.easySearchImage(a, &code), kIndexNoErr);
    EXPECT_EQ(code, 2030000);
}

TEST_F(Wrapper, ANewWrapperTakesTheIndexOverFromTheOldOne)
{
    const QString a = picture(QStringLiteral("a.jpg"));
    auto first = std::make_unique<ShelfwrightWrapper>();
    ASSERT_EQ(first->easyChangeImage(a, 1090000), kIndexNoErr);
    // The filing has not been written by a timer yet, so the second wrapper can find it only by
    // taking over the index in memory.
    auto second = std::make_unique<ShelfwrightWrapper>();
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(second->easySearchImage(a, &code), kIndexNoErr);
    EXPECT_EQ(code, 1090000);
    // Destroying the old wrapper must not clear the index, which by now belongs to the second one.
    first.reset();
    EXPECT_EQ(second->easySearchImage(a, &code), kIndexNoErr);

    ShelfwrightWrapper::setSharedForTest(std::move(second));
    ShelfwrightWrapper::sharedShelfwrightWrapper().easyChangeImage(a, 2030000);
    // The clock is not advanced here, so the release itself has to write the filing that is still
    // waiting.
    ShelfwrightWrapper::sharedShelfwrightWrapper().releaseShelfwright();
    EXPECT_TRUE(readStore().value(QStringLiteral("IDXImage")).toByteArray().contains("2/3,0," + a.toUtf8()));
}

} // namespace
