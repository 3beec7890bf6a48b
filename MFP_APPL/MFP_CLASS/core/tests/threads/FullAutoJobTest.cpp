// The full-auto job scans the automatic type the model gives it: with the
// feeder empty, a photograph of 6 x 4 in on the glass is scanned at its own
// size and saved as a picture, not cut to an A4 document.

#include "OneClickJobFixture.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class FullAutoJob : public OneClickJob {};

TEST_F(FullAutoJob, APhotographOnTheGlassIsSavedAtItsOwnSize)
{
    QImage photo(600, 400, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.fillRect(0, 0, 600, 250, QColor(90, 150, 230));
    painter.fillRect(0, 250, 600, 150, QColor(60, 140, 50));
    painter.end();
    photo.setDotsPerMeterX(3937);   // 100 dpi: 6 x 4 in
    photo.setDotsPerMeterY(3937);
    ASSERT_TRUE(photo.save(saneFolder() + QStringLiteral("/pages/glass-photo.png")));
    writeConfig("device mfp-a4\n  platen A4\n  feeder duplex\n  upright-pages yes\n  resolutions 75 150 200 300 600\n"
                "  platen-image pages/glass-photo.png\n  feeder-stack pages/feeder\n");
    setControl(QStringLiteral("mfp-a4"), QStringLiteral("no-paper"));

    setRecord(OneClickKind::FullAuto, [](ScanActionInfo& info) {
        EXPECT_EQ(info.scanInfo.sheetType, 8) << "the automatic type";
        info.makeTodayDir = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::FullAuto));
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    const QDir folder(pictures() + QStringLiteral("/Tessaro"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files, QStringList {QStringLiteral("IMG.jpg")}) << "a photograph is saved as a picture";
    const QImage saved(folder.filePath(files.front()));
    EXPECT_EQ(saved.size(), QSize(1800, 1200)) << "6 x 4 in at 300 dpi";
    EXPECT_FALSE(saved.isGrayscale());
}

} // namespace
