// The custom scan-size sheet: units, exact values across unit changes, the
// input filter, the limits with their alert and the large-file question.

#include "ScanDialogFixture.h"
#include "mfpScanSizeDlogDelegate.h"

#include "LocalizedString.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <deque>

namespace {

// Stands in for the view that asks whether a large scan is acceptable. It records each area it is
// asked about and gives the prepared answers in order.
class ScriptedChecker final : public ScanImageSizeChecker {
public:
    bool mCheckScanImageSizeForCorrection(const Rect& customRect) override
    {
        asked.push_back(customRect);
        // With no answers left the reply is yes, so a test that does not care about the question
        // needs no setup. The answer is read before the pop because the pop destroys the front
        // element.
        const bool answer = answers.empty() || answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::deque<bool> answers;
    std::vector<Rect> asked;
};

Rect area(std::int16_t width, std::int16_t height)
{
    // Rect lists top, left, bottom, right, so the height comes before the width. Values are tenths
    // of a millimetre: area(2100, 2970) is 210 by 297 mm.
    return Rect { 0, 0, height, width };
}

bool sameArea(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class CustomSizeSheet : public ScanDialogTest {
protected:
    // The user selects the field's text and types over it.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        // With the old text selected, the first key replaces it. An empty text needs a Backspace,
        // since keyClicks with no characters sends nothing and would leave the old value in place.
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }

    void chooseUnit(int item)
    {
        // Setting the index in code does not emit activated, which Qt reserves for a user's
        // choice, so the signal is sent by hand.
        sheet.mTaniPop->setCurrentIndex(item);
        emit sheet.mTaniPop->activated(item);
    }

    // Runs the sheet with `unit` and `start`; `work` plays the user and
    // ends with OK or Cancel.
    int run(std::int32_t unit, Rect start, const std::function<void()>& work)
    {
        // The expectation has to be registered before the sheet starts. The lambda then runs in
        // place of the user, and the sheet's own result becomes the dialog's answer: 1 after an
        // accepted OK, 0 after Cancel.
        dialogs->expectDialog(QStringLiteral("mfpScanSizeDlogDelegate"), [&](QDialog&) {
            work();
            return sheet.result();
        });
        return sheet.mStartDlogR(nullptr, unit, &start, 0, 0, 0, 0);
    }

    // The sheet is a member, so its fields and its resulting size can still be read after run has
    // returned.
    mfpScanSizeDlogDelegate sheet;
    ScriptedChecker checker;
};

TEST_F(CustomSizeSheet, ValuesStayExactAcrossAChangeOfUnit)
{
    const int answer = run(0, area(2100, 2970), [&] {
        EXPECT_EQ(sheet.mHeightTE->text(), QStringLiteral("297.0"));
        EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("210.0"));
        chooseUnit(1);
        EXPECT_EQ(sheet.mHeightTE->text(), QStringLiteral("11.69"));
        EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("8.27"));
        EXPECT_EQ(sheet.mWidthMiniMax->text(),
            LocalizedString(QStringLiteral("IDS_SIZE1_MSG_12")).arg(QStringLiteral("0.39"), QStringLiteral("8.50")));
        chooseUnit(0);
        // Reading the rounded inches back would drift: 8.27 in is 210.058 mm and would show as
        // 210.1. Getting 210.0 again proves that the exact value is kept apart from the displayed
        // text.
        EXPECT_EQ(sheet.mHeightTE->text(), QStringLiteral("297.0"));
        EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("210.0"));
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    Rect result;
    sheet.mGetScanSize(&result);
    EXPECT_TRUE(sameArea(result, area(2100, 2970)));
    EXPECT_FALSE(sheet.mGetScanSizeIsInch());
}

TEST_F(CustomSizeSheet, InchesComeBackInTenthsOfAMillimetre)
{
    const int answer = run(1, area(2100, 2970), [&] {
        typeInto(sheet.mWidthTE, QStringLiteral("8.5"));
        typeInto(sheet.mHeightTE, QStringLiteral("11"));
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    Rect result;
    sheet.mGetScanSize(&result);
    // 11 in is 279.4 mm and 8.5 in is 215.9 mm, so bottom is 2794 and right is 2159. The result is
    // in tenths of a millimetre even when the unit is inches.
    EXPECT_TRUE(sameArea(result, Rect { 0, 0, 2794, 2159 }));
    EXPECT_TRUE(sheet.mGetScanSizeIsInch());
}

TEST_F(CustomSizeSheet, TheFilterTakesFiveCharactersOfDigitsAndOnePoint)
{
    const int answer = run(0, area(2100, 2970), [&] {
        struct Case {
            const char* typed;
            const char* shown;
            int beeps;
        };
        // In the first row the sixth character is refused, in the second a letter and in the third
        // a second point. A refused key beeps once and leaves the earlier text alone, while
        // emptying the field is allowed without a beep.
        const Case cases[] = {
            { "210.55", "210.5", 1 },
            { "1a", "1", 1 },
            { "1.2.", "1.2", 1 },
            { "", "", 0 },
            { "12.34", "12.34", 0 },
        };
        for (const Case& c : cases) {
            // The beep counter runs on through the whole test, so each row compares the difference
            // and not the total.
            const int before = alerts->beeps;
            typeInto(sheet.mWidthTE, QLatin1String(c.typed));
            EXPECT_EQ(sheet.mWidthTE->text(), QLatin1String(c.shown)) << c.typed;
            EXPECT_EQ(alerts->beeps - before, c.beeps) << c.typed;
        }
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    Rect result;
    sheet.mGetScanSize(&result);
    EXPECT_EQ(result.right, 123) << "12.34 mm reads as 12.3";
}

TEST_F(CustomSizeSheet, AnEmptyFieldAtOkTakesTheSmallestLimitWithOneAlert)
{
    // One alert is expected although OK is pressed twice: the first press corrects the field and
    // the second finds a valid value.
    alerts->expect(QString());
    const int answer = run(0, area(2100, 2970), [&] {
        typeInto(sheet.mWidthTE, QString());
        sheet.ok();
        EXPECT_EQ(sheet.result(), 0) << "the sheet stays open";
        EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("10.0"));
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(alerts->shown.size(), 1U);
    EXPECT_EQ(alerts->shown.front().messageText,
        LocalizedString(QStringLiteral("IDS_ERROR8_MSG_4")).arg(QStringLiteral("10.0"), QStringLiteral("215.9")));
    Rect result;
    sheet.mGetScanSize(&result);
    // The 10.0 mm filled in by the sheet is what gets returned, as 100 tenths.
    EXPECT_EQ(result.right, 100);
}

TEST_F(CustomSizeSheet, LimitsAreIncludedAndAValueBeyondTakesTheNearerOne)
{
    alerts->expect(QString());
    const int answer = run(0, area(2100, 2970), [&] {
        // 216.0 is a tenth of a millimetre over the limit of 215.9 and is pulled back to it, while
        // a height of exactly 10.0 equals the lower limit and is left unchanged.
        typeInto(sheet.mWidthTE, QStringLiteral("216.0"));
        typeInto(sheet.mHeightTE, QStringLiteral("10.0"));
        sheet.ok();
        EXPECT_EQ(sheet.mWidthTE->text(), QStringLiteral("215.9"));
        EXPECT_EQ(sheet.mHeightTE->text(), QStringLiteral("10.0"));
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    Rect result;
    sheet.mGetScanSize(&result);
    EXPECT_TRUE(sameArea(result, area(2159, 100)));
}

TEST_F(CustomSizeSheet, ADeclinedLargeFileQuestionKeepsTheSheetOpen)
{
    sheet.setParentView(&checker);
    // The first OK is declined and the second accepted, so the sheet must ask again for the same
    // size instead of remembering the refusal.
    checker.answers = { false, true };
    const int answer = run(0, area(2100, 2970), [&] {
        typeInto(sheet.mWidthTE, QStringLiteral("200"));
        sheet.ok();
        EXPECT_EQ(sheet.result(), 0);
        sheet.ok();
    });
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(checker.asked.size(), 2U);
    // The question carries the newly typed width, 200 mm as 2000, together with the unchanged
    // height, not the area the sheet was opened with.
    EXPECT_TRUE(sameArea(checker.asked.front(), area(2000, 2970)));
}

TEST_F(CustomSizeSheet, CancelAnswersZero)
{
    EXPECT_EQ(run(1, area(2100, 2970), [&] { sheet.cancel(); }), 0);
}

// The sheet picks its unit while it is constructed, so a new one is made after each change of
// locale: item 0 is millimetres and item 1 inches.
TEST(CustomSizeSheetUnit, FollowsTheLocaleMeasurementSystem)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(mfpScanSizeDlogDelegate().mTaniPop->currentIndex(), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(mfpScanSizeDlogDelegate().mTaniPop->currentIndex(), 1);
    // The default locale is shared by the whole process, so it is set back to the system's here to
    // keep the US setting out of later tests.
    QLocale::setDefault(QLocale::system());
}

} // namespace
