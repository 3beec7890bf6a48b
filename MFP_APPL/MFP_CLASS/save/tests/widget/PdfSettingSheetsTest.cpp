// The PDF settings, JPEG quality and OCR language sheets, each run through the
// scripted dialog service as its callers run it.

#include "MFPLanguageSelectDlog.h"
#include "TestPaths.h"
#include "mfpJPEGSettingDlogDelegate.h"
#include "mfpPDFSettingDlogDelegate.h"

#include "MFPGlobalRecord.h"

#include "LocalizedString.h"

#include "ModelDescription.h"
#include "RegionCode.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"
#include "TestOutputFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Drives the sheets through scripted runs and checks both the controls while a sheet is up and the
// getters once it is closed. The fixture fixes the locale, loads a model description into the
// global record and installs the scripted services, and TearDown takes these out again. A PDF
// settings test first hands over presets with mSetNewOption, then calls run() with a callback that
// looks, clicks and ends the sheet. The same sheet object may run several times in a test, so what
// one run leaves behind matters to the next.
QString LocalizedStringFor(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

class PdfSettingSheet : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The language list depends on the system's region: 10 items here, 2 under the Japanese
        // locale set further down. Fixing it keeps indexes and counts the same on each machine.
        RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
        dialogs = &ScriptedDialogs::install();
        alerts = &ScriptedAlerts::install();
        ASSERT_EQ(model.setDatabaseFolder(tessaroSourcePath("/resources/models")), kNoErr);
        Str255 database;
        ASSERT_EQ(model.setDatabase(&database), kNoErr);
        // The sheet finds the model through this global; one test sets it to null to get a sheet
        // without the rotation box.
        gMFPGlobal.modelDescription = &model;
    }
    void TearDown() override
    {
        // The model is a member of this fixture, so the global must let go of it before the
        // fixture is destroyed.
        gMFPGlobal.modelDescription = nullptr;
        RegionCode::setLocaleForTest(std::nullopt);
        DialogService::setSharedForTest(nullptr);
        AlertService::setSharedForTest(nullptr);
        TempHome::TearDown();
    }

    // Finds a box by its visible text, since several are on the sheet. A label that matches none
    // is recorded as a failure with its text, and null comes back.
    QCheckBox* box(const QString& label) const
    {
        for (QCheckBox* found : sheet.findChildren<QCheckBox*>()) {
            if (found->text() == label)
                return found;
        }
        ADD_FAILURE() << "no check box " << label.toStdString();
        return nullptr;
    }
    QCheckBox* searchable() const { return box(LocalizedStringFor("IDS_PDF1_MSG_2")); }
    QCheckBox* rotate() const { return box(LocalizedStringFor("IDS_PDF1_MSG_112")); }
    QCheckBox* tilt() const { return box(LocalizedStringFor("IDS_PDF1_MSG_113")); }
    // Takes the first combo box found, which is enough while the language pop-up is the only one
    // on the sheet.
    QComboBox* language() const { return sheet.findChild<QComboBox*>(); }
    // Relies on the order of the radio buttons: the second is the high compression one. A button
    // added before it would shift the index.
    QRadioButton* high() const { return sheet.findChildren<QRadioButton*>().at(1); }
    QPushButton* okButton() const { return sheet.findChild<QPushButton*>(QStringLiteral("okButton")); }

    // Runs the sheet once; `inside` looks and acts while it is up.
    int run(bool searchableOn, std::int32_t regCode, bool detailEnable, const std::function<int(QDialog&)>& inside)
    {
        dialogs->expectDialog(QStringLiteral("mfpPDFSettingDlogDelegate"), inside);
        return sheet.mStartDlog(&caller, searchableOn, regCode, detailEnable);
    }

    // Hands the model a fixed list of one device, so the tests need no scanner attached.
    ModelDescription model{[] { return QList<SaneDeviceDescription>{SaneDeviceDescription{QStringLiteral("tessaro:mfp-a4")}}; }};
    ScriptedDialogs* dialogs = nullptr;
    ScriptedAlerts* alerts = nullptr;
    // Declared before the sheet and so destroyed after it. During a run the sheet is a child of
    // this widget, and a QWidget deletes the children it still has, which must not happen to a
    // member.
    QWidget caller;
    mfpPDFSettingDlogDelegate sheet;
};


// The code given to the sheet, the pop-up index it should select and the code that comes back
// after OK. Codes and indexes are different numbers, and the code returned may differ from the one
// given.
struct LanguageCase {
    const char* name;
    std::int32_t given;
    int preselected;
    std::int32_t returned;
};

