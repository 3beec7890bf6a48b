// Every button-information list of the resources names a tag, texts that
// the string table holds and an icon whose state variants and hover strip
// exist.

#include "LocalizedString.h"
#include "PropertyList.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ButtonInformation, EveryListHasItsTextsAndIcons)
{
    int lists = 0;
    // The iterator is given no subdirectory flag, so only lists directly in the folder are found.
    QDirIterator it(QStringLiteral(":/buttons"), {QStringLiteral("BInfo_*.plist")});
    while (it.hasNext()) {
        const QString path = it.next();
        ++lists;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const auto value = PropertyList::fromXml(file.readAll());
        // A list that cannot be parsed ends the test here; the EXPECT checks below go on, so one
        // run reports the faults of several lists.
        ASSERT_TRUE(value && value->typeId() == QMetaType::QVariantMap) << path.toStdString();
        const QVariantMap info = value->toMap();
        // A missing tag yields an invalid QVariant, whose type differs too, so this covers absence
        // as well as a wrong type.
        EXPECT_EQ(info.value(QStringLiteral("tag")).typeId(), QMetaType::LongLong) << path.toStdString();
        for (const char* key : {"title", "tips"})
            EXPECT_TRUE(HasLocalizedString(info.value(QLatin1String(key)).toString())) << path.toStdString() << " " << key;
        const QString icon = info.value(QStringLiteral("imageName")).toString();
        for (const char* state : {"-Off", "-On", "-Hilite", "-Inactive", "-Anim"}) {
            // A null image means the file is absent or cannot be decoded; either one fails.
            EXPECT_FALSE(QImage(QStringLiteral(":/images/%1%2.png").arg(icon, QLatin1String(state))).isNull())
                << path.toStdString() << " " << state;
        }
    }
    // Without this count, a pattern or folder that matches nothing would pass with no list
    // checked.
    EXPECT_GT(lists, 0);
}

} // namespace
