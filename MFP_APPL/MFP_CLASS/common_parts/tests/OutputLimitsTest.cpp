#include "OutputLimits.h"

#include "TempHome.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class OutputLimitsTest : public TempHome { };

// A picture whose facts cannot be read is within no limit; the caller says so.
TEST_F(OutputLimitsTest, PictureLimitsHoldOnlyForPicturesThatCanBeRead)
{
    struct Row {
        const char* name;
        QSize pixels;   // empty: bytes that are no picture
        bool sizeAvailable;
        bool pdfHighCompression;
    };
    const Row rows[] = {
        {"small", {120, 80}, true, true},
        {"widerThanAScannedPage", {10'001, 2}, false, true},
        {"widerThanAPdfPage", {10'501, 2}, false, false},
        {"unreadable", {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.png").arg(QLatin1String(row.name)));
        if (row.pixels.isEmpty()) {
            writeTestFile(file, "not a picture at all");
        } else {
            QImage picture(row.pixels, QImage::Format_RGB32);
            picture.fill(Qt::white);
            picture.setDotsPerMeterX(11'811);   // 300 dpi
            picture.setDotsPerMeterY(11'811);
            ASSERT_TRUE(picture.save(file));
        }
        const QUrl url = QUrl::fromLocalFile(file);
        EXPECT_EQ(OutputLimits::sizeAvailable(url), row.sizeAvailable);
        EXPECT_EQ(OutputLimits::pdfHighCompressionAvailable(url), row.pdfHighCompression);
    }
}

TEST_F(OutputLimitsTest, FreeSpaceOfAFolderNotMadeYetIsThatOfItsNearestExistingFolder)
{
    const QString existing = path(QStringLiteral("scans"));
    QDir().mkpath(existing);
    const qint64 free = OutputLimits::freeBytes(existing);
    ASSERT_GT(free, 0);
    const qint64 later = OutputLimits::freeBytes(existing + QStringLiteral("/OSCN_MFP/deeper"));
    EXPECT_GT(later, 0);
    EXPECT_LT(std::abs(later - free), qint64(64) << 20) << "the same volume";
    EXPECT_EQ(OutputLimits::freeBytes(QString()), 0);
}

} // namespace
