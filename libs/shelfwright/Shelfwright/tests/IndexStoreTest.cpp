// The index store: loading and importing by version, what the texts hold,
// round trips, other keys kept, the trailing NUL bytes, and the store read
// as outside input: damaged envelopes, malformed lines, pictures that are
// gone or cannot be checked, an unreadable store never overwritten, and a
// writer killed at random moments.

#include "IndexCalls.h"

#include "FileOps.h"
#include "IndexStore_p.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kStore[] = "org.tessaro.Tessaro.index.plist";

// The data under a store key ends with its own NUL, apart from the one after the XML. The body is
// read as a C string, so it cannot hold a NUL itself.
QByteArray text(const char* body)
{
    return QByteArray(body) + '\0';
}

class IndexStoreFile : public IndexFixture {
protected:
    // Names passed to the load and write calls are looked up in this folder. Tests that call
    // IDXInitialize set the folder again before they load.
    void SetUp() override
    {
        IndexFixture::SetUp();
        folder = path(QStringLiteral("config/Tessaro/x")).section(QLatin1Char('/'), 0, -2);
        const OwnedString slot = makeString(folder.toStdString());
        IDXStringRef ref = slot.get();
        ASSERT_EQ(IDXSetFilePath(&ref), kIDXNoErr);
    }

