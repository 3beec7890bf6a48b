// The index from two threads at once: operations and walks interleaved with
// removals, two loads, and two writers of the one store file.

#include "IndexCalls.h"

#include "PropertyList.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using IndexThreads = IndexFixture;

std::string folderOf(const QString& file)
{
    return file.section(QLatin1Char('/'), 0, -2).toStdString();
}

void setFolder(const std::string& folder)
{
    const OwnedString slot = makeString(folder);
    IDXStringRef ref = slot.get();
    IDXSetFilePath(&ref);
}

IDXRESULT callWithName(IDXRESULT (*function)(IDXSTR), const std::string& name)
{
    const OwnedString slot = makeString(name);
    IDXStringRef ref = slot.get();
    return function(&ref);
}

TEST_F(IndexThreads, OperationsAndWalksFromTwoThreads)
{
    constexpr int kRounds = 400;
    std::atomic<int> walkSteps {0};
    // Each thread files its own pictures and indexes and walks everything,
    // including what the other thread is removing meanwhile.
    const auto worker = [&](const std::string& tag, std::int32_t parent) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string picture = "/t/" + tag + "/p" + std::to_string(round % 40) + ".jpg";
            addImage(picture, round % 2 ? 1090000 : 2030000);
            changeImage(picture, round % 3 ? 2090000 : 1010000);
            IDXRESULT result = 0;
            const std::int32_t index = addIndex(tag + std::to_string(round % 7), parent, &result);
            if (index != 0)
                changeImage(picture, index);
            for (const ImageRow& row : images())
                walkSteps += row.index != 0;
            const std::string folder = "/t/" + tag;
            images(&folder, &parent);
            indexCodes();
            if (round % 5 == 0) {
                Item remove;
                remove.index(index);
                IDXRemoveIndex(remove.get());
            }
            if (round % 4 == 0)
                removeImage(picture);
        }
    };
    const std::int32_t first = addIndex("First", 9000000);
    const std::int32_t second = addIndex("Second", 9000000);
    std::thread other(worker, "b", second);
    worker("a", first);
    other.join();

    EXPECT_GT(walkSteps.load(), 0);
    // Every picture left is filed once, under an index that exists.
    std::set<std::string> seen;
    const std::vector<std::int32_t> codes = indexCodes();
    for (const ImageRow& row : images()) {
        EXPECT_TRUE(seen.insert(row.path).second) << row.path;
        EXPECT_NE(std::find(codes.begin(), codes.end(), row.index), codes.end()) << row.path;
        EXPECT_EQ(indexOf(row.path), row.index);
    }
}

TEST_F(IndexThreads, SetUpAndTearDownWaitForRunningCalls)
{
    // One thread sets the index up and tears it down again and again; the
    // other keeps calling into it. Each call finds a whole index or none (1),
    // and a walk that outlives its index ends.
    std::atomic<bool> stop {false};
    std::thread lifecycle([&] {
        for (int round = 0; round < 200; ++round) {
            IDXInitialize();
            if (round % 2)
                IDXUninitialize();
        }
        stop = true;
    });
    std::set<IDXRESULT> answers;
    while (!stop) {
        answers.insert(addImage("/l/p.jpg", 1090000));
        answers.insert(changeImage("/l/p.jpg", 2040000));
        Item item;
        item.operation(kIDXOperationFill).want(kIDXValidName);
        IDXRESULT result = 0;
        SearchHandle walk = IDXFindFirstImage(item.get(), &result);
        while (result == kIDXNoErr) {
            item.takeName();
            result = IDXFindNextImage(walk, item.get());
        }
        IDXCloseFind(walk);
    }
    lifecycle.join();
    for (IDXRESULT answer : answers)
        EXPECT_TRUE(answer == kIDXNoErr || answer == kIDXFailed || answer == kIDXImageExists) << answer;
}

TEST_F(IndexThreads, TwoLoadsAtOnceBothArrive)
{
    const auto store = [&](const char* name, const char* indexText) {
        const QString file = path(QStringLiteral("stores/") + QLatin1String(name));
        const QVariantMap values {{QStringLiteral("IDXIndex"), QByteArray(indexText) + '\0'}};
        writeTestFile(file, *PropertyList::toXml(values) + '\0');
        return file;
    };
    std::string first = "ShelfwrightVer2.0\n";
    std::string second = "ShelfwrightVer2.0\n";
    for (int i = 10; i <= 29; ++i) {
        first += "1/" + std::to_string(i) + ",0,first " + std::to_string(i) + "\n";
        second += "2/" + std::to_string(i) + ",0,second " + std::to_string(i) + "\n";
    }
    const QString one = store("one.plist", first.c_str());
    const QString two = store("two.plist", second.c_str());
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(IDXInitialize(), kIDXNoParameters);
        std::thread other([&] { EXPECT_EQ(callWithName(IDXImportIndexFile, two.toStdString()), kIDXNoErr); });
        EXPECT_EQ(callWithName(IDXImportIndexFile, one.toStdString()), kIDXNoErr);
        other.join();
        for (int i = 10; i <= 29; ++i) {
            EXPECT_EQ(indexName(1000000 + i * 10000), "first " + std::to_string(i));
            EXPECT_EQ(indexName(2000000 + i * 10000), "second " + std::to_string(i));
        }
    }
}

TEST_F(IndexThreads, TwoWritersOfOneStoreLoseNoUpdate)
{
    const std::string folder = folderOf(path(QStringLiteral("store/x")));
    setFolder(folder);
    constexpr int kWrites = 60;
    // One thread changes the categories and writes their key, the other
    // changes the pictures and writes theirs, each read-modify-writing the
    // file: without one lock around each, a key would fall back to an older
    // text.
    std::thread indexes([&] {
        for (int i = 0; i < kWrites; ++i) {
            addIndex("Index " + std::to_string(i), i < 20 ? 9000000 : (i < 40 ? 1000000 : 2000000));
            ASSERT_EQ(callWithName(IDXWriteIndexFile, "store.plist"), kIDXNoErr);
        }
    });
    for (int i = 0; i < kWrites; ++i) {
        addImage("/w/p" + std::to_string(i) + ".jpg", 1090000);
        ASSERT_EQ(callWithName(IDXWriteImageFile, "store.plist"), kIDXNoErr);
    }
    indexes.join();
    QFile file(QString::fromStdString(folder + "/store.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    bytes.chop(1);
    const QVariantMap stored = PropertyList::fromXml(bytes).value_or(QVariant()).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("IDXIndex")).toByteArray().count('\n'), kWrites + 1);
    EXPECT_EQ(stored.value(QStringLiteral("IDXImage")).toByteArray().count('\n'), kWrites + 1);
}

} // namespace