class SheetLanguage : public PdfSettingSheet, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SheetLanguage, GivenCodePreselectsItsLanguageAndOkGivesTheListsCode)
{
    const LanguageCase& c = GetParam();
    sheet.mSetNewOption(0, 0, true);
    EXPECT_EQ(run(true, c.given, true,
                  [&](QDialog& dialog) {
                      EXPECT_EQ(language()->currentIndex(), c.preselected);
                      EXPECT_EQ(language()->count(), 10);
                      EXPECT_EQ(dialog.windowModality(), Qt::WindowModal) << "a sheet over its caller";
                      EXPECT_EQ(dialog.parentWidget(), &caller);
                      // OK comes without touching the pop-up, so a changed code can only stem from
                      // the preselected item.
                      sheet.ok();
                      return dialog.result();
                  }),
              1);
    EXPECT_EQ(sheet.mGetPDFRegCode(), c.returned);
    EXPECT_EQ(sheet.parentWidget(), nullptr) << "detached again after the run";
}

// Code 73 selects item 4, whose own code is 8, so 8 comes back. Code 11 selects item 1 and returns
// 1, and 2, which the list lacks, falls to item 0 and returns 0.
INSTANTIATE_TEST_SUITE_P(PdfSettingSheet, SheetLanguage,
    ::testing::Values(LanguageCase{"canadianFrench", 11, 1, 1}, LanguageCase{"catalan", 73, 4, 8},
                      LanguageCase{"unlisted", 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfSettingSheet, OnARegionFourteenSystemTheListHasTwoLanguages)
{
    // Replaces the fixture's locale after the sheet was constructed, so the list has to be built
    // later than in the constructor.
    RegionCode::setLocaleForTest(QLocale(QLocale::Japanese, QLocale::Japan));
    sheet.mSetNewOption(0, 0, true);
    for (const auto& [given, preselected] : {std::pair{14, 0}, std::pair{0, 1}}) {
        // The init capture makes a plain copy, because C++17 does not let a lambda capture a
        // structured binding directly.
        run(true, given, true, [&, preselected = preselected](QDialog& dialog) {
            EXPECT_EQ(language()->count(), 2);
            EXPECT_EQ(language()->currentIndex(), preselected);
            sheet.ok();
            return dialog.result();
        });
        EXPECT_EQ(sheet.mGetPDFRegCode(), given);
    }
}

TEST_F(PdfSettingSheet, SearchableOffClearsRotationAndOnDoesNotBringItBack)
{
    // The second argument is a set of bits: 4 and 2 together preset both rotation and tilt
    // correction.
    sheet.mSetNewOption(0, 4 | 2, true);
    run(true, 0, true, [&](QDialog& dialog) {
        EXPECT_TRUE(rotate()->isChecked());
        EXPECT_TRUE(rotate()->isEnabled());
        searchable()->click();
        EXPECT_FALSE(rotate()->isChecked());
        EXPECT_FALSE(rotate()->isEnabled());
        EXPECT_FALSE(language()->isEnabled());
        searchable()->click();
        EXPECT_FALSE(rotate()->isChecked()) << "turning it on again does not restore the check";
        EXPECT_TRUE(rotate()->isEnabled());
        EXPECT_TRUE(tilt()->isChecked()) << "tilt correction is independent";
        sheet.ok();
        return dialog.result();
    });
    // Two clicks bring the searchable box back to on, while the rotation lost on the way stays off
    // in the result too.
    EXPECT_TRUE(sheet.mGetSearchable());
    EXPECT_FALSE(sheet.mGetRotate());
    EXPECT_TRUE(sheet.mGetTiltCorrect());
}

TEST_F(PdfSettingSheet, WithoutDetailTheSheetOnlyShowsAndCancelIsTheWayOut)
{
    // The presets are ordinary ones, so it is the last argument of run(), false, that disables the
    // controls.
    sheet.mSetNewOption(1, 2, true);
    EXPECT_EQ(run(false, 8, false,
                  [&](QDialog& dialog) {
                      for (QWidget* control : {static_cast<QWidget*>(searchable()), static_cast<QWidget*>(language()),
                                               static_cast<QWidget*>(rotate()), static_cast<QWidget*>(tilt()),
                                               static_cast<QWidget*>(high()), static_cast<QWidget*>(okButton())})
                          EXPECT_FALSE(control->isEnabled());
                      sheet.ok();   // pressing a disabled OK does nothing
                      EXPECT_EQ(dialog.result(), 0);
                      EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());
                      // OK was without effect, so the callback has to end the sheet with Cancel,
                      // the one button it checks as enabled.
                      sheet.cancel();
                      return dialog.result();
                  }),
              0);
    // The sheet object is used again, so a disabled OK must not outlast the run that asked for it.
    EXPECT_TRUE(okButton()->isEnabled()) << "enabled again for the next caller";
}

TEST_F(PdfSettingSheet, ModelWithoutDirectionDetectionShrinksTheSheetAndKeepsThePresets)
{
    sheet.mSetNewOption(0, 2 | 4, true);
    int fullHeight = 0;
    run(true, 0, true, [&](QDialog& dialog) {
        EXPECT_TRUE(rotate()->isVisibleTo(&dialog)) << "the virtual model detects the text direction";
        fullHeight = dialog.height();
        dialog.show();
        dialog.grab().save(testOutputPath(QStringLiteral("pdf-settings-sheet.png")));
        // Cancel leaves the presets as they were, and the second run relies on that, as
        // mSetNewOption is not called again.
        sheet.cancel();
        return dialog.result();
    });
    gMFPGlobal.modelDescription = nullptr;
    run(true, 0, true, [&](QDialog& dialog) {
        EXPECT_FALSE(rotate()->isVisibleTo(&dialog));
        EXPECT_GT(sheet.shrinkOffset(), 0);
        // The sheet gets lower by exactly the shrink offset, measured against the full height
        // noted in the first run.
        EXPECT_EQ(dialog.height(), fullHeight - sheet.shrinkOffset());
        sheet.ok();
        return dialog.result();
    });
    EXPECT_TRUE(sheet.mGetTiltCorrect());
    EXPECT_TRUE(sheet.mGetRotate()) << "hidden boxes keep their values";
}

TEST_F(PdfSettingSheet, HighCompressionNotOfferedKeepsThePresetType)
{
    // Type 1 is preset while the last argument says high compression is not offered: its button is
    // disabled but stays checked, and OK gives 1 back.
    sheet.mSetNewOption(1, 0, false);
    run(true, 0, true, [&](QDialog& dialog) {
        EXPECT_FALSE(high()->isEnabled());
        EXPECT_TRUE(high()->isChecked());
        sheet.ok();
        return dialog.result();
    });
    EXPECT_EQ(sheet.mGetCompressType(), 1);
    sheet.mSetNewOption(0, 0, true);
    run(true, 0, true, [&](QDialog& dialog) {
        // The click changes the button only; the type would be taken over by OK, so after Cancel
        // the getter still gives the preset 0.
        high()->click();
        sheet.cancel();
        return dialog.result();
    });
    EXPECT_EQ(sheet.mGetCompressType(), 0) << "Cancel keeps what the run began with";
}

TEST_F(PdfSettingSheet, JpegQualityListRunsFromTheHighestCode)
{
    mfpJPEGSettingDlogDelegate quality;
    dialogs->expectDialog(QStringLiteral("mfpJPEGSettingDlogDelegate"), [&](QDialog& dialog) {
        auto* list = dialog.findChild<QComboBox*>();
        EXPECT_EQ(list->currentIndex(), 0) << "code 2 is the first item";
        // The list runs against the codes, index = 2 - code: item 0 is code 2 and item 2 is code
        // 0, which OK gives below.
        list->setCurrentIndex(2);
        quality.ok();
        return dialog.result();
    });
    EXPECT_EQ(quality.mStartDlog(&caller, 2), 1);
    EXPECT_EQ(quality.mGetQuality(), 0);
    dialogs->expectDialog(QStringLiteral("mfpJPEGSettingDlogDelegate"), [&](QDialog& dialog) {
        // Item 1 would be code 1. Cancel drops it, and the quality stays at the 0 this run was
        // started with.
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);
        quality.cancel();
        return dialog.result();
    });
    EXPECT_EQ(quality.mStartDlog(&caller, 0), 0);
    EXPECT_EQ(quality.mGetQuality(), 0);
}