    QString file(const char* name = kStore) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    // A store file with the given dictionary; `nul` adds the NUL after the XML.
    void writeStore(const QVariantMap& values, bool nul = true, const char* name = kStore)
    {
        // The values must be ones a property list can hold, since the result of toXml is used
        // without a check.
        QByteArray xml = *PropertyList::toXml(values);
        if (nul)
            xml.append('\0');
        writeTestFile(file(name), xml);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A store that
    // cannot be opened or parsed gives an empty map, and the failure is reported by the checks
    // here or by the caller's comparison.
    QVariantMap readStore(const char* name = kStore)
    {
        QFile store(file(name));
        EXPECT_TRUE(store.open(QIODevice::ReadOnly));
        QByteArray bytes = store.readAll();
        EXPECT_TRUE(bytes.endsWith('\0')) << "no NUL after the XML";
        bytes.chop(1);
        return PropertyList::fromXml(bytes).value_or(QVariant()).toMap();
    }

    // Makes the string that a name or path argument needs and holds it until the function has
    // returned. The loaders and writers get a bare name, the importers a full path.
    IDXRESULT call(IDXRESULT (*function)(IDXSTR), const QString& argument)
    {
        const OwnedString slot = makeString(argument.toStdString());
        IDXStringRef ref = slot.get();
        return function(&ref);
    }
    IDXRESULT loadIndex(const char* name = kStore) { return call(IDXLoadIndexFile, QLatin1String(name)); }
    IDXRESULT loadImages(const char* name = kStore) { return call(IDXLoadImageFile, QLatin1String(name)); }
    IDXRESULT writeIndex(const char* name = kStore) { return call(IDXWriteIndexFile, QLatin1String(name)); }
    IDXRESULT writeImages(const char* name = kStore) { return call(IDXWriteImageFile, QLatin1String(name)); }
    IDXRESULT writeBoth(const char* name = kStore) { return call(IDXWriteStoreFile, QLatin1String(name)); }
    // A missing store gives the same empty array as an empty one, so a comparison against known
    // contents also catches a store that has vanished.
    QByteArray storeBytes()
    {
        QFile store(file());
        return store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
    }

    QByteArray storedText(const char* key) { return readStore().value(QLatin1String(key)).toByteArray(); }

    // A picture file that exists.
    std::string picture(const char* name)
    {
        const QString full = path(QStringLiteral("pictures/") + QLatin1String(name));
        writeTestFile(full, "x");
        return full.toStdString();
    }

    QString folder;
};

TEST_F(IndexStoreFile, LoadsReadTheFolderOrTheDefaultName)
{
    EXPECT_EQ(IDXLoadIndexFile(nullptr), kIDXUnreadable);
    writeStore({{QStringLiteral("IDXIndex"), text("ShelfwrightVer2.0\n9/10,0,From default\n")}}, true, "index.idx");
    EXPECT_EQ(IDXLoadIndexFile(nullptr), kIDXNoErr);
    EXPECT_EQ(indexName(9100000), "From default");
    EXPECT_EQ(loadIndex("absent.plist"), kIDXUnreadable);
}

TEST_F(IndexStoreFile, DamagedEnvelopesAreRefused)
{
    // The expected result separates a key that is missing or of the wrong type, which is
    // unreadable, from a key with empty data, which gives kIDXNoMemory. The string case holds a
    // proper version line and is still refused, because the value must be data.
    struct Case {
        const char* name;
        QByteArray bytes;
        IDXRESULT index;
    };
    const QByteArray good = *PropertyList::toXml(QVariantMap {{QStringLiteral("IDXIndex"), text("ShelfwrightVer2.0\n9/10,0,A\n")}});
    const Case cases[] = {
        {"notAPropertyList", "hello", kIDXUnreadable},
        {"topLevelArray", *PropertyList::toXml(QVariantList {1, 2}), kIDXUnreadable},
        {"keyIsAString", *PropertyList::toXml(QVariantMap {{QStringLiteral("IDXIndex"), QStringLiteral("ShelfwrightVer2.0\n")}}), kIDXUnreadable},
        {"keyMissing", *PropertyList::toXml(QVariantMap {{QStringLiteral("Other"), 1}}), kIDXUnreadable},
        {"emptyData", *PropertyList::toXml(QVariantMap {{QStringLiteral("IDXIndex"), QByteArray()}}), kIDXNoMemory},
        {"cutInTheMiddle", good.left(good.size() / 2), kIDXUnreadable},
        {"withoutNulAfterXml", good, kIDXNoErr},
        {"withNulAfterXml", good + '\0', kIDXNoErr},
        {"withoutDoctypeAndSpaces",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>\n  <key>IDXIndex</key>\n  <data>\n"
            "  U2hlbGZ3cmlnaHRWZXIyLjAKOS8xMCwwLEEK\n  </data>\n</dict></plist>",
            kIDXNoErr},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh index, so the name A cannot be left over from an earlier
        // case that loaded well. The folder is set again after that.
        ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
        const OwnedString slot = makeString(folder.toStdString());
        IDXStringRef ref = slot.get();
        IDXSetFilePath(&ref);
        writeTestFile(file(), c.bytes);
        EXPECT_EQ(loadIndex(), c.index) << c.name;
        if (c.index == kIDXNoErr)
            EXPECT_EQ(indexName(9100000), "A") << c.name;
    }
}

// Loaders accept only the 2.0 tag, while importers also take 1.0. A refused load must add nothing,
// which is why the name is still absent before the import.
TEST_F(IndexStoreFile, VersionsAcceptedByLoadersAndImporters)
{
    const QString legacy = file("legacy.plist");
    writeStore({{QStringLiteral("IDXIndex"), text("ShelfwrightVer1.0\n9/10,0,Old\n")},
                   {QStringLiteral("IDXImage"), text("ShelfwrightVer1.0\n9/10,0," + QByteArray(picture("old.jpg").c_str()) + "\n")}},
        true, "legacy.plist");
    EXPECT_EQ(loadIndex("legacy.plist"), kIDXBadVersion);
    EXPECT_EQ(indexName(9100000), "<none>");
    // The index is imported first, because the picture line files its picture in 9/10, which the
    // index text creates.
    EXPECT_EQ(call(IDXImportIndexFile, legacy), kIDXNoErr);
    EXPECT_EQ(call(IDXImportImageFile, legacy), kIDXNoErr);
    EXPECT_EQ(indexName(9100000), "Old");
    EXPECT_EQ(images().size(), 1u);
    EXPECT_EQ(IDXImportIndexFile(nullptr), kIDXBadArgument);

    // A byte order mark in front of the tag makes the version unknown, even to the importer.
    writeStore({{QStringLiteral("IDXIndex"), text("\xef\xbb\xbfShelfwrightVer2.0\n")}}, true, "bom.plist");
    EXPECT_EQ(call(IDXImportIndexFile, file("bom.plist")), kIDXBadVersion);
    // A tag that ends the text without a line feed is accepted as a store with no indexes.
    writeStore({{QStringLiteral("IDXIndex"), text("ShelfwrightVer2.0")}}, true, "tag-only.plist");
    EXPECT_EQ(loadIndex("tag-only.plist"), kIDXNoErr);
}

// The presets are left out of the text. A line has the level numbers, the attribute and the name,
// and the name runs to the end of the line, so its comma needs no quoting. The codes must come
// back unchanged because pictures refer to them.
TEST_F(IndexStoreFile, IndexTextHoldsUserIndexesOnly)
{
    const std::int32_t first = addIndex("Holiday, summer", 9000000);
    const std::int32_t second = addIndex("Receipts", 9000000);
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    EXPECT_EQ(storedText("IDXIndex"), text("ShelfwrightVer2.0\n9/10,0,Holiday, summer\n9/11,0,Receipts\n"));

    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    const OwnedString slot = makeString(folder.toStdString());
    IDXStringRef ref = slot.get();
    IDXSetFilePath(&ref);
    ASSERT_EQ(loadIndex(), kIDXNoErr);
    EXPECT_EQ(indexName(first), "Holiday, summer");
    EXPECT_EQ(indexName(second), "Receipts");
}

// A preset appears in the text once it has been changed, here as 2/4 for 2040000 with attribute 3.
// On loading, that line must change neither the preset's attribute nor the name set for it in the
// meantime.
TEST_F(IndexStoreFile, AChangedPresetIsWrittenButLoadingKeepsThePreset)
{
    Item change;
    change.index(2040000).attribute(3);
    ASSERT_EQ(IDXChangeIndex(change.get()), kIDXNoErr);
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    EXPECT_EQ(storedText("IDXIndex"), text("ShelfwrightVer2.0\n2/4,3,idx2040000\n"));
    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    const OwnedString slot = makeString(folder.toStdString());
    IDXStringRef ref = slot.get();
    IDXSetFilePath(&ref);
    const OwnedString name = makeString("PDF");
    IDXStringRef nameRef = name.get();
    const IDXSTR names[] = {&nameRef};
    const std::int32_t codes[] = {2040000};
    // The preset is named before the load, so the test can tell that the name idx2040000 in the
    // stored line does not replace it.
    IDXSetPresetIndexName(names, codes, 1);
    ASSERT_EQ(loadIndex(), kIDXNoErr);
    Item search;
    search.index(2040000).want(kIDXValidAttribute | kIDXValidName);
    ASSERT_EQ(IDXSearchIndex(search.get()), kIDXNoErr);
    // The value 7 is the preset's own attribute; 3 would mean that the stored line had won.
    EXPECT_EQ(search->attribute, 7);
    EXPECT_EQ(search.takeName(), "PDF");
}

// Four lines meet four situations: a picture that is there, one that is gone, one already filed
// elsewhere, and one that cannot be checked.
TEST_F(IndexStoreFile, ImageLinesOfGoneOrMovedPictures)
{
    const std::string kept = picture("kept.jpg");
    const std::string moved = picture("moved.jpg");
    const std::string gone = path(QStringLiteral("pictures/gone.jpg")).toStdString();
    // Below an unmounted volume (the network mount root has no mount), the
    // picture cannot be checked and keeps its filing.
    const std::string unmounted = (runtime() + QStringLiteral("/gvfs/share/far.jpg")).toStdString();
    // Filed before the load in another index and with attribute 3. The line for it says 2/3 with
    // attribute 0, and the load must move it to 2030000 and leave the attribute at 3.
    ASSERT_EQ(addImage(moved, 1090000, 3), kIDXNoErr);
    const QByteArray lines = "ShelfwrightVer2.0\n2/9,0," + QByteArray(kept.c_str()) + "\n2/9,0," + QByteArray(gone.c_str())
        + "\n2/3,0," + QByteArray(moved.c_str()) + "\n1/1,0," + QByteArray(unmounted.c_str()) + "\n";
    writeStore({{QStringLiteral("IDXImage"), text(lines.constData())}});
    ASSERT_EQ(loadImages(), kIDXNoErr);
    EXPECT_EQ(indexOf(kept), 2090000);
    // indexOf gives the negated result code when the search fails, so this shows that the line was
    // dropped and not filed under some other index.
    EXPECT_EQ(indexOf(gone), -kIDXNoImage);
    EXPECT_EQ(indexOf(unmounted), 1010000);
    EXPECT_EQ(indexOf(moved), 2030000);
    Item attribute;
    attribute.name(moved).want(kIDXValidAttribute);
    IDXSearchImage(attribute.get());
    EXPECT_EQ(attribute->attribute, 3);
    // What could not be checked is written back.
    ASSERT_EQ(writeImages(), kIDXNoErr);
    EXPECT_TRUE(storedText("IDXImage").contains(QByteArray(unmounted.c_str())));
}

TEST_F(IndexStoreFile, MalformedLinesArePassedOver)
{
    // The first four lines have a bad index path: too many levels, a level over 99, a leading
    // zero, a zero level. They add nothing. The later lines have sound paths and odd attributes,
    // and each of them is kept.
    const QByteArray lines =
        "ShelfwrightVer2.0\n"
        "1/2/3/4/5,0,Five levels\n"
        "100,0,Level beyond 99\n"
        "09,0,Leading zero\n"
        "9/0,0,Zero level\n"
        "9/10,300,Wraps to 44\n"
        "9/11,-1,Minus one\n"
        "9/12,abc,Not a number\n"
        "9/13,99999999999999999999999,Saturated\n"
        "9/14,0,Last without line feed";
    writeStore({{QStringLiteral("IDXIndex"), QByteArray(lines)}});   // data without its NUL
    ASSERT_EQ(loadIndex(), kIDXNoErr);
    // The whole list is compared, so an index made from one of the refused lines would show,
    // wherever it was put.
    EXPECT_EQ(indexCodes(), (std::vector<std::int32_t> {1000000, 1010000, 1090000, 2000000, 2010000, 2020000,
                                2030000, 2040000, 2090000, 9000000, 9100000, 9110000, 9120000, 9130000, 9140000}));
    // The attribute keeps the low byte of the number: 300 - 256 gives 44, -1 gives 255, and a
    // number too long for an integer saturates and also ends as 255. Text that is no number gives
    // 0.
    const std::pair<std::int32_t, int> attributes[] = {
        {9100000, 44}, {9110000, 255}, {9120000, 0}, {9130000, 255}, {9140000, 0}};
    for (const auto& [code, expected] : attributes) {
        Item search;
        search.index(code).want(kIDXValidAttribute);
        ASSERT_EQ(IDXSearchIndex(search.get()), kIDXNoErr);
        EXPECT_EQ(search->attribute, expected) << code;
    }
    EXPECT_EQ(indexName(9140000), "Last without line feed");
}

// Each writer replaces only its own key, so the second write must keep both the first writer's key
// and the keys neither of them knows. The integer -1 also checks that a value which is no string
// or data comes through.
TEST_F(IndexStoreFile, BothKeysShareOneFileAndOtherKeysSurvive)
{
    writeStore({{QStringLiteral("ThirdKey"), QStringLiteral("kept")}, {QStringLiteral("Count"), -1}});
    addIndex("A", 9000000);
    ASSERT_EQ(addImage(picture("a.jpg"), 9100000), kIDXNoErr);
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    ASSERT_EQ(writeImages(), kIDXNoErr);
    const QVariantMap store = readStore();
    EXPECT_EQ(store.value(QStringLiteral("ThirdKey")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(store.value(QStringLiteral("Count")).toLongLong(), -1);
    for (const char* key : {"IDXIndex", "IDXImage"}) {
        const QByteArray value = store.value(QLatin1String(key)).toByteArray();
        EXPECT_TRUE(value.startsWith("ShelfwrightVer2.0\n")) << key;
        EXPECT_TRUE(value.endsWith(QByteArray("\n") + '\0')) << key;
    }
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &info), 0);
    // The finished store can be read and written by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The one-step write leaves the bytes the two key writes leave, whatever
// the store held before: nothing, other keys in the streamed form, values
// only the general writer takes, and the two keys themselves.
TEST_F(IndexStoreFile, OneReplacementLeavesTheBytesOfTheTwoKeyWrites)
{
    // The two indexes and five pictures stay the same for all cases, so the bytes can differ only
    // through the way they are written. Pictures 1 and 3 go to the first index, the others to the
    // preset 1010000.
    const std::int32_t a = addIndex("Harbour", 9000000);
    addIndex("Spaces  inside ", a);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(addImage(picture(("p" + std::to_string(i) + ".jpg").c_str()), i % 2 ? a : 1010000), kIDXNoErr);
    const struct {
        const char* name;
        // No value means that there is no file at all, which is a different start from a file with
        // an empty dictionary.
        std::optional<QVariantMap> before;
    } cases[] = {
        {"no store", std::nullopt},
        {"an empty store", QVariantMap {}},
        {"other data keys", QVariantMap {{QStringLiteral("Aaa"), QByteArray("first")},
                                {QStringLiteral("Zzz"), QByteArray(70000, 'z')}}},
        {"values of other kinds", QVariantMap {{QStringLiteral("ThirdKey"), QStringLiteral("kept")},
                                      {QStringLiteral("Count"), -1}}},
        {"both keys already", QVariantMap {{QLatin1String(IndexStore::kIndexKey), text("old categories")},
                                  {QLatin1String(IndexStore::kImageKey), text("old pictures")}}},
    };
    for (const auto& c : cases) {
        // Puts the same starting store back before each way of writing; otherwise the second way
        // would begin with the result of the first.
        const auto start = [&] {
            QFile::remove(file());
            if (c.before)
                writeStore(*c.before);
        };
        start();
        ASSERT_EQ(writeIndex(), kIDXNoErr) << c.name;
        ASSERT_EQ(writeImages(), kIDXNoErr) << c.name;
        const QByteArray twoSteps = storeBytes();
        start();
        ASSERT_EQ(writeBoth(), kIDXNoErr) << c.name;
        EXPECT_EQ(storeBytes(), twoSteps) << c.name;
        // Hidden files are listed too, so a temporary file left behind would show. Only the store
        // and its lock file may remain.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            (QStringList {QString::fromLatin1(kStore), QString::fromLatin1(kStore) + ".lock"}))
            << c.name;
    }
}

// One key's load keeps the other key of the parsed store for the next load;
// a store written in between is read again, not answered from what was kept.
TEST_F(IndexStoreFile, TheSecondKeyFollowsAStoreChangedSinceTheFirst)
{
    // Reads one key through the store's own reader. The buffer's data is taken up to its NUL, so
    // the results compare with the plain texts.
    const auto keyText = [this](const char* key) {
        CIDXBuffer buffer;
        EXPECT_EQ(IndexStore::ReadKeyData(file(), key, buffer), kIDXNoErr) << key;
        return buffer.Data() ? QByteArray(buffer.Data()) : QByteArray();
    };
    const auto store = [this](const char* images) {
        writeStore({{QLatin1String(IndexStore::kIndexKey), text("categories")},
            {QLatin1String(IndexStore::kImageKey), text(images)}});
    };
    store("first pictures");
    EXPECT_EQ(keyText(IndexStore::kIndexKey), "categories");
    EXPECT_EQ(keyText(IndexStore::kImageKey), "first pictures");
    // The kept key is handed out once, so this third call has to go back to the file.
    EXPECT_EQ(keyText(IndexStore::kImageKey), "first pictures") << "read again once the kept key was taken";

    // Loading the index key keeps the picture key from the same parse. The store written next has
    // a picture text of the same length, 14 characters, so its size does not show the change.
    EXPECT_EQ(keyText(IndexStore::kIndexKey), "categories");
    store("other pictures");
    EXPECT_EQ(keyText(IndexStore::kImageKey), "other pictures");

    EXPECT_EQ(keyText(IndexStore::kImageKey), "other pictures");

    // A store of the same length that differs only far into the file.
    QByteArray many(300000, 'p');
    store(many.constData());
    EXPECT_EQ(keyText(IndexStore::kIndexKey), "categories");
    many.back() = 'q';
    store(many.constData());
    EXPECT_EQ(keyText(IndexStore::kImageKey), many);

    // Once the file is gone the answer must be that it is unreadable, whatever earlier reads have
    // kept.
    ASSERT_TRUE(QFile::remove(file()));
    CIDXBuffer gone;
    EXPECT_EQ(IndexStore::ReadKeyData(file(), IndexStore::kIndexKey, gone), kIDXUnreadable) << "no kept key without the file";
}

// Each key is read as the whole store parses: the store's own form decoded
// key by key (at line and padding edges), duplicate keys, and damage in
// either key, which refuses both keys alike; in either order of loading.
TEST_F(IndexStoreFile, KeysReadAsTheWholeStoreParsesThem)
{
    // The fixed seed makes the same bytes on each run. They take any value, including NUL, so the
    // comparison at the end goes by length.
    QRandomGenerator random(7);
    const auto bytesOf = [&random](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        return bytes;
    };
    const auto written = [](const QByteArray& index, const QByteArray& images) {
        return *PropertyList::toXml(QVariantMap {{QLatin1String(IndexStore::kIndexKey), index},
            {QLatin1String(IndexStore::kImageKey), images}});
    };
    // `from` replaced once in `xml`.
    const auto edited = [](QByteArray xml, const char* from, const QByteArray& to) {
        const qsizetype at = xml.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return xml.replace(at, qsizetype(qstrlen(from)), to);
    };
    struct Case {
        std::string name;
        QByteArray xml;
    };
    std::vector<Case> cases;
    // Sizes 1, 2 and 3 need two, one and no padding characters. The others lie around 51 bytes,
    // which make 68 base64 characters, and around twice that. The picture data is one byte longer,
    // so the two keys of a case differ in their padding.
    for (const qsizetype size : {1, 2, 3, 50, 51, 52, 53, 101, 102, 103, 4096})
        cases.push_back({"size" + std::to_string(size), written(bytesOf(size), bytesOf(size + 1)) + '\0'});
    const QByteArray base = written(bytesOf(60), bytesOf(200));
    cases.push_back({"withoutNul", base});
    cases.push_back({"emptyImages", written(bytesOf(5), QByteArray())});
    // Puts a short value under the same key in front of the real one, so the reader must choose
    // between duplicates as the general parser does.
    cases.push_back({"indexTwice", edited(base, "\t<key>IDXIndex</key>", "\t<key>IDXIndex</key>\n\t<data>\n\tQUJD\n\t</data>\n\t<key>IDXIndex</key>")});
    cases.push_back({"imagesOnly", *PropertyList::toXml(QVariantMap {{QLatin1String(IndexStore::kImageKey), bytesOf(9)}})});
    cases.push_back({"badCharacterInImages", edited(base, "<key>IDXImage</key>\n\t<data>\n\t", "<key>IDXImage</key>\n\t<data>\n\t*")});
    cases.push_back({"paddingInsideImages", edited(base, "<key>IDXImage</key>\n\t<data>\n\t", "<key>IDXImage</key>\n\t<data>\n\tQQ==\n\t")});
    cases.push_back({"shortLineInIndex", edited(base, "<key>IDXIndex</key>\n\t<data>\n\t", "<key>IDXIndex</key>\n\t<data>\n\tQUJD\n\t")});
    // Gives IDXIndex a new short value and leaves the old data in place under the key Z, so the
    // XML stays complete.
    cases.push_back({"unusedBitsInIndex", edited(base, "<key>IDXIndex</key>\n\t<data>\n", "<key>IDXIndex</key>\n\t<data>\n\tQR==\n\t</data>\n\t<key>Z</key>\n\t<data>\n")});
    cases.push_back({"cutInImages", base.left(base.indexOf("</plist>") - 40)});
    // One character of a group's second half made invalid in place.
    for (const char* key : {"<key>IDXIndex</key>\n\t<data>\n\t", "<key>IDXImage</key>\n\t<data>\n\t"}) {
        // Base64 is decoded in groups of four characters. Offset 2 is the third character of the
        // first group, and offset 7 is the last character of the second.
        for (const qsizetype at : {2, 7}) {
            QByteArray xml = base;
            xml[xml.indexOf(key) + qsizetype(qstrlen(key)) + at] = '*';
            cases.push_back({std::string("badCharacter") + std::to_string(at) + (key[8] == 'n' ? "InIndex" : "InImages"), xml});
        }
    }

    const char* const keys[] = {IndexStore::kIndexKey, IndexStore::kImageKey};
    for (const Case& c : cases) {
        writeTestFile(file(), c.xml);
        // The general reader is the judge; the NUL after the XML is the store's own.
        const std::optional<QVariant> read = PropertyList::fromXml(c.xml.endsWith('\0') ? c.xml.chopped(1) : c.xml);
        const std::optional<QVariantMap> store = read && read->typeId() == QMetaType::QVariantMap
            ? std::optional<QVariantMap>(read->toMap()) : std::nullopt;
        // The file is written once for both orders, so the second round also meets whatever the
        // reader kept from the first.
        for (const bool imagesFirst : {false, true}) {
            for (int i = 0; i < 2; ++i) {
                const char* key = keys[imagesFirst ? 1 - i : i];
                const QVariant value = store ? store->value(QLatin1String(key)) : QVariant();
                // The expected result depends on the value alone: missing or not data is
                // unreadable, empty data gives kIDXNoMemory, and anything else must be read in
                // full.
                const IDXRESULT expected = value.typeId() != QMetaType::QByteArray ? kIDXUnreadable
                    : value.toByteArray().isEmpty()                                 ? kIDXNoMemory
                                                                                    : kIDXNoErr;
                CIDXBuffer buffer;
                ASSERT_EQ(IndexStore::ReadKeyData(file(), key, buffer), expected) << c.name << " " << key;
                if (expected == kIDXNoErr)
                    EXPECT_EQ(QByteArray(buffer.Data(), qsizetype(buffer.Used())), value.toByteArray()) << c.name << " " << key;
            }
        }
    }
}

TEST_F(IndexStoreFile, AHeldStoreLockShutsOtherWritersOutButNotTheHoldersOwn)
{
    // Tries to take the lock through a second FileLock without waiting, and reports whether that
    // was refused. It runs in the same process, so the lock has to shut out a second holder there
    // too.
    const auto lockedElsewhere = [this] {
        const FileOps::FileLock other(IndexStore::LockFilePath(file()), FileOps::FileLock::Wait::DontBlock);
        return !other.isLocked();
    };
    EXPECT_EQ(IDXLockIndexFile(nullptr), kIDXBadArgument);
    ASSERT_EQ(call(IDXLockIndexFile, QLatin1String(kStore)), kIDXNoErr);
    EXPECT_EQ(call(IDXLockIndexFile, QLatin1String(kStore)), kIDXBadArgument) << "one store lock at a time";
    EXPECT_TRUE(lockedElsewhere());
    // Without the held lock these writes would wait for it forever.
    addIndex("A", 9000000);
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    ASSERT_EQ(writeImages(), kIDXNoErr);
    // The writes must work under the held lock without releasing it when they finish.
    EXPECT_TRUE(lockedElsewhere());
    EXPECT_EQ(IDXUnlockIndexFile(), kIDXNoErr);
    EXPECT_FALSE(lockedElsewhere());
    EXPECT_EQ(storedText("IDXIndex"), text("ShelfwrightVer2.0\n9/10,0,A\n"));
}

// Loading without a name falls back to a default file, but writing does not, so a forgotten name
// cannot create or replace a store.
TEST_F(IndexStoreFile, WritersNeedAName)
{
    EXPECT_EQ(IDXWriteIndexFile(nullptr), kIDXBadArgument);
    EXPECT_EQ(IDXWriteImageFile(nullptr), kIDXBadArgument);
    EXPECT_FALSE(QFile::exists(file()));
}

// Writing one key has to carry over the others, which takes reading the store first. If it cannot
// be read, those keys would be lost, so both kinds of write refuse and leave the damaged bytes
// exactly as they were.
TEST_F(IndexStoreFile, AStoreThatCannotBeReadIsNeverOverwritten)
{
    writeTestFile(file(), "<plist><dict><key>IDXIndex</key><data>broken");
    addIndex("A", 9000000);
    EXPECT_EQ(writeIndex(), kIDXFailed);
    EXPECT_EQ(writeBoth(), kIDXFailed);
    QFile store(file());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), QByteArray("<plist><dict><key>IDXIndex</key><data>broken"));
}

