// Text fitted to a control's width: the shrinking font size and the
// shortened path shown in a field, over texts from empty to far too wide.

#include "mfpStr.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr qreal kStartPoints = 12;
constexpr qreal kMinimumPoints = 8;

// One text and the control width in pixels it has to fit; the name becomes the suffix of the
// test's name.
struct FitRow {
    const char* name;
    QString text;
    int width;
};

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::vector<FitRow> fitRows()
{
    // The rows cover both sides of each branch in the tests below. VeryLong is 40 * 24 + 8 = 968
    // characters for 200 pixels, so it overflows even at the minimum size, while OneCharNoRoom can
    // neither shrink enough nor be shortened.
    return {
        { "Empty", QString(), 80 },
        { "OneChar", QStringLiteral("W"), 80 },
        { "OneCharNoRoom", QStringLiteral("W"), 2 },
        { "ShortFits", QStringLiteral("Scan 0001.pdf"), 400 },
        { "SlightlyTooWide", QStringLiteral("/home/user/Pictures/Holiday/IMG_0001.jpg"), 180 },
        { "VeryLong", repeated(QStringLiteral("/a_very_long_folder_name"), 40) + QStringLiteral("/end.jpg"), 200 },
        { "WideGlyphs", QStringLiteral("\uFF37\uFF29\uFF24\uFF25 \u6F22\u5B57\u304B\u306A\u6F22\u5B57\u304B\u306A"), 60 },
        { "WideGlyphsFit", QStringLiteral("\u6F22\u5B57"), 300 },
    };
}

QFont fittingFont(qreal points)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

qreal advanceAt(const QString& text, qreal points)
{
    return QFontMetricsF(fittingFont(points)).horizontalAdvance(text);
}

class TextFitting : public ::testing::TestWithParam<FitRow> {};

TEST_P(TextFitting, FontSizeIsTheLargestThatFitsDownToTheMinimum)
{
    const FitRow& row = GetParam();
    const qreal size = mfp_Str_AppropriateFontSize(row.text, fittingFont(kStartPoints), row.width, kMinimumPoints);
    EXPECT_LE(size, kStartPoints);
    EXPECT_GE(size, kMinimumPoints);
    // At the minimum the text may still be too wide, so the width is only promised above it.
    if (size > kMinimumPoints)
        EXPECT_LE(advanceAt(row.text, size), row.width);
    // A shrunken size must be tight to within half a point: a result of 10 is accepted only if the
    // text overflows at 10.5.
    if (size < kStartPoints)
        EXPECT_GT(advanceAt(row.text, size + 0.5), row.width) << "a larger size fits as well";
    if (advanceAt(row.text, kStartPoints) <= row.width)
        EXPECT_EQ(size, kStartPoints);
}

TEST_P(TextFitting, FieldShowsThePathShortenedInTheMiddle)
{
    const FitRow& row = GetParam();
    QLabel field;
    field.setFont(fittingFont(kStartPoints));
    field.setFixedWidth(row.width);
    mfp_Str_MakeEllipsisStringInTextField(field, row.text);
    const QString shown = field.text();
    // The tooltip carries the whole path in every case, even when the field has room for it.
    EXPECT_EQ(field.toolTip(), row.text);
    // Measured with the font the field has after the call, so the check matches what is drawn.
    const QFontMetricsF metrics(field.font());
    // An ellipsis would say no more than a single character: it stays whole.
    if (metrics.horizontalAdvance(row.text) <= row.width || row.text.size() <= 1) {
        EXPECT_EQ(shown, row.text);
        return;
    }
    EXPECT_NE(shown, row.text);
    EXPECT_LE(metrics.horizontalAdvance(shown), row.width);
    // First character, ellipsis and last character need three places, so a shorter result in a
    // very narrow field is only held to the width.
    if (shown.size() > 2) {
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(shown.front(), row.text.front());
        EXPECT_EQ(shown.back(), row.text.back());
    }
}

TEST_P(TextFitting, ControlsShrinkTheirFontUntilTheTextFits)
{
    const FitRow& row = GetParam();
    QLabel field(row.text);
    field.setFont(fittingFont(kStartPoints));
    field.setFixedWidth(row.width);
    mfp_Str_SetAppropriateFontSizeInTextField(field);
    // The size is read back from the control, since the call changes the widget's own font instead
    // of returning a number.
    const qreal fieldSize = field.font().pointSizeF();
    EXPECT_LE(fieldSize, kStartPoints);
    EXPECT_GE(fieldSize, kMinimumPoints);
    if (fieldSize > kMinimumPoints)
        EXPECT_LE(advanceAt(row.text, fieldSize), row.width);

    // A button keeps about a character's width free on each side.
    QPushButton button(row.text);
    button.setFont(fittingFont(kStartPoints));
    button.setFixedWidth(row.width);
    mfp_Str_SetAppropriateFontSizeInNSButton(button);
    const qreal buttonSize = button.font().pointSizeF();
    // With the same text, font and width, the side margins leave the button less room than the
    // label, so its size may be equal or smaller but not larger.
    EXPECT_LE(buttonSize, fieldSize);
    EXPECT_GE(buttonSize, kMinimumPoints);
}

// GoogleTest needs these suffixes to be unique and made of letters, digits or underscores, so a
// new row's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Texts, TextFitting, ::testing::ValuesIn(fitRows()),
                         [](const ::testing::TestParamInfo<FitRow>& info) { return std::string(info.param.name); });

TEST(TextFittingFonts, NeverGrowsAFontAlreadySmallerThanTheMinimum)
{
    const QString text = QStringLiteral("Page 1");
    // The minimum of 8 limits shrinking but does not raise a font: 6 stays 6 with ample room, and
    // also at a width of 1 where nothing fits.
    EXPECT_EQ(mfp_Str_AppropriateFontSize(text, fittingFont(6), 400, kMinimumPoints), 6);
    EXPECT_EQ(mfp_Str_AppropriateFontSize(text, fittingFont(6), 1, kMinimumPoints), 6);
}

TEST(TextFittingFonts, PixelSizedFontStartsFromItsOwnSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    // A font set in pixels reports -1 from its own pointSizeF, so QFontInfo supplies the point
    // size it resolves to.
    const qreal own = QFontInfo(font).pointSizeF();
    ASSERT_GT(own, 0);
    EXPECT_LE(mfp_Str_AppropriateFontSize(QStringLiteral("Page 1"), font, 400, 4), own);
}

} // namespace
