// Pages from the feeder of the virtual device, which says they arrive
// upright, are upright in the files a one-click job writes: whichever
// binding and feed direction the settings name, from one side or both, from
// the feeder or by Auto Scan. The searchable PDF of a both-sides stack reads
// on its backs too. build/test-output/duplex-backs.png shows the six files
// of a both-sides stack side by side.

#include "OneClickJobFixture.h"
#include "TestPaths.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr std::int64_t kFeederBothSidesType = 6;
constexpr std::int64_t kAutoScanType = 8;

// A small grey copy, for comparing pictures of any resolution.
QImage thumbnail(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8)
        .scaled(42, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qint64 distance(const QImage& a, const QImage& b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    }
    return sum;
}

// Page `index` (from 0) of the file is the stack's picture of that page as
// it reads: closer to it than to the picture turned half round, and not on
// its side. The stack's pictures are A4 sheets, as the scanned pages are.
::testing::AssertionResult upright(const QString& path, int index)
{
    const QImage page(path);
    if (page.isNull())
        return ::testing::AssertionFailure() << path.toStdString() << " cannot be read";
    if (page.width() > page.height())
        return ::testing::AssertionFailure() << path.toStdString() << " lies on its side";
    const QImage sheet(tessaroSourcePath("/resources/sane/pages/feeder/page-%1.png").arg(index + 1));
    if (sheet.isNull())
        return ::testing::AssertionFailure() << "the stack has no picture " << index + 1;
    const QImage scanned = thumbnail(page);
    const QImage asRead = thumbnail(sheet);
    const QImage turned = asRead.transformed(QTransform().rotate(180));
    if (distance(scanned, asRead) >= distance(scanned, turned))
        return ::testing::AssertionFailure() << path.toStdString() << " is upside down";
    return ::testing::AssertionSuccess();
}

struct UprightCase {
    const char* name;
    std::int64_t sheetType;     // the feeder's both-sides type, or Auto Scan
    bool bothSides;
    std::int64_t binding;       // 0 long edge, 1 short edge
    std::int64_t direction;     // 0 upper edge first, 1 left edge first
};

class FeederPagesUpright : public OneClickJob, public ::testing::WithParamInterface<UprightCase> {
protected:
    // A one-click save of the whole feeder stack as JPEG files; their paths.
    QStringList saveStack(const std::function<void(ScanTypeInfo&)>& change)
    {
        setRecord(OneClickKind::Save, [&](ScanActionInfo& info) {
            autoSaving(info, "JPEG", GetParam().sheetType, Folder::Plain);
            change(info.scanInfo.typeInfo[GetParam().sheetType]);
        });
        if (!OneClickActionController::oneClickAction(OneClickKind::Save) || !waitForSavePhase())
            return {};
        EXPECT_GT(tickToEnd(), 0);
        QStringList paths;
        const QDir folder(pictures() + QStringLiteral("/Tessaro"));
        for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            paths << folder.filePath(name);
        return paths;
    }
};

TEST_P(FeederPagesUpright, EveryPageIsUprightInItsFile)
{
    const UprightCase& c = GetParam();
    const QStringList files = saveStack([&](ScanTypeInfo& type) {
        type.nowADFAuto = c.sheetType == kFeederBothSidesType && c.bothSides ? 1 : 0;
        type.duprexAutoScan = c.sheetType == kAutoScanType && c.bothSides ? 1 : 0;
        type.bindDirection = c.binding;
        type.feederDirection = c.direction;
        // The pages themselves, as the device sent them.
        type.directionDetection = 0;
        type.tiltCorrection = 0;
    });
    // Six pictures: three sheets both sides, or six sheets one side each.
    ASSERT_EQ(files.size(), 6) << files.join(QLatin1Char(' ')).toStdString();
    for (int i = 0; i < files.size(); ++i)
        EXPECT_TRUE(upright(files[i], i));
}