// The image text is written while it is made: a store it would make too
// large is refused before anything is written, and a write that fails on the
// way (here the file size limit) fails the call. Either way the store stays
// as it was and no temporary file is left.
TEST_F(IndexStoreFile, AFailedOrRefusedImageWriteLeavesTheStoreAsItWas)
{
    const auto storeFiles = [this] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
    // These files do not exist, which matters only on loading. A line such as
    // 1/1,0,/far/away/folder12/picture-1212.jpg takes 42 bytes, so the 2000 lines come to about
    // 80,000 bytes, and base64 adds a third.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(addImage("/far/away/folder" + std::to_string(i % 40) + "/picture-" + std::to_string(i) + ".jpg",
                      1010000),
            kIDXNoErr);
    }

    // 12,200,000 bytes of data come to 31 kB below the 16 MiB a store may
    // have; the pictures' text is more than that.
    writeStore({{QStringLiteral("Other"), QByteArray(12200000, 'x')}});
    // The index text has no user index and holds little more than the version line. Its success
    // shows that the refusal below comes from the size of the pictures' text, not from the store
    // already there.
    ASSERT_EQ(writeIndex(), kIDXNoErr) << "a short text still fits";
    const QByteArray large = storeBytes();
    EXPECT_EQ(writeImages(), kIDXFailed);
    EXPECT_EQ(storeBytes(), large);
    EXPECT_EQ(storeFiles(), (QStringList {QString::fromLatin1(kStore), QString::fromLatin1(kStore) + ".lock"}));

    // A nearly empty store is well within the file size limit set below, so the child can fail
    // only through the pictures' text.
    writeStore({});
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    const QByteArray small = storeBytes();
    // The limit would hold for the rest of the test process, so it is set in a child.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Beyond the limit a write fails with EFBIG instead of a signal.
        std::signal(SIGXFSZ, SIG_IGN);
        // The picture text alone is larger than 32768 bytes, so the write gets started and then
        // fails part of the way.
        const rlimit limit {32768, 32768};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(writeImages() == kIDXFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // The exit status has a meaning only if the child ended by itself, so that is checked first.
    // The child reports through its exit status alone.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed write was not reported";
    EXPECT_EQ(storeBytes(), small);
    EXPECT_EQ(storeFiles(), (QStringList {QString::fromLatin1(kStore), QString::fromLatin1(kStore) + ".lock"}));
}

