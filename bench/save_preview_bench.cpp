// The save preview's thumbnails, process against process: 100 scanned A4
// pages (2480 x 3508 JPEG, 300 dpi) loaded into the save-as-PDF dialog's
// strip, against vipsthumbnail --size 72x88 over the same files; and the 30
// pages of a PDF of ours loaded into the add strip, against pdftoppm
// -scale-to over the same PDF at the longer side of the strip's picture
// frame (88), so both sides write the same number of pages at the same
// size. Each side is a whole process that writes every thumbnail as a file
// (JPEG for the pictures, PNG for the pages), on one thread
// (VIPS_CONCURRENCY=1 for vips; the others use one anyway).
//
// Our side is this program started again with --strip or --add: it builds
// the dialog offscreen, scrolls the strip from end to end and drives the
// strip's loader tick by tick on a manual clock (the 0.1 s pacing is not
// timed), then writes the cells' thumbnails. The four processes run
// interleaved five times; the medians and both ratios are printed.
//
// The inputs are made once into $XDG_CACHE_HOME/tessaro-bench/save-preview.

#include "COutfoldry.h"
#include "JpegCodec.h"
#include "MFPGlobalRecord.h"
#include "PreviewLabelMatrix.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"
#include "mfpSaveFileParam.h"
#include "mfpSavePDFAddImageMatrix.h"
#include "mfpSavePDFDlog.h"
#include "mfpSavePDFImageMatrix.h"
#include "mfpSavePDFPreviewController.h"
#include "mfpSavePDFThumbnailCell.h"

#include "AlertService.h"
#include "Clock.h"
#include "DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Works as two kinds of process. The parent makes the inputs, then registers four command lines
// once per round; each benchmark starts a child, waits for it, counts the files in a fresh folder
// and keeps the time. Started with --strip or --add and a folder, the program is such a child: it
// fills the dialog, loads the strip and saves what the cells hold. The two halves meet only in the
// exit status and the files written, so the number and extension of the outputs must agree between
// runOurs and the table of sides.
constexpr int kPictures = 100;
constexpr int kPdfPages = 30;
constexpr int kRuns = 5;
constexpr QSize kPage(2480, 3508);

QString inputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/tessaro-bench/save-preview");
}