INSTANTIATE_TEST_SUITE_P(OneClick, FeederPagesUpright,
    ::testing::Values(
        UprightCase {"feederBothSidesLongEdge", kFeederBothSidesType, true, 0, 0},
        UprightCase {"feederBothSidesShortEdge", kFeederBothSidesType, true, 1, 0},
        UprightCase {"feederBothSidesLongEdgeFedSideways", kFeederBothSidesType, true, 0, 1},
        UprightCase {"feederBothSidesShortEdgeFedSideways", kFeederBothSidesType, true, 1, 1},
        UprightCase {"feederOneSide", kFeederBothSidesType, false, 0, 0},
        UprightCase {"feederOneSideFedSideways", kFeederBothSidesType, false, 0, 1},
        UprightCase {"autoScanBothSidesLongEdge", kAutoScanType, true, 0, 0},
        UprightCase {"autoScanBothSidesShortEdge", kAutoScanType, true, 1, 0},
        UprightCase {"autoScanBothSidesFedSideways", kAutoScanType, true, 0, 1},
        UprightCase {"autoScanOneSide", kAutoScanType, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The six files side by side, each named under its picture.
void writeContactSheet(const QStringList& files, const QString& output)
{
    constexpr int kHeight = 420;
    constexpr int kGap = 12;
    constexpr int kCaption = 28;
    QList<QImage> pages;
    int width = kGap;
    for (const QString& file : files) {
        pages << QImage(file).scaledToHeight(kHeight, Qt::SmoothTransformation);
        width += pages.back().width() + kGap;
    }
    QImage sheet(width, kHeight + kCaption + 2 * kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0x60, 0x60, 0x68));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    int x = kGap;
    for (int i = 0; i < pages.size(); ++i) {
        painter.drawImage(x, kGap, pages[i]);
        painter.drawText(QRect(x, kGap + kHeight, pages[i].width(), kCaption), Qt::AlignCenter,
                         QFileInfo(files[i]).fileName());
        x += pages[i].width() + kGap;
    }
    painter.end();
    QDir().mkpath(QFileInfo(output).absolutePath());
    EXPECT_TRUE(sheet.save(output));
}

class BothSidesStack : public OneClickJob {};

TEST_F(BothSidesStack, SavedAsFilesEveryPageIsUpright)
{
    // The settings as a new user finds them: long-edge binding, fed upper
    // edge first.
    setRecord(OneClickKind::Save, [](ScanActionInfo& info) {
        autoSaving(info, "JPEG", kFeederBothSidesType, Folder::Today);
        info.scanInfo.typeInfo[kFeederBothSidesType].nowADFAuto = 1;
        info.scanInfo.typeInfo[kFeederBothSidesType].bindDirection = 0;
        info.scanInfo.typeInfo[kFeederBothSidesType].feederDirection = 0;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Save));
    ASSERT_TRUE(waitForSavePhase());
    EXPECT_GT(tickToEnd(), 0);
    QStringList files;
    for (const QString& name : savedFiles())
        files << savedFolder() + QLatin1Char('/') + name;
    ASSERT_EQ(files.size(), 6);
    writeContactSheet(files, tessaroBinaryPath("/test-output/duplex-backs.png"));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_TRUE(upright(files[i], i));
}

TEST_F(BothSidesStack, TheSearchablePdfReadsOnEveryBack)
{
    setRecord(OneClickKind::Pdf, [](ScanActionInfo& info) {
        autoSaving(info, "PDFM", kFeederBothSidesType, Folder::Today);
        info.pdfSearchable = 1;
        ScanTypeInfo& type = info.scanInfo.typeInfo[kFeederBothSidesType];
        type.nowADFAuto = 1;
        type.bindDirection = 0;
        // Enough pixels for the recognition to read the titles.
        type.resolution = 150;
    });
    ASSERT_TRUE(OneClickActionController::oneClickAction(OneClickKind::Pdf));
    ASSERT_TRUE(finishAtTheContinueSheet());
    ASSERT_TRUE(waitForSavePhase());
    tick();
    EXPECT_GT(tickToEnd(), 0);
    ASSERT_EQ(savedFiles(), QStringList {QStringLiteral("IMG.pdf")});
    const auto document = Poppler::Document::load(savedFolder() + QStringLiteral("/IMG.pdf"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 6);
    // The title of each side reads "SHEET n FRONT" or "SHEET n BACK"; a page
    // upside down reads as nothing of the kind.
    for (int i = 0; i < 6; ++i) {
        const QString text = document->page(i)->text(QRectF()).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("SHEET"))) << "page " << i + 1 << " reads \"" << text.left(80).toStdString() << '"';
    }
}

} // namespace
