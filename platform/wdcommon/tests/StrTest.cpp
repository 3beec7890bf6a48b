// Short date texts and fitted texts.

#include "mfpStr.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

TEST(WDCommonStrings, ShortDateReadsBackAsYearMonthDay)
{
    // Month and day have one digit, so the expected text also proves the zero padding, and the
    // time fields must leave no trace.
    Str255 text;
    mfp_Str_DateTimeRecToShortStr(DateTimeRec { 2024, 3, 7, 10, 0, 0, 5 }, &text);
    EXPECT_EQ(text.toString(), QStringLiteral("2024/03/07"));
}

TEST(WDCommonStrings, EllipsisOnlyWhenTheTextIsTooWide)
{
    QFont font;
    font.setPixelSize(10);
    const QString name = QStringLiteral("IMG_0001_with_a_long_name.jpg");
    EXPECT_EQ(mfp_Str_NSStrEllipsed(1000, name, font), name);
    const QString fitted = mfp_Str_NSStrEllipsed(60, name, font);
    EXPECT_NE(fitted, name);
    EXPECT_TRUE(fitted.startsWith(QStringLiteral("IMG")));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(fitted), 60);
}

TEST(WDCommonStrings, DataSizeInTheLargestUnitBelow1024WithTwoDecimals)
{
    // Bytes carry no decimals even when two are asked for.
    EXPECT_EQ(mfp_Str_DataSizeStr(0, 2), QStringLiteral("0 B"));
    EXPECT_EQ(mfp_Str_DataSizeStr(1023, 2), QStringLiteral("1023 B"));
    EXPECT_EQ(mfp_Str_DataSizeStr(1024, 2), QStringLiteral("1.00 KB"));
    EXPECT_EQ(mfp_Str_DataSizeStr(1572864, 2), QStringLiteral("1.50 MB"));
    // 5 << 40 is 5 * 1024 GB, yet the text stays in GB, the largest unit used. The qint64 cast
    // keeps the shift from overflowing an int.
    EXPECT_EQ(mfp_Str_DataSizeStr(qint64(5) << 40, 2), QStringLiteral("5120.00 GB"));
}
