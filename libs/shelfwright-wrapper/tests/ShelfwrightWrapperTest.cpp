// The index wrapper as it stands until the index exists: filings kept in
// memory with the index's result codes.

#include "ShelfwrightWrapper.h"

#include <gtest/gtest.h>

namespace {

TEST(ShelfwrightWrapper, FilingsAnswerWithTheIndexResultCodes)
{
    ShelfwrightWrapper index;
    IndexCode code = kUnclassifiedIndex;
    EXPECT_EQ(index.easySearchImage(QStringLiteral("/p/a.jpg"), &code), kIndexNotIndexedErr);
    EXPECT_EQ(code, kUnclassifiedIndex);
    EXPECT_EQ(index.easySearchImage(QString(), &code), kIndexNoPathErr);
    EXPECT_EQ(index.easyChangeImage(QString(), 1090000), kIndexNoPathErr);

    EXPECT_EQ(index.easyChangeImage(QStringLiteral("/p/a.jpg"), 1090000), kIndexNoErr);
    EXPECT_EQ(index.easySearchImage(QStringLiteral("/p/a.jpg"), &code), kIndexNoErr);
    EXPECT_EQ(code, 1090000);
    EXPECT_EQ(index.easyChangeImage(QStringLiteral("/p/a.jpg"), kUnclassifiedIndex), kIndexNoErr);
    code = kUnclassifiedIndex;
    EXPECT_EQ(index.easySearchImage(QStringLiteral("/p/a.jpg"), &code), kIndexNotIndexedErr);
    EXPECT_EQ(code, kUnclassifiedIndex);
}

} // namespace
