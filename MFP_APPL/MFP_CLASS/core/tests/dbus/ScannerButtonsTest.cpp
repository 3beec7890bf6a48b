// Each button of the virtual device does the job its name says, end to end
// on one session bus: the button watcher turns the press into the device's
// event, and the program runs the push scan or the one-click job the event
// and the printer's default links give. A document lies on the glass, or a
// colour photograph for the photo button; there is no mail program and no
// printer. build/test-output/buttons.png shows what each press wrote.

#include "ProgramProcess.h"
#include "TempHome.h"
#include "TestPaths.h"

#include "ObjectTable.h"
#include "PreferenceManager.h"
#include "PrinterPrefCodec.h"
#include "ScanCodes.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

const char kButtonsLogging[] =
    "tessaro.core.info=true;tessaro.scanaction.info=true;tessaro.buttons.info=true;tessaro.alert.info=true;"
    "tessaro.settings.oneclick.info=true";

// A press: the platen's picture, the job it must start (a line of the log)
// and, when the job writes a file at once, what that file must be.
struct ButtonCase {
    const char* button;
    const char* job;              // what the tile says
    bool photoOnTheGlass;
    const char* started;          // a line of the shared log or the program's log
    bool oneClick;                // the running program runs the job
    const char* written;          // a line that names the file written, or nullptr
    const char* suffix;           // of the file written
    bool colour;                  // a JPEG in colour
    QSize pixels;                 // of a JPEG; empty when any
    const char* outcome;          // a further line the job logs, or nullptr
};