// Compares the whole dictionaries before and after, so names, index codes, attributes and the
// order of the lines must all survive.
TEST_F(IndexStoreFile, WriteThenLoadIntoAFreshIndexGivesTheSameTexts)
{
    const std::int32_t a = addIndex("Names, with commas", 9000000);
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the letters b and e would be read as part of it.
    const std::int32_t b = addIndex("\xc3\x9c" "bersicht", a);
    addIndex("Spaces  inside ", 9000000);
    // The attributes run through 0, 1 and 2, so the texts hold a plain, a move-protected and a
    // remove-protected picture. The files exist, so the reload keeps their lines.
    for (int i = 0; i < 6; ++i)
        addImage(picture(("n" + std::to_string(i) + "/p" + std::to_string(i) + ".jpg").c_str()),
            std::vector<std::int32_t> {a, b, 1010000, 2030000, a, 9000000}[i], std::uint8_t(i % 3));
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    ASSERT_EQ(writeImages(), kIDXNoErr);
    const QVariantMap first = readStore();

    ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
    const OwnedString slot = makeString(folder.toStdString());
    IDXStringRef ref = slot.get();
    IDXSetFilePath(&ref);
    ASSERT_EQ(loadIndex(), kIDXNoErr);
    ASSERT_EQ(loadImages(), kIDXNoErr);
    ASSERT_EQ(writeIndex(), kIDXNoErr);
    ASSERT_EQ(writeImages(), kIDXNoErr);
    EXPECT_EQ(readStore(), first);
}

