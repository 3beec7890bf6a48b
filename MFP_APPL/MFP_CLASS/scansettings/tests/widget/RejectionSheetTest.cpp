// The paper-rejection sheet: it shows the caller's row and writes the chosen
// row back only on OK.

#include "MFPRejectionSetting.h"

#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QWidget>

namespace {

class RejectionSheet : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dialogs = &ScriptedDialogs::install();
    }

    // Opens the sheet on `setting`; `work` plays the user and ends it.
    void open(std::int64_t* setting, const std::function<void(MFPRejectionSetting&)>& work)
    {
        dialogs->expectDialog(QStringLiteral("MFPRejectionSetting"), [&](QDialog&) {
            work(sheet);
            return sheet.result();
        });
        sheet.dialogOpen(setting, &parent);
    }

    ScriptedDialogs* dialogs = nullptr;
    MFPRejectionSetting sheet;
    QWidget parent;
};

TEST_F(RejectionSheet, CancelKeepsTheSettingWhateverRowWasPicked)
{
    std::int64_t setting = 1;
    open(&setting, [](MFPRejectionSetting& shown) {
        EXPECT_EQ(shown.selectedRow(), 1);
        shown.selectRow(0);
        shown.cancel();
    });
    EXPECT_EQ(setting, 1);
}

TEST_F(RejectionSheet, OkWritesTheRowShown)
{
    for (const std::int64_t start : { 0, 1 }) {
        std::int64_t setting = start;
        open(&setting, [](MFPRejectionSetting& shown) { shown.ok(); });
        EXPECT_EQ(setting, start);
    }
    std::int64_t setting = 0;
    open(&setting, [](MFPRejectionSetting& shown) {
        shown.selectRow(1);
        shown.ok();
    });
    EXPECT_EQ(setting, 1);
}

} // namespace