// Numbers from one with four digits: index 0 gives IMG_0001.jpg and index 99 gives IMG_0100.jpg.
// The inputs and our strip's output files share these names, in different folders.
QString pictureName(int index)
{
    return QStringLiteral("IMG_%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0'));
}

// A scanned text page: lines of text on off-white, a page number, quality 85.
QByteArray scannedPage(int index)
{
    QImage page(kPage, QImage::Format_RGB888);
    page.fill(QColor(250, 248, 240));
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    // The hue steps by 37 degrees and wraps at 360, so page 1 has hue 0, page 2 has 37 and page 11
    // has 370 - 360 = 10. As 37 and 360 share no factor, the hundred pages all differ in hue.
    painter.fillRect(QRect(200, 150, 900, 60), QColor::fromHsv((index * 37) % 360, 160, 200));
    // The last baseline is at 300 + 59 * 52 = 3368, still inside the page height of 3508.
    for (int line = 0; line < 60; ++line)
        painter.drawText(200, 300 + line * 52,
                         QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog").arg(index + 1).arg(line));
    // The painter must let go of the page before the encoder reads it.
    painter.end();
    QByteArray jpeg;
    if (JpegCodec::encode(page, 85, QSizeF(300, 300), &jpeg) != kNoErr)
        std::abort();
    return jpeg;
}

QStringList pictures()
{
    QStringList files;
    for (int index = 0; index < kPictures; ++index)
        files << inputFolder() + QLatin1Char('/') + pictureName(index);
    return files;
}

QString pdfFile()
{
    return inputFolder() + QStringLiteral("/thirty-pages.pdf");
}

void makeInputs()
{
    QDir().mkpath(inputFolder());
    const QStringList files = pictures();
    for (int index = 0; index < kPictures; ++index) {
        // A file already there is kept as it is, so a change to scannedPage or to the page size
        // takes effect only once the cached files are deleted.
        if (QFile::exists(files[index]))
            continue;
        QFile file(files[index]);
        const QByteArray jpeg = scannedPage(index);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            std::abort();
    }
    // The PDF is built from the first thirty pictures, so this step has to follow the loop above.
    if (!QFile::exists(pdfFile())) {
        QList<QUrl> pages;
        for (int index = 0; index < kPdfPages; ++index)
            pages << QUrl::fromLocalFile(files[index]);
        if (COutfoldry::ExportToPDFNA(pages, kPdfPages, QUrl::fromLocalFile(pdfFile()), false, 0, 0) != kNoErr)
            std::abort();
    }
}

// ---- Our side: one process ------------------------------------------------------------

class NoView final : public RosterkeepParentView {
public:
    CIntakery* mGetStorageCache() override { return nullptr; }
    void removeToolTip(qint64) override { }
};

// The add view asks for a PDF and confirms: answered at once.
class ChosenPdf final : public DialogService {
public:
    explicit ChosenPdf(QString pdf) : pdf(std::move(pdf)) {}
    int runModal(QDialog&) override { return 0; }
    // The completion runs inside this call, before beginSheet returns, so the benchmark needs no
    // event loop to get past a sheet.
    void beginSheet(QDialog&, std::function<void(int)> completion) override { completion(0); }
    QString chooseFolder(const FileChooserRequest&) override { return {}; }
    QStringList chooseFilesToOpen(const FileChooserRequest&) override { return {pdf}; }
    QString chooseSaveFile(const FileChooserRequest&) override { return {}; }
    bool runPrintPanel(QPrinter&, QWidget*) override { return false; }
    bool runPageLayout(QPrinter&, QWidget*) override { return false; }
    QString pdf;
};
class FirstButton final : public AlertService {
public:
    void beep() override { }

protected:
    int showAlert(const AlertRequest&) override { return 0; }
    void showAlertSheet(const AlertRequest&, std::function<void(int)> completion) override { completion(0); }
};

// Scrolls the strip from end to end, loading what each view shows.
void loadWholeStrip(mfpSavePDFPreviewController& preview, ManualClock& clock, ThumbnailMatrix& matrix)
{
    QScrollBar* bar = preview.scrollView()->horizontalScrollBar();
    // Looks at every column and not just those in view: the inner loop below goes on until no cell
    // is waiting or loading. There is no time limit, so a cell that stayed in one of these states
    // would keep the process running.
    const auto busy = [&matrix] {
        for (int column = 0; column < matrix.numberOfColumns(); ++column) {
            const std::int32_t state = matrix.cellAtColumn(column)->loadingState();
            if (state == kThumbnailWaiting || state == kThumbnailLoading)
                return true;
        }
        return false;
    };
    // Steps by one view width and clamps the last step to the end. With a width of 500 and a
    // maximum of 1200 the bar stands at 0, 500, 1000 and 1200, and x = 1500 ends the loop. If
    // everything fits, the maximum is 0 and one pass is enough. The content width must be
    // positive, or x would never advance.
    for (int x = 0;; x += static_cast<int>(preview.contentWidth())) {
        bar->setValue(std::min(x, bar->maximum()));
        while (busy()) {
            preview.firedByTimer();
            // Moving the manual clock on after each tick replaces a real wait between ticks.
            clock.advance(10);
        }
        if (x >= bar->maximum())
            break;
    }
}

// The clock and both services are installed before the dialog exists, so no panel or alert can
// wait for a user. The result is the process's exit status: 0 only if every expected thumbnail was
// saved.
int runOurs(bool addStrip, const QString& outFolder)
{
    ManualClock clock;
    Clock::setCurrentForTest(&clock);
    AlertService::setSharedForTest(std::make_unique<FirstButton>());
    DialogService::setSharedForTest(std::make_unique<ChosenPdf>(pdfFile()));
    gMFPGlobal.mediaMode = MediaMode::Document;

    NoView view;
    std::vector<PicData> records;
    const QStringList files = pictures();
    // The add strip takes its pages from the PDF, so a single picture is enough to open the dialog
    // there; the other mode needs all hundred.
    for (int index = 0; index < (addStrip ? 1 : kPictures); ++index) {
        PicData record;
        record.path = files[index];
        record.url = QUrl::fromLocalFile(files[index]);
        record.checked = true;
        records.push_back(record);
    }
    std::int32_t error = 0;
    Rosterkeep list(0, &error, &view);
    list.changePicDataH(std::move(records));
    Rosterkeep::setCurrentRosterkeep(&list);

    mfpSavePDFDlog dialog;
    dialog.mInitDlog(QStringLiteral("Scan"), outFolder, false, SaveFileKind::MultiPdf, false, false, false, 0);
    dialog.show();
    dialog.mAct_ChangeFileKindPop();
    mfpSavePDFPreviewController& preview = *dialog.previewController();
    int written = 0;
    if (!addStrip) {
        loadWholeStrip(preview, clock, *preview.previewImageMatrix());
        for (int column = 0; column < preview.previewImageMatrix()->numberOfColumns(); ++column) {
            const QImage& image = preview.previewImageMatrix()->cellAtColumn(column)->image();
            // Saving a null image returns false, so a cell that never received its picture lowers
            // the count and makes the process fail. Quality 75 matches the Q=75 given to
            // vipsthumbnail.
            written += image.save(outFolder + QLatin1Char('/') + pictureName(column), "JPEG", 75) ? 1 : 0;
        }
        return written == kPictures ? 0 : 1;
    }
    // The dialog opens as a multi-page PDF in both modes and is switched here. The handler is then
    // called directly, and the file request is answered with the thirty-page PDF by ChosenPdf.
    dialog.fileTypePopUp()->setCurrentIndex(dialog.fileTypePopUp()->findData(int(SaveFileKind::AddPdf)));
    dialog.mAct_ChangeFileKindPop();
    mfpSavePDFAddImageMatrix& pages = *preview.addImageMatrix();
    loadWholeStrip(preview, clock, pages);
    for (int column = 0; column < pages.numberOfColumns(); ++column) {
        const QImage& image = pages.cellAtColumn(column)->image();
        written += image.save(outFolder + QStringLiteral("/page-%1.png").arg(column + 1, 2, 10, QLatin1Char('0')))
            ? 1 : 0;
    }
    return written == kPdfPages ? 0 : 1;
}

// ---- The timed processes -----------------------------------------------------------------

struct Side {
    // The sides are stored in pairs, ours first and its peer next; the report at the end of main
    // relies on that order.
    std::string name;
    std::function<QStringList(const QString& out)> arguments;   // first entry: the program
    // Milliseconds, from successful runs only.
    std::vector<double> times;
    QString outputs;   // the name filter of the files it must write
    int expected;
};

// Returns the wall time in milliseconds, from before the start of the program to its end, so
// process creation and library loading are included. A time comes back even when the program could
// not start or failed; the caller must look at ok before using it.
double runProcess(const QStringList& command, bool* ok)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(command.first(), command.mid(1));
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy, so the caller's times keep their run order. With five values it returns the third;
// with an even number it takes the upper of the middle two, for example 3 from 1, 2, 3, 4. The
// list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Tested before the benchmark library sees the arguments, so a child does its work and leaves
    // without registering or starting further processes.
    if (arguments.size() == 3 && (arguments[1] == QLatin1String("--strip") || arguments[1] == QLatin1String("--add")))
        return runOurs(arguments[1] == QLatin1String("--add"), arguments[2]);

    benchmark::Initialize(&argc, argv);
    makeInputs();
    const QString self = QCoreApplication::applicationFilePath();
    // The add strip draws a page to fit its cards' picture frame.
    const QSizeF frame = mfpSavePDFThumbnailCell::imageFrameSize();
    // pdftoppm scales the longer side of a page to this whole number of pixels. At 88, an A4 page
    // of 2480 x 3508 becomes about 62 pixels wide.
    const int pageSide = int(std::ceil(std::max(frame.width(), frame.height())));
    std::vector<Side> sides = {
        {"100 pictures into the strip | ours",
         [&self](const QString& out) { return QStringList{self, QStringLiteral("--strip"), out}; }, {},
         QStringLiteral("*.jpg"), kPictures},
        {"100 pictures | vipsthumbnail --size 72x88",
         [](const QString& out) {
             // vipsthumbnail puts the input's base name in place of %s, which gives one output per
             // picture in the run's own folder.
             return QStringList{QStringLiteral("vipsthumbnail"), QStringLiteral("--size"), QStringLiteral("72x88"),
                                QStringLiteral("-o"), out + QStringLiteral("/%s.jpg[Q=75]")}
                 + pictures();
         },
         {}, QStringLiteral("*.jpg"), kPictures},
        {"30 PDF pages into the add strip | ours",
         [&self](const QString& out) { return QStringList{self, QStringLiteral("--add"), out}; }, {},
         QStringLiteral("*.png"), kPdfPages},
        {"30 PDF pages | pdftoppm -scale-to " + std::to_string(pageSide),
         [pageSide](const QString& out) {
             // The last argument is a prefix to which pdftoppm adds the page number and extension.
             // The names need not equal ours, since only the number of *.png files is checked.
             return QStringList{QStringLiteral("pdftoppm"), QStringLiteral("-scale-to"), QString::number(pageSide),
                                QStringLiteral("-png"), pdfFile(), out + QStringLiteral("/page")};
         },
         {}, QStringLiteral("*.png"), kPdfPages},
    };
    // Rounds are the outer loop, so all four sides run once before any runs again, and a slow
    // spell of the machine is spread over them. The benchmarks hold references into sides, which
    // must not grow or move from here until they have run.
    for (int run = 0; run < kRuns; ++run) {
        for (Side& side : sides) {
            benchmark::RegisterBenchmark((side.name + " #" + std::to_string(run + 1)).c_str(),
                                         [&side](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 // A new folder for each run keeps earlier output out
                                                 // of the count; it is deleted when this scope ends,
                                                 // after the files have been counted.
                                                 QTemporaryDir out(QDir::tempPath() + QStringLiteral("/preview-bench-XXXXXX"));
                                                 bool ok = false;
                                                 const double ms = runProcess(side.arguments(out.path()), &ok);
                                                 const qsizetype made = QDir(out.path()).entryList({side.outputs}, QDir::Files).size();
                                                 // The exit status alone is not enough: a program may
                                                 // end normally with too few files, and its shorter
                                                 // time would then distort the median.
                                                 if (!ok || made != side.expected) {
                                                     state.SkipWithError("the process failed or wrote too few files");
                                                     continue;
                                                 }
                                                 side.times.push_back(ms);
                                                 // The library expects seconds: 1500 ms is passed as
                                                 // 1.5. With manual timing it reports this value and
                                                 // not its own measurement, which would include
                                                 // making the folder and counting files.
                                                 state.SetIterationTime(ms / 1000);
                                             }
                                         })
                ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMedians of %d interleaved runs, whole processes, one thread each:\n", kRuns);
    for (std::size_t pair = 0; pair + 1 < sides.size(); pair += 2) {
        const Side& ours = sides[pair];
        const Side& peer = sides[pair + 1];
        // A side has no times if all its runs failed or a benchmark filter left it out; the pair
        // is skipped because median needs at least one value.
        if (ours.times.empty() || peer.times.empty())
            continue;
        const double oursMs = median(ours.times);
        const double peerMs = median(peer.times);
        std::printf("  %s: %.0f ms\n  %s: %.0f ms\n  ratio ours/peer: %.2f\n", ours.name.c_str(), oursMs,
                    peer.name.c_str(), peerMs, oursMs / peerMs);
    }
    return 0;
}
