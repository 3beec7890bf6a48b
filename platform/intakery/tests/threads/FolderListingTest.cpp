#include "CIntakery.h"
#include "IntakeryFixtures.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>

namespace {

class FolderListing : public TempHome {};

// A folder of many files is classified on several threads; the listing keeps
// the folder's order and takes the pictures only, whatever thread told which.
TEST_F(FolderListing, KeepsTheFolderOrderWhenFilesAreToldOnSeveralThreads)
{
    const QString folder = path(QStringLiteral("many"));
    QDir().mkpath(folder);
    const QByteArray kinds[] = {QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), QByteArray("\x89PNG\r\n\x1A\n", 8),
        QByteArray("plain notes, no picture\n")};
    QStringList expected;
    for (int i = 0; i < 700; ++i) {
        const QString file = folder + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0'));
        writeBytes(file, kinds[i % 3] + QByteArray(64, ' '));
        if (i % 3 != 2)
            expected << file;
    }
    CIntakery cache;
    const std::int32_t count = cache.CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
    ASSERT_EQ(count, expected.size());
    QStringList listed;
    for (std::int32_t entry = 1; entry <= count; ++entry) {
        QUrl url;
        ASSERT_EQ(cache.GetFileURLAt(&url, entry), kNoErr);
        listed << url.toLocalFile();
    }
    EXPECT_EQ(listed, expected);
}

QStringList listedPaths(const CIntakery& cache)
{
    QStringList paths;
    for (std::int32_t entry = 1; entry <= cache.entryCount(); ++entry) {
        QUrl url;
        EXPECT_EQ(cache.GetFileURLAt(&url, entry), kNoErr);
        paths << url.toLocalFile();
    }
    return paths;
}

// A folder and a sub-folder of pictures among other files, listed a batch at
// a time: every batch's copy is the start of the whole listing, in the same
// order, with the dates read on the way; stopping keeps what was listed.
TEST_F(FolderListing, BatchesArePrefixesOfTheWholeListing)
{
    const QString folder = path(QStringLiteral("batched"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QByteArray jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
    for (int i = 0; i < 120; ++i) {
        const QString file = (i < 90 ? folder : folder + QStringLiteral("/sub"))
            + QStringLiteral("/f%1").arg(i, 3, 10, QLatin1Char('0'));
        writeBytes(file, (i % 4 == 3 ? QByteArray("notes\n") : jpeg) + QByteArray(64, ' '));
    }
    const QUrl url = QUrl::fromLocalFile(folder);
    CIntakery whole;
    const std::int32_t total = whole.CardInit(url, 0, 0, 0, CIntakery::kScopeFolderTree);
    ASSERT_EQ(total, 90);
    const QStringList expected = listedPaths(whole);

    CIntakery batched;
    std::vector<std::int32_t> counts;
    std::vector<bool> mores;
    const std::int32_t count
        = batched.ListFolder(url, CIntakery::kScopeFolderTree, true, 5, [&](std::int32_t listed, bool more) {
              counts.push_back(listed);
              mores.push_back(more);
              const std::unique_ptr<CIntakery> copy = batched.CopyFirst(listed);
              EXPECT_EQ(listedPaths(*copy), expected.mid(0, listed));
              for (std::int32_t entry = 1; entry <= listed; ++entry) {
                  DateTimeRec got, want;
                  EXPECT_EQ(copy->GetFileDateAt(entry, &got), kNoErr);
                  EXPECT_EQ(whole.GetFileDateAt(entry, &want), kNoErr);
                  EXPECT_EQ(got.year, want.year);
                  EXPECT_EQ(got.second, want.second);
              }
              return true;
          });
    EXPECT_EQ(count, total);
    EXPECT_EQ(listedPaths(batched), expected);
    // 5, 20, 80 files, then the remaining 15: three of every four are pictures.
    EXPECT_EQ(counts, (std::vector<std::int32_t> {4, 19, 79, 90}));
    EXPECT_EQ(mores, (std::vector<bool> {true, true, true, false}));

    CIntakery stopped;
    EXPECT_EQ(stopped.ListFolder(url, CIntakery::kScopeFolderTree, false, 5, [](std::int32_t, bool) { return false; }),
        4);
    EXPECT_EQ(listedPaths(stopped), expected.mid(0, 4));
}

} // namespace
