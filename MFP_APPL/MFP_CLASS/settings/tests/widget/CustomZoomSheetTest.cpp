// The custom zoom sheet: what OK takes, what it corrects (telling the user
// and staying open) and that Cancel answers 0. Its picture after a
// correction is build/test-output/zoom.png.

#include "CustomZoomController.h"

#include "LocalizedString.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The sheet is a member and is opened again for each table row, so startDlog has to reset what an
// earlier opening left behind.
class CustomZoomSheet : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
        dialogs = &ScriptedDialogs::install();
    }

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    CustomZoomController sheet;
};

// Values from 25 to 400 are taken as typed. Others are moved to the nearer limit, and empty text
// counts as too low. For example 401 shows 400 and the sheet stays open; a second OK then answers
// 400.
TEST_F(CustomZoomSheet, OkTakesTwentyFiveToFourHundredAndCorrectsTheRestWithAnAlert)
{
    struct Row {
        const char* name;
        const char* typed;
        int shownAfterOk;    // the field after the first OK; 0: the sheet closed
        int answer;
    };
    const Row rows[] = {
        {"lowest", "25", 0, 25},
        {"highest", "400", 0, 400},
        {"ordinary", "150", 0, 150},
        {"one above", "401", 400, 400},
        {"one below", "24", 25, 25},
        {"far above", "99999", 400, 400},
        {"empty", "", 25, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The alert is announced just for rows that need a correction, so the values within the
        // range are meant to pass without one.
        if (row.shownAfterOk != 0)
            alerts->expect(QStringLiteral("IDS_ERROR8_MSG_4"));
        int oks = 0;
        dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
            // The field starts with the zoom given to startDlog, not with the text typed in the
            // row before.
            EXPECT_EQ(sheet.field()->text(), QStringLiteral("100"));
            sheet.field()->setText(QLatin1String(row.typed));
            sheet.ok();
            ++oks;
            if (row.shownAfterOk != 0) {
                // A result of 0 after OK means that the sheet has not been accepted yet.
                EXPECT_EQ(dialog.result(), 0) << "the sheet stays open";
                EXPECT_EQ(sheet.field()->text(), QString::number(row.shownAfterOk));
                sheet.ok();
                ++oks;
            }
            // Passes on the result that ok() set, so the answer compared below comes from the
            // sheet and is not made up by the script.
            return dialog.result();
        });
        EXPECT_EQ(sheet.startDlog(nullptr, 100), row.answer);
        EXPECT_EQ(oks, row.shownAfterOk != 0 ? 2 : 1);
        if (row.shownAfterOk != 0) {
            ASSERT_FALSE(alerts->shown.empty());
            // The message names both limits, so the user learns the range and not just that the
            // value was wrong.
            EXPECT_EQ(alerts->shown.back().messageText,
                      LocalizedString(QStringLiteral("IDS_ERROR8_MSG_4")).arg(QStringLiteral("25"), QStringLiteral("400")));
            EXPECT_EQ(alerts->shown.back().alertType, 2);
        }
    }
}

// 250 lies within the range and would be taken by OK. The 0 therefore comes from Cancel, and it
// can never be mistaken for a zoom, since the lowest is 25.
TEST_F(CustomZoomSheet, CancelAnswersZeroWhateverWasTyped)
{
    dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
        sheet.field()->setText(QStringLiteral("250"));
        sheet.cancel();
        return dialog.result();
    });
    EXPECT_EQ(sheet.startDlog(nullptr, 120), 0);
}

TEST_F(CustomZoomSheet, PictureAfterACorrection)
{
    alerts->expect(QStringLiteral("IDS_ERROR8_MSG_4"));
    dialogs->expectDialog(QStringLiteral("CustomZoomController"), [&](QDialog& dialog) {
        sheet.field()->setText(QStringLiteral("401"));
        sheet.ok();
        const QString out = tessaroBinaryPath("/test-output");
        QDir().mkpath(out);
        // Gives the sheet the size its layout asks for before the picture is taken.
        dialog.adjustSize();
        EXPECT_TRUE(dialog.grab().save(out + QStringLiteral("/zoom.png")));
        // The sheet is still open after the correction, so it has to be ended here. Cancel makes
        // the answer 0, although the field shows 400.
        sheet.cancel();
        return dialog.result();
    });
    EXPECT_EQ(sheet.startDlog(nullptr, 100), 0);
}

} // namespace