TEST_F(IndexStoreFile, KilledWritersNeverLeaveAStoreThatFailsToLoad)
{
    // The ten indexes get the numbers 10 to 19, which are the codes 9100000 to 9190000 that the
    // pictures below are spread over, twenty to each.
    for (int i = 0; i < 10; ++i)
        addIndex("Index " + std::to_string(i), 9000000);
    for (int i = 0; i < 200; ++i)
        addImage("/far/away/folder" + std::to_string(i % 50) + "/picture-" + std::to_string(i) + ".jpg",
            9100000 + 10000 * (i % 10));
    QRandomGenerator random(20240611);
    // Each writer is forked from the same parent, so the pictures it adds stay in its own memory.
    // The folder is shared, so the next writer starts with whatever the killed one left there.
    for (int moment = 0; moment < 50; ++moment) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The writer writes the store again and again, telling the parent
            // after each complete store, until it is killed.
            ::close(progress[0]);
            for (int round = 0;; ++round) {
                // If a write fails the child exits, which closes its end of the pipe. The parent
                // has closed its own writing end, so its read returns 0 and the test stops instead
                // of hanging.
                if (writeIndex() != kIDXNoErr || writeImages() != kIDXNoErr)
                    ::_exit(1);
                // Adding a picture makes each round's text differ from the one before, so every
                // round has something new to write.
                addImage("/far/away/extra-" + std::to_string(round) + ".jpg", 9000000);
                if (::write(progress[1], "@", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(progress[1]);
        // The first store is complete before any kill. The next round's
        // length sets the range of the kill moment, which then lands
        // anywhere in a later round: building, reading, writing, renaming.
        char mark;
        ASSERT_EQ(::read(progress[0], &mark, 1), 1) << "the writer stopped";
        const auto roundStart = std::chrono::steady_clock::now();
        // The time between the first and the second mark is taken as the length of one round.
        ASSERT_EQ(::read(progress[0], &mark, 1), 1) << "the writer stopped";
        const auto round = std::chrono::steady_clock::now() - roundStart;
        // Picks a moment from 0 to 999 thousandths of a round ahead. With a round of 20 ms, a draw
        // of 250 kills the writer after 5 ms.
        const auto killAt = std::chrono::steady_clock::now() + round * random.bounded(1000) / 1000;
        // Spins instead of sleeping, since a sleep may last longer than asked and would blur the
        // chosen moment.
        while (std::chrono::steady_clock::now() < killAt) {
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(progress[0]);

        // At least one full store was written before the kill, so both keys must be readable; a
        // missing or cut store counts as a failure. The version 1 is what the reader gives for the
        // current tag.
        for (const char* key : {IndexStore::kIndexKey, IndexStore::kImageKey}) {
            CIDXBuffer buffer;
            ASSERT_EQ(IndexStore::ReadKeyData(file(), key, buffer), kIDXNoErr) << "moment " << moment << " " << key;
            EXPECT_EQ(IndexStore::ReadFileVersion(buffer), 1) << "moment " << moment << " " << key;
        }
    }
}

TEST(IndexFilePresence, GoneOnlyWhenTheSystemCouldLook)
{
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();
    QDir(scratch.path()).mkpath(QStringLiteral("plain/sub"));
    // The folder exists but has nothing in it, as a mount point looks while its volume is not
    // mounted.
    QDir(scratch.path()).mkpath(QStringLiteral("mounts/empty-mount-point"));
    writeTestFile(scratch.path() + QStringLiteral("/plain/sub/here.jpg"), "x");
    writeTestFile(scratch.path() + QStringLiteral("/plain/file"), "x");
    // Below these roots a missing file proves nothing, because its volume may just be absent.
    // Elsewhere a missing file or folder means that the picture is gone.
    const std::vector<std::string> roots = {root + "/mounts"};
    struct Case {
        const char* name;
        std::string path;
        FilePresence presence;
    };
    // A plain file in the middle of the path counts as gone, since nothing can lie below it. Under
    // the mounts folder, both a missing mount point and an empty one give Unknown.
    const Case cases[] = {
        {"present", root + "/plain/sub/here.jpg", FilePresence::Present},
        {"missingFile", root + "/plain/sub/gone.jpg", FilePresence::Gone},
        {"missingFolders", root + "/plain/a/b/gone.jpg", FilePresence::Gone},
        {"belowAFile", root + "/plain/file/gone.jpg", FilePresence::Gone},
        {"volumeNotMounted", root + "/mounts/card/DCIM/a.jpg", FilePresence::Unknown},
        {"mountPointEmpty", root + "/mounts/empty-mount-point/a.jpg", FilePresence::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFilePresenceAPI(c.path.c_str(), roots), c.presence) << c.name;
    // A dangling link still exists as a file-system object.
    ASSERT_EQ(::symlink("nowhere", (root + "/plain/link.jpg").c_str()), 0);
    // The link's target does not exist, so the check must look at the link itself and not follow
    // it. A folder counts as existing too.
    EXPECT_EQ(IsFileExistAPI((root + "/plain/link.jpg").c_str()), 1);
    EXPECT_EQ(IsFileExistAPI((root + "/plain").c_str()), 1);
    EXPECT_EQ(IsFileExistAPI((root + "/plain/none").c_str()), 0);
}

// The pictures of one text, checked in order through one FolderPresence:
// a folder's listing answers only for that folder, and what it lacks is
// asked of the system (a file made after the listing is not gone).
TEST(IndexFilePresence, FolderListingsAnswerAsTheSystemDoes)
{
    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString();
    QDir(scratch.path()).mkpath(QStringLiteral("a/sub"));
    QDir(scratch.path()).mkpath(QStringLiteral("b"));
    QDir(scratch.path()).mkpath(QStringLiteral("mounts"));
    // The name one.jpg is in a and in a/sub but not in b, and two.jpg is only in a. An answer
    // taken from the wrong folder's listing would therefore be wrong.
    for (const char* name : {"a/one.jpg", "a/two.jpg", "a/sub/one.jpg", "b/x.jpg"})
        writeTestFile(scratch.path() + QLatin1Char('/') + QLatin1String(name), "x");
    // The file is made from a Unicode name and later asked for by its UTF-8 bytes, so the listing
    // has to hold names in the form the system uses.
    writeTestFile(scratch.path() + QStringLiteral("/a/\u00fcber.jpg"), "x");
    ASSERT_EQ(::symlink("nowhere", (root + "/a/link.jpg").c_str()), 0);
    const std::vector<std::string> roots = {root + "/mounts"};
    struct Step {
        std::string path;
        FilePresence presence;
        // Such a file is made just before its own check, when earlier steps have already asked
        // about its folder.
        bool madeFirst = false;
    };
    // The order is part of the test: it stays in one folder, changes to others and comes back. The
    // path ending in two dots and the folder a/sub check that things other than plain files are
    // found as well.
    const Step steps[] = {
        {root + "/a/one.jpg", FilePresence::Present},
        {root + "/a/two.jpg", FilePresence::Present},
        {root + "/a/missing.jpg", FilePresence::Gone},
        {root + "/a/\xc3\xbc" "ber.jpg", FilePresence::Present},
        {root + "/a/link.jpg", FilePresence::Present},
        {root + "/a/..", FilePresence::Present},
        {root + "/a/late.jpg", FilePresence::Present, true},
        {root + "/a/sub/one.jpg", FilePresence::Present},
        {root + "/a/sub/two.jpg", FilePresence::Gone},
        {root + "/b/one.jpg", FilePresence::Gone},
        {root + "/b/two.jpg", FilePresence::Gone},
        {root + "/b/x.jpg", FilePresence::Present},
        {root + "/a/two.jpg", FilePresence::Present},
        {root + "/a/sub", FilePresence::Present},
        // Going round the folders, as a category filed from several does:
        // each keeps its listing, and what a listing lacks is still asked.
        {root + "/b/x.jpg", FilePresence::Present},
        {root + "/a/missing.jpg", FilePresence::Gone},
        {root + "/b/gone.jpg", FilePresence::Gone},
        {root + "/a/one.jpg", FilePresence::Present},
        {root + "/a/sub/one.jpg", FilePresence::Present},
        {root + "/b/later.jpg", FilePresence::Present, true},
        {root + "/a/sub/two.jpg", FilePresence::Gone},
        {root + "/mounts/card/a.jpg", FilePresence::Unknown},
        {root + "/mounts/card/b.jpg", FilePresence::Unknown},
        {"relative.jpg", FilePresence::Gone},
    };
    // One object serves all steps, since a new one for each step would have no earlier listing to
    // answer from.
    FolderPresence folders(roots);
    for (const Step& step : steps) {
        if (step.madeFirst)
            writeTestFile(QString::fromStdString(step.path), "x");
        EXPECT_EQ(folders.Check(step.path.c_str()), step.presence) << step.path;
    }
}

} // namespace
