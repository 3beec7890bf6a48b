/*
 * Checks that the object table gives equal values one id, keeps a string and a number apart and
 * hands a stored value back by its slot.
 */
#include "ObjectTable.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(ObjectTableIds, EqualValuesShareAnIdAndKindsStayApart)
{
    // The table is shared, so ids are compared with each other and not with fixed numbers.
    ObjectTable& table = ObjectTable::shared();
    const ObjectSlot a = table.internString(QStringLiteral("/home/user/Pictures"));
    const ObjectSlot b = table.internString(QStringLiteral("/home/user/Pictures"));
    EXPECT_EQ(a.id, b.id);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(table.intern(QStringLiteral("1")).id, table.intern(1).id) << "the string \"1\" is not the number 1";
    const ObjectSlot url = table.intern(QUrl::fromLocalFile(QStringLiteral("/tmp/a b")));
    EXPECT_EQ(table.value(url).toUrl().toLocalFile(), QStringLiteral("/tmp/a b"));
    EXPECT_TRUE(table.internString(QString()).isEmpty());
    EXPECT_FALSE(table.value(ObjectSlot{999999}).isValid()) << "unknown ids read as nothing";
}

} // namespace
