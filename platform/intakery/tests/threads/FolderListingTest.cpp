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

} // namespace