class ScannerButtons : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // The program's own scanner configuration, with a photograph of
        // 6 x 4 in that records its resolution beside the A4 document.
        sane = root() + QStringLiteral("/sane");
        const QString shipped = tessaroBundlePath("/share/Tessaro/sane");
        QDirIterator files(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = sane + from.mid(shipped.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(from, to));
        }
        QImage photo(600, 400, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(0, 0, 600, 250, QColor(90, 150, 230));
        painter.fillRect(0, 250, 600, 150, QColor(60, 140, 50));
        painter.setBrush(QColor(250, 210, 40));
        painter.drawEllipse(QPoint(420, 110), 45, 45);
        painter.end();
        photo.setDotsPerMeterX(3937);
        photo.setDotsPerMeterY(3937);
        ASSERT_TRUE(photo.save(sane + QStringLiteral("/pages/photo-6x4.png")));
        environment = programEnvironment(QLatin1String(kButtonsLogging));
        environment.insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
        // No desktop entry of any mail program.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), root() + QStringLiteral("/no-applications"));
    }
    void TearDown() override
    {
        for (const qint64 pid : adopted) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
        }
        for (QProcess* program : {&normal, &watcher}) {
            program->terminate();
            program->waitForFinished(20'000);
        }
        TempHome::TearDown();
    }

    // The platen holds the document, or the photograph.
    void putOnTheGlass(bool photo)
    {
        QFile file(sane + QStringLiteral("/tessaro.conf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(QRegularExpression(QStringLiteral("platen-image pages/[a-z0-9-]+\\.png")),
                     photo ? QStringLiteral("platen-image pages/photo-6x4.png")
                           : QStringLiteral("platen-image pages/document-a4.png"));
        writeTestFile(sane + QStringLiteral("/tessaro.conf"), text.toUtf8());
    }

    void startProgram()
    {
        // A start within seconds of a press would take the press's event for its own.
        const QDir events(runtime() + QStringLiteral("/Tessaro"));
        for (const QString& name : events.entryList({QStringLiteral("TSPS.*.plist")}, QDir::Files))
            QFile::remove(events.filePath(name));
        normalLog.clear();
        normal.setProcessEnvironment(environment);
        normal.start(programPath(), {});
        ASSERT_TRUE(normal.waitForStarted());
        ASSERT_TRUE(waitForLog(normal, &normalLog, "this instance owns org.tessaro.Tessaro4")) << normalLog.constData();
        ASSERT_TRUE(servesCalls(kProgramWaitMs));
    }
    void stopProgram()
    {
        normal.terminate();
        if (!normal.waitForFinished(20'000))
            normal.kill();
        normal.waitForFinished();
    }

    // The first line of the shared log after `from` (a position) matching
    // `pattern`, waiting at most two minutes; no match when none came.
    QRegularExpressionMatch lineAfter(qsizetype from, const QString& pattern)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        QElapsedTimer elapsed;
        elapsed.start();
        while (true) {
            sharedLog += QString::fromUtf8(watcher.readAllStandardError());
            const QRegularExpressionMatch match = line.match(sharedLog, from);
            if (match.hasMatch())
                return match;
            const qint64 left = kProgramWaitMs - elapsed.elapsed();
            if (left <= 0 || !watcher.waitForReadyRead(static_cast<int>(left)))
                return {};
        }
    }

    // The program the watcher started for a press, adopted by this process:
    // its exit status, or -1.
    int pressedProgramExit(qsizetype from)
    {
        const QRegularExpressionMatch started = lineAfter(from, QStringLiteral("started pid (\\d+)$"));
        const pid_t pid = started.hasMatch() ? pid_t(started.captured(1).toInt()) : 0;
        if (pid <= 0)
            return -1;
        adopted.push_back(pid);
        int status = 0;
        const bool ended = ::waitpid(pid, &status, 0) == pid;
        adopted.erase(std::find(adopted.begin(), adopted.end(), pid));
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString sane;
    QProcessEnvironment environment;
    QProcess normal;
    QByteArray normalLog;
    QProcess watcher;
    QString sharedLog;
    std::vector<pid_t> adopted;
};

struct Tile {
    QString button;
    QString job;
    QString file;
    QString outcome;
};

// One tile per press: the button, its job and what it wrote.
void writeButtonsPicture(const std::vector<Tile>& tiles, const QString& output)
{
    constexpr int kWidth = 300;
    constexpr int kHeight = 330;
    constexpr int kColumns = 4;
    const int rows = int(tiles.size() + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kWidth, rows * kHeight, QImage::Format_RGB32);
    sheet.fill(QColor(0xEE, 0xEE, 0xEA));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        const QRect box(int(i % kColumns) * kWidth + 8, int(i / kColumns) * kHeight + 8, kWidth - 16, kHeight - 16);
        painter.fillRect(box, Qt::white);
        painter.setPen(QColor(0x30, 0x30, 0x38));
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(box.adjusted(8, 6, -8, 0), Qt::AlignTop | Qt::AlignLeft, QStringLiteral("press-") + tile.button);
        font.setPixelSize(13);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(box.adjusted(8, 34, -8, 0), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, tile.job);
        QImage picture;
        if (tile.file.endsWith(QLatin1String(".pdf"))) {
            // poppler-utils draws the first page.
            QProcess render;
            render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
                                                      QStringLiteral("-singlefile"), tile.file, output + QStringLiteral(".page")});
            if (render.waitForFinished(60'000))
                picture = QImage(output + QStringLiteral(".page.png"));
            QFile::remove(output + QStringLiteral(".page.png"));
        } else if (!tile.file.isEmpty()) {
            picture = QImage(tile.file);
        }
        const QRect pictureBox(box.left() + 8, box.top() + 74, box.width() - 16, 170);
        if (!picture.isNull()) {
            const QImage shown = picture.scaled(pictureBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(pictureBox.left() + (pictureBox.width() - shown.width()) / 2, pictureBox.top(), shown);
            painter.drawRect(QRect(pictureBox.left() + (pictureBox.width() - shown.width()) / 2, pictureBox.top(),
                                   shown.width() - 1, shown.height() - 1));
        }
        QString caption = tile.outcome;
        if (!tile.file.isEmpty()) {
            const QImageReader reader(tile.file);
            caption = QFileInfo(tile.file).fileName()
                + (reader.size().isValid() ? QStringLiteral(", %1 x %2").arg(reader.size().width()).arg(reader.size().height())
                                           : QString())
                + (tile.outcome.isEmpty() ? QString() : QStringLiteral("\n") + tile.outcome);
        }
        painter.drawText(QRect(box.left() + 8, box.bottom() - 64, box.width() - 16, 60),
                         Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, caption);
    }
    painter.end();
    QDir().mkpath(QFileInfo(output).absolutePath());
    EXPECT_TRUE(sheet.save(output));
}

TEST_F(ScannerButtons, EachButtonDoesTheJobItsNameSays)
{
    const ButtonCase cases[] = {
        {"scan", "push scan: save a document", false, "push scan: event 0 sheet type 0 ", false,
         "page saved: \"(.+)\"$", ".jpg", true, QSize(2480, 3508), nullptr},
        {"email", "push scan: mail a document; no mail program, so its folder is shown", false,
         "push scan: event 2 sheet type 0 ", false, "page saved: \"(.+)\"$", ".jpg", true, QSize(),
         "no mail program: the folder of the mail's files is shown"},
        {"file", "push scan: save the feeder's sheets (auto scan)", false, "push scan: event 0 sheet type 7 ", false,
         "saved: \"(.+)\"$", "", true, QSize(), nullptr},
        {"photo", "push scan: save a photograph in colour at its own size", true, "push scan: event 0 sheet type 1 ",
         false, "page saved: \"(.+)\"$", ".jpg", true, QSize(1800, 1200), nullptr},
        {"copy", "one-click Copy; no printer is set up", false, "settings window opened for button 41", true, nullptr,
         "", true, QSize(), "alert IDS_NO_PRINTER"},
        {"pdf", "one-click PDF (Color PDF)", false, "one-click job of kind 1 started: true", true,
         "page saved: \"(.+)\"$", ".pdf", true, QSize(), nullptr},
        {"print", "one-click Print: the print dialog shows the scanned page", false,
         "one-click job of kind 9 started: true", true, nullptr, "", true, QSize(), nullptr},
    };

    // A first start makes the printer's records. The PDF job then saves
    // each page as its own PDF, so it writes at once instead of offering
    // to scan more.
    startProgram();
    stopProgram();
    PreferenceManager::setSharedForTest(std::make_unique<PreferenceManager>());
    QList<StoredPrinterRecord> stored;
    ASSERT_TRUE(PreferenceManager::sharedManager().readPrinterPrefs(&stored, [](const auto&, QString*) { return true; }));
    for (StoredPrinterRecord& printer : stored) {
        QVariantMap objects;
        for (auto it = printer.objects.cbegin(); it != printer.objects.cend(); ++it)
            objects.insert(QString::number(it.key()), it.value());
        const std::unique_ptr<PrinterPref> record = PrinterPrefCodec::decode(printer.record, objects);
        ASSERT_TRUE(record);
        ScanActionInfo& pdf = record->oneClickPref[int(OneClickKind::Pdf)];
        const auto single = std::find(std::begin(pdf.supportFileTypes), std::end(pdf.supportFileTypes), fourcc("PDF "));
        if (single == std::end(pdf.supportFileTypes))
            continue;
        pdf.curSpportFileID = std::int16_t(single - std::begin(pdf.supportFileTypes));
        const PrinterPrefCodec::Stored encoded = PrinterPrefCodec::encode(*record);
        printer.record = encoded.record;
        printer.objects.clear();
        for (auto it = encoded.objects.cbegin(); it != encoded.objects.cend(); ++it)
            printer.objects.insert(it.key().toLongLong(), it.value());
    }
    ASSERT_TRUE(PreferenceManager::sharedManager().writePrinterPrefs(stored));
    // The user has read the tips of the PDF buttons once.
    PreferenceManager::sharedManager().setPrefObject(1, QStringLiteral("ShowTipsDialog"));
    PreferenceManager::setSharedForTest(nullptr);

    watcher.setProcessEnvironment(environment);
    watcher.start(tessaroBundlePath("/bin/tessaro-buttons"), {});
    ASSERT_TRUE(watcher.waitForStarted());
    watcher.setReadChannel(QProcess::StandardError);

    std::vector<Tile> tiles;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        putOnTheGlass(c.photoOnTheGlass);
        startProgram();
        const qsizetype from = sharedLog.size();
        writeTestFile(runtime() + QStringLiteral("/Tessaro/vdev/mfp-a4/press-") + QLatin1String(c.button), {});
        EXPECT_EQ(pressedProgramExit(from), 0) << sharedLog.toStdString();
        Tile tile {QLatin1String(c.button), QLatin1String(c.job), {}, {}};
        if (c.oneClick) {
            EXPECT_TRUE(waitForLog(normal, &normalLog, c.started)) << normalLog.constData();
            if (c.outcome)
                EXPECT_TRUE(waitForLog(normal, &normalLog, c.outcome)) << normalLog.constData();
            if (c.written && waitForLog(normal, &normalLog, "page saved: "))
                tile.file = QRegularExpression(QLatin1String(c.written), QRegularExpression::MultilineOption)
                                .match(QString::fromUtf8(normalLog))
                                .captured(1);
        } else {
            EXPECT_TRUE(lineAfter(from, QRegularExpression::escape(QLatin1String(c.started))).hasMatch())
                << sharedLog.toStdString();
            tile.file = lineAfter(from, QLatin1String(c.written)).captured(1);
            if (c.outcome)
                EXPECT_TRUE(lineAfter(from, QRegularExpression::escape(QLatin1String(c.outcome))).hasMatch())
                    << sharedLog.toStdString();
        }
        if (c.outcome)
            tile.outcome = QLatin1String(c.outcome).startsWith(QLatin1String("alert "))
                ? QStringLiteral("said: no printer is set up")
                : QStringLiteral("showed the folder");
        if (c.written) {
            EXPECT_TRUE(QFileInfo(tile.file).isFile()) << tile.file.toStdString();
            EXPECT_TRUE(tile.file.endsWith(QLatin1String(c.suffix))) << tile.file.toStdString();
            if (tile.file.endsWith(QLatin1String(".jpg"))) {
                const QImage picture(tile.file);
                EXPECT_EQ(!picture.isGrayscale(), c.colour) << tile.file.toStdString();
                if (!c.pixels.isEmpty())
                    EXPECT_EQ(picture.size(), c.pixels) << tile.file.toStdString();
            }
        }
        const QString all = sharedLog.mid(from) + QString::fromUtf8(normalLog);
        EXPECT_EQ(all.contains(QStringLiteral("tessaro.alert")), c.outcome && QLatin1String(c.outcome).startsWith(QLatin1String("alert ")))
            << all.toStdString();
        tiles.push_back(tile);
        stopProgram();
    }
    writeButtonsPicture(tiles, tessaroBinaryPath("/test-output/buttons.png"));
}

} // namespace
