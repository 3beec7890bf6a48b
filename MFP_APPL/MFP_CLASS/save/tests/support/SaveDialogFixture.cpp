/*
 * Builds the surroundings of the save-as-PDF dialog and drives its preview strip with timer ticks,
 * clicks and drags. SetUp and TearDown put global state such as the clock, region and media mode
 * in place and take it back. A test makes its pictures, then the dialog with initDialog, then the
 * strip with showStrip; the helpers that read or press the strip go through `dialog`, so they need
 * it made first.
 */
#include "SaveDialogFixture.h"

#include "PdfTestFiles.h"

#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFPreviewController.h"

#include "MFPGlobalRecord.h"

#include "COutfoldry.h"
#include "RegionCode.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

void SaveDialogFixture::SetUp()
{
    SaveDestinationFixture::SetUp();
    Clock::setCurrentForTest(&clock);
    RegionCode::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    COutfoldry::resetForTest();
    gMFPGlobal.mediaMode = MediaMode::Document;
}

void SaveDialogFixture::TearDown()
{
    // The dialog goes first and the picture list next, while the services, the clock and `view`
    // that they may use still stand.
    dialog.reset();
    list.reset();
    gMFPGlobal.mediaMode = MediaMode::None;
    COutfoldry::resetForTest();
    DialogService::setSharedForTest(nullptr);
    AlertService::setSharedForTest(nullptr);
    RegionCode::setLocaleForTest(std::nullopt);
    // The clock is a member of this fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    Clock::setCurrentForTest(nullptr);
    SaveDestinationFixture::TearDown();
}

QColor SaveDialogFixture::colourOf(int index)
{
    static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    // Colours repeat after six: picture 7 is green like picture 1, so a test of order by colour
    // can tell at most six neighbours apart.
    return colours[index % 6];
}

void SaveDialogFixture::makePictures(int count, bool oneFile)
{
    std::vector<PicData> records;
    pictureFiles.clear();
    for (int index = 0; index < count; ++index) {
        const bool write = !oneFile || index == 0;
        const QString file = oneFile ? path(QStringLiteral("scan/IMG.jpg"))
                                     : path(QStringLiteral("scan/IMG_%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0')));
        // Widths cycle through 160, 200 and 240 at a fixed height of 220, so neighbouring pictures
        // differ in shape as well as colour. With `oneFile` just the first pass writes, and the
        // shared picture is red and 160 wide.
        if (write)
            writeQtJpeg(file, markedPicture(160 + 40 * (index % 3), 220, colourOf(index), 72));
        pictureFiles << file;
        PicData record;
        record.path = file;
        record.name = QFileInfo(file).fileName();
        record.url = QUrl::fromLocalFile(file);
        record.checked = true;
        records.push_back(record);
    }
    std::int32_t error = 0;
    list = std::make_unique<Rosterkeep>(0, &error, &view);
    // A failed ASSERT leaves this helper but not the test that called it, and the list is then not
    // made current.
    ASSERT_EQ(list->changePicDataH(std::move(records)), kNoErr);
    Rosterkeep::setCurrentRosterkeep(list.get());
}

QString SaveDialogFixture::writePdf(const QString& name, int pages, bool foreign)
{
    const QString pdf = path(QStringLiteral("pdfs/") + name);
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    if (foreign) {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // The writer starts on its first page, so three pages need two newPage calls.
            if (page > 0)
                writer.newPage();
            painter.fillRect(QRect(0, 0, 500, 500), Qt::darkGray);
        }
        // The painter was declared after the writer and is destroyed before it, which finishes the
        // PDF before the caller opens it.
        return pdf;
    }
    QList<QUrl> sources;
    for (int page = 0; page < pages; ++page)
        sources << QUrl::fromLocalFile(writeQtJpeg(path(QStringLiteral("pdfs/page%1.jpg").arg(page)),
                                                   markedPicture(300, 420, Qt::lightGray, 72)));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; the path
    // comes back even when the export failed.
    EXPECT_EQ(COutfoldry::ExportToPDFNA(sources, pages, QUrl::fromLocalFile(pdf), false, 0, 0), kNoErr);
    return pdf;
}

void SaveDialogFixture::initDialog(bool noMultiPDF)
{
    dialog = std::make_unique<mfpSavePDFDlog>();
    dialog->mSetDetailSettingParam(0, 0, true);
    dialog->mSetDetailSettingAvailable(true);
    dialog->mInitDlog(QStringLiteral("Scan.pdf"), destination(), noMultiPDF, SaveFileKind::Pdf, false, true, false, 0);
}

void SaveDialogFixture::showStrip()
{
    dialog->show();
    dialog->mAct_ChangeFileKindPop();
}

void SaveDialogFixture::loadVisibleThumbnails()
{
    const auto busy = [this] {
        for (ThumbnailMatrix* matrix : {static_cast<ThumbnailMatrix*>(preview().previewImageMatrix()),
                                        static_cast<ThumbnailMatrix*>(preview().addImageMatrix())}) {
            for (int column = 0; column < matrix->numberOfColumns(); ++column) {
                const std::int32_t state = matrix->cellAtColumn(column)->loadingState();
                if (state == kThumbnailWaiting || state == kThumbnailLoading)
                    return true;
            }
        }
        return false;
    };
    // At most 200 ticks, or 2000 units of the manual clock, so a cell that never finishes cannot
    // hang the test.
    for (int tick = 0; tick < 200 && busy(); ++tick) {
        preview().firedByTimer();
        clock.advance(10);
    }
}

mfpSavePDFPreviewController& SaveDialogFixture::preview() const
{
    return *dialog->previewController();
}

QList<std::int32_t> SaveDialogFixture::order() const
{
    QList<std::int32_t> items;
    for (const auto& element : preview().dataArray())
        items << element.itemID;
    return items;
}

mfpSavePDFImageMatrix& SaveDialogFixture::strip() const
{
    return *preview().previewImageMatrix();
}

bool SaveDialogFixture::near(QRgb pixel, const QColor& colour)
{
    // Each channel may be off by up to 59: a red of 196 still matches 255, 195 does not. The six
    // picture colours differ by 255 in some channel, so no pixel is near two of them.
    return std::abs(qRed(pixel) - colour.red()) < 60 && std::abs(qGreen(pixel) - colour.green()) < 60
        && std::abs(qBlue(pixel) - colour.blue()) < 60;
}

void SaveDialogFixture::pressThumbnail(int column)
{
    // Columns are taken as 88 pixels apart and hit 40 pixels in, so column 2 is pressed at x 216.
    // The position assumes a strip that is not scrolled.
    QTest::mouseClick(&strip(), Qt::LeftButton, Qt::NoModifier, QPoint(column * 88 + 40, 60));
}

// Needs a selected column, whose image width gives the pointer: with `left` 100 and an image 60
// wide, the events come at x 130.
bool SaveDialogFixture::dropOnStrip(const QMimeData& data, int left)
{
    // The dragged image is as wide as the thumbnail; the pointer is at its centre.
    const int pointer = left + strip().cellAtColumn(strip().selectedColumn())->image().width() / 2;
    QDragEnterEvent enter(QPoint(pointer, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip(), &enter);
    // A strip that refuses the enter gets no move or drop, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(QPoint(pointer, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip(), &move);
    QDropEvent drop(QPointF(pointer, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&strip(), &drop);
    return drop.isAccepted();
}
