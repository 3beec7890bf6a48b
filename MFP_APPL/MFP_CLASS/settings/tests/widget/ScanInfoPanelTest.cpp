// The scan-information panel: which rows a job's values show, the height
// they need, and its picture (build/test-output/scan-info.png).

#include "ScanInfoPanelController.h"

#include "LocalizedString.h"
#include "ShownKeyWatch.h"
#include "TestPaths.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using Row = ScanInfoPanelController::Row;

// One set of inputs for the panel and what it must then show. An expected list has to follow the
// order of the Row values, because the test rebuilds the shown rows by counting up from 0 and
// compares the two vectors whole.
struct PanelCase {
    const char* name;
    std::optional<Rect> custom;
    // A size of 24 has a row only when custom holds an area; without one the Size row drops out
    // and two rows remain.
    std::int64_t size;
    // With -1 the Name, Type and Folder rows are left out; with 1 they follow the first three.
    std::int32_t saveType;
    QString fileName;
    QString folder;
    std::vector<Row> shown;
    // The expected heights grow by 25 a row over a base of 32: two rows give 82, three 107 and six
    // 182.
    int height;
};

TEST(ScanInfoPanel, RowsWithoutAValueAreLeftOutAndThePanelFitsTheRest)
{
    const PanelCase cases[] = {
        {"autoSaveOff", std::nullopt, 9, -1, QString(), QString(), {Row::Colour, Row::Size, Row::Resolution}, 107},
        {"autoSaveOn", std::nullopt, 9, 1, QStringLiteral("Contract"), QStringLiteral("/home/u/Contracts"),
         {Row::Colour, Row::Size, Row::Resolution, Row::Name, Row::Type, Row::Folder}, 182},
        {"customSizeWithoutArea", std::nullopt, 24, -1, QString(), QString(), {Row::Colour, Row::Resolution}, 82},
        {"customSizeWithArea", Rect {0, 0, 1000, 500}, 24, -1, QString(), QString(),
         {Row::Colour, Row::Size, Row::Resolution}, 107},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanInfoPanelController panel;
        panel.setOparationForTitle(-1);
        panel.setCustomRect(c.custom, 0);
        panel.setInfo(0, 150, c.size, c.saveType, c.fileName, c.folder);
        std::vector<Row> shown;
        for (int row = 0; row < ScanInfoPanelController::kRows; ++row) {
            if (panel.rowShown(Row(row)))
                shown.push_back(Row(row));
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(panel.shownRows(), int(c.shown.size()));
        EXPECT_EQ(panel.contentHeight(), c.height);
        // The widget itself must take the computed height, not merely report it through
        // contentHeight().
        EXPECT_EQ(panel.height(), c.height);
        EXPECT_EQ(panel.windowTitle(), LocalizedString(QStringLiteral("IDS_SUB_MSG_11")));
    }
}

TEST(ScanInfoPanel, ShowsTheJobsValuesAndTheFoldersNameOnly)
{
    ScanInfoPanelController panel;
    panel.setOparationForTitle(10);
    panel.setCustomRect(std::nullopt, 0);
    panel.setInfo(2, 300, 9, 1, QStringLiteral("Contract"), QStringLiteral("/home/u/Contracts"));
    EXPECT_EQ(panel.windowTitle(), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_2")));
    EXPECT_EQ(panel.rowText(Row::Colour), LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_24")));
    EXPECT_EQ(panel.rowText(Row::Resolution), LocalizedString(QStringLiteral("IDS_ADF1_MSG_16")).arg(300));
    EXPECT_EQ(panel.rowText(Row::Type), LocalizedString(QStringLiteral("IDS_KEEP1_MSG_12")));
    EXPECT_EQ(panel.rowText(Row::Folder), QStringLiteral("Contracts"));
    // The panel is not open yet, so isVisible() would be false for every label and nothing would
    // be checked. isHidden() leaves out only labels that are hidden themselves.
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (!label->isHidden())
            EXPECT_TRUE(ShownKeyWatch::keysShownBy(*label).isEmpty()) << label->text().toStdString();
    }
    panel.open();
    const QString out = tessaroBinaryPath("/test-output");
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(out);
    panel.grab().save(out + QStringLiteral("/scan-info.png"));
    panel.hide();
}

} // namespace