TEST_F(PdfSettingSheet, CombineNoticeComesOncePerRunOfTheLanguageDialog)
{
    MFPLanguageSelectDlog ocr;
    const auto combine = [&ocr] { return ocr.findChild<QCheckBox*>(); };
    // One expected alert for two switch-offs: the count of 1 after the run shows that the second
    // click off stayed silent.
    alerts->expect(QStringLiteral("IDS_OCR2_MSG_3"));
    dialogs->expectDialog(QStringLiteral("MFPLanguageSelectDlog"), [&](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentIndex(), 2) << "Italian";
        for (int i = 0; i < 2; ++i) {
            combine()->click();   // off: the notice, the first time only
            combine()->click();   // on: nothing
        }
        ocr.ok();
        return dialog.result();
    });
    // The last argument starts the run with the combine box checked, so the first click in the
    // loop turns it off. Each pair of clicks ends on, hence the true flag after OK.
    EXPECT_EQ(ocr.mStartDlog(&caller, 4, true), 1);
    EXPECT_EQ(ocr.mGetCurrentRegCode(), 4);
    EXPECT_TRUE(ocr.mGetIsCombineFlag());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_TRUE(alerts->shown.front().messageText.contains(QLatin1String("10")));

    // Needs an expectation of its own, because the mark that the notice was given lasts for one
    // run only.
    alerts->expect(QStringLiteral("IDS_OCR2_MSG_3"));
    dialogs->expectDialog(QStringLiteral("MFPLanguageSelectDlog"), [&](QDialog& dialog) {
        combine()->click();
        ocr.cancel();
        return dialog.result();
    });
    EXPECT_EQ(ocr.mStartDlog(&caller, 4, true), 0);
    // The list of shown alerts covers both runs, so 1 from the first and 1 from this one make 2,
    // although this run ended with Cancel.
    EXPECT_EQ(alerts->shown.size(), 2u) << "the next run tells it again";
}

} // namespace
