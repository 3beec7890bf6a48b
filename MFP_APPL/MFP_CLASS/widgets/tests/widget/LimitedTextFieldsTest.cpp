// Text fields held to a byte limit: the string rules, typing and pasting
// into the one-line field, and the multi-line view.

#include "LimitString.h"
#include "MFPComboBox.h"
#include "MFPFitStringTextField.h"
#include "MFPLimitationTextField.h"
#include "MFPLimitationTextView.h"

#include "ScriptedAlerts.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Replaces the shared alert service with one that counts beeps, and removes it after the test so
// that the next one starts without it.
class LimitedText : public ::testing::Test {
protected:
    void SetUp() override { alerts = &ScriptedAlerts::install(); }
    void TearDown() override { AlertService::setSharedForTest(nullptr); }
    ScriptedAlerts* alerts = nullptr;
};

TEST_F(LimitedText, StringRules)
{
    // The three accented letters and the tab are dropped, not replaced, while spaces stay. This
    // check is silent: the first beep counted comes from the cut below.
    EXPECT_EQ(StringExt::checkLimitString(QStringLiteral("Crème brûlée 2026\t")), QStringLiteral("Crme brle 2026"));
    EXPECT_EQ(StringExt::checkStringBytes(QString(300, QLatin1Char('a')), 255), QString(255, QLatin1Char('a')));
    EXPECT_EQ(alerts->beeps, 1);
    EXPECT_EQ(StringExt::checkStringBytes(QStringLiteral("ten chars!"), 255), QStringLiteral("ten chars!"));
    EXPECT_EQ(alerts->beeps, 1) << "nothing cut, no beep";
    // Bytes, not characters: é takes two, and a character beyond the basic
    // plane goes whole.
    EXPECT_EQ(StringExt::checkStringBytes(QStringLiteral("abé"), 3), QStringLiteral("ab"));
    // The page sign takes four bytes in UTF-8, so with the "a" the text has five; one byte too
    // many costs the whole sign.
    EXPECT_EQ(StringExt::checkStringBytes(QStringLiteral("a") + QString::fromUcs4(U"\U0001F4C4"), 4), QStringLiteral("a"));
}

TEST_F(LimitedText, LengthLimitCountsUtf16UnitsAndNeverSplitsACharacter)
{
    // One character, but a surrogate pair of two UTF-16 units. "ab" and the pair make four units,
    // so a limit of 3 falls inside the pair and leaves "ab"; after a single "a" the pair ends
    // exactly at 3 and stays.
    const QString page = QString::fromUcs4(U"\U0001F4C4");
    struct Case {
        const char* name;
        QString text;
        int limit;
        QString kept;
        int beeps;
    };
    const Case cases[] = {
        { "limit 0 of a text", QStringLiteral("abc"), 0, QString(), 1 },
        { "limit 0 of nothing", QString(), 0, QString(), 0 },
        { "within the limit", QStringLiteral("abc"), 3, QStringLiteral("abc"), 0 },
        { "over the limit", QStringLiteral("abcdef"), 4, QStringLiteral("abcd"), 1 },
        { "a pair across the limit goes whole", QStringLiteral("ab") + page, 3, QStringLiteral("ab"), 1 },
        { "a pair within the limit stays", QStringLiteral("a") + page + QStringLiteral("b"), 3, QStringLiteral("a") + page, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on through the rows, so each row is judged by its increase.
        const int before = alerts->beeps;
        EXPECT_EQ(StringExt::checkStringLength(c.text, c.limit), c.kept);
        EXPECT_EQ(alerts->beeps - before, c.beeps);
    }
}

TEST_F(LimitedText, TypedLetterOutsideAsciiGoesAndTheCursorStays)
{
    MFPLimitationTextField field;
    field.setLimitByts(255);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    // Between the two letters, so a cursor thrown to the end by rewriting the text would show up
    // as 2.
    field.setCursorPosition(1);
    // The letter travels as the event's text, without a known key code.
    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(field.cursorPosition(), 1) << "where it was before the keystroke";
    QTest::keyClicks(&field, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("axb"));
}

TEST_F(LimitedText, PasteBeyondTheLimitKeepsItsBeginning)
{
    MFPLimitationTextField field;
    field.setLimitByts(8);
    field.show();
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("01234567"));
    EXPECT_EQ(alerts->beeps, 1);
    // An unchecked text (set by code) is checked before the field is disabled.
    field.setText(QStringLiteral("Ölfeld 123456"));
    // Disabling filters first and cuts second: without the first letter 12 bytes remain, cut to
    // the 8 of "lfeld 12". The other order would spend two bytes on that letter and leave only
    // "lfeld ".
    field.setEnabled(false);
    EXPECT_EQ(field.text(), QStringLiteral("lfeld 12"));
}

TEST_F(LimitedText, ViewKeepsEveryCharacterUpToTheLimitAndItsSelectionStart)
{
    MFPLimitationTextView view;
    // Unlike the one-line field, the view keeps letters outside ASCII and applies only the byte
    // limit.
    view.setLimitByts(10);
    view.setPlainText(QStringLiteral("Grüße"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Grüße")) << "seven bytes fit";
    QTextCursor cursor = view.textCursor();
    cursor.movePosition(QTextCursor::End);
    view.setTextCursor(cursor);
    // Seven bytes are used, so three more fit: a space, "a" and "u". The insertion would leave the
    // cursor at 5 + 9 = 14, past the eight characters that remain, so it is pulled back to 8.
    view.insertPlainText(QStringLiteral(" aus Köln"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Grüße au"));
    EXPECT_EQ(view.textCursor().position(), 8) << "moved back to the end of the shorter text";
    EXPECT_EQ(alerts->beeps, 1);
    view.setEditable(false);
    EXPECT_FALSE(view.isEditable());
}

TEST_F(LimitedText, LabelShrinksItsFontUntilTheTextFits)
{
    const qreal system = QApplication::font().pointSizeF();
    MFPFitStringTextField label;
    label.resize(400, 20);
    label.setText(QStringLiteral("Scan"));
    label.adjustString();
    EXPECT_EQ(label.font().pointSizeF(), system) << "fits at the system size";
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);

    label.setText(QStringLiteral("Scanned with the film adapter at 4800 dpi"));
    label.resize(120, 20);
    // Called again after the text and the width have changed, since the fit is worked out for the
    // values of the moment.
    label.adjustString();
    EXPECT_LT(label.font().pointSizeF(), system);
    // The bound is three below the label's width of 120, so the text keeps a small margin.
    EXPECT_LT(QFontMetricsF(label.font()).horizontalAdvance(label.text()), 117);

    // With the same margin of three no width is left, so no font can fit and the shrinking has to
    // stop at a lowest size.
    label.resize(3, 20);
    label.adjustString();
    EXPECT_GE(label.font().pointSizeF(), 1.0) << "no width left: still a font that draws";
}

TEST_F(LimitedText, ComboBoxValueIsTheTypedText)
{
    MFPComboBox box;
    box.addItem(QStringLiteral("Letter"));
    box.show();
    // The first item added becomes the current one and fills the line, so the typing is appended
    // to it. The result matches no item, which shows that the value comes from the line and not
    // from the list.
    QTest::keyClicks(box.lineEdit(), QStringLiteral("A4"));
    EXPECT_EQ(box.stringValue(), QStringLiteral("LetterA4"));
}

} // namespace
