// One feeder scan job from the command line, the scan job bench's
// counterpart of `scanimage --batch`: the scanner object scans every sheet of
// the feeder in colour, each page arrives as the engine and the document scan
// panel receive it (a page file registered as a temporary page), and at the
// end the pages become one multi-page PDF, embedded as they are, the way a
// one-click PDF job saves them.
//
//   tessaro-scan-job -d DEVICE -r DPI [--duplex] [--rotate-rear TURNS]
//                    [--thumbnails] -o OUT.pdf FOLDER
//
// --thumbnails: each arrived page is also read to the panel's 240-point
// thumbnail on the main thread, as the document scan panel does.
// FOLDER receives the page files. Prints the page count on stderr.

#include "Bundle.h"
#include "CPlatenry.h"
#include "NSImageImporter.h"
#include "PdfBuilder.h"

#include <QApplication>
#include <QImage>

#include <cstdio>

namespace {

struct Job {
    CPlatenry* scanner = nullptr;
    bool thumbnails = false;
    QList<QUrl> pages;
    int thumbnailFailures = 0;
    int end = 0;
};

Job job;

int callback(int, int event, void* param, void*)
{
    if (event == kScanEventPageWritten) {
        const QUrl url = *static_cast<const QUrl*>(param);
        job.pages.append(url);
        job.scanner->AddVXSTemporaryFileAtPath(url.toLocalFile());
        if (job.thumbnails) {
            QImage thumbnail;
            if (NSImageImporter::getNSImageScaledFromURL(url, 240.0F, &thumbnail) != kNoErr)
                ++job.thumbnailFailures;
        }
        return 0;
    }
    if (event == kScanEventFinished || event == kScanEventCancelled || event == kScanEventError) {
        job.end = event;
        QCoreApplication::quit();
    }
    return 0;
}

Str255 pascal(const QString& text)
{
    Str255 out;
    out.assign(text);
    return out;
}

int usage()
{
    std::fprintf(stderr, "usage: tessaro-scan-job -d DEVICE -r DPI [--duplex] [--rotate-rear TURNS] [--thumbnails] "
                         "-o OUT.pdf FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The progress window's texts and the size codes come from the build's bundle.
    Bundle::setMainBundlePathForTest(QStringLiteral(TESSARO_BUNDLE_DIR));
    const QStringList words = app.arguments();
    QString device;
    QString output;
    QString folder;
    int dpi = 300;
    int rotateRear = 0;
    bool duplex = false;
    for (int i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (word == QLatin1String("-d") && hasValue)
            device = words[++i];
        else if (word == QLatin1String("-r") && hasValue)
            dpi = words[++i].toInt();
        else if (word == QLatin1String("-o") && hasValue)
            output = words[++i];
        else if (word == QLatin1String("--rotate-rear") && hasValue)
            rotateRear = words[++i].toInt();
        else if (word == QLatin1String("--duplex"))
            duplex = true;
        else if (word == QLatin1String("--thumbnails"))
            job.thumbnails = true;
        else if (folder.isEmpty() && !word.startsWith(QLatin1Char('-')))
            folder = word;
        else
            return usage();
    }
    if (device.isEmpty() || output.isEmpty() || folder.isEmpty() || dpi <= 0)
        return usage();

    CPlatenry scanner;
    job.scanner = &scanner;
    scanner.SetDriverName(pascal(device));
    scanner.SetScanType(1);
    scanner.SetDuplex(duplex ? 1 : 0);
    scanner.SetColorMode(0);
    scanner.SetResolution(dpi);
    scanner.SetRotateRearImage(rotateRear);
    scanner.SetSavedFileInfo(pascal(QStringLiteral("IMG")), QUrl::fromLocalFile(folder));
    if (const int status = scanner.OpenScanner(0); status != 0) {
        std::fprintf(stderr, "tessaro-scan-job: cannot open %s (%d)\n", qPrintable(device), status);
        return 1;
    }
    if (const int status = scanner.Scan(callback, nullptr); status != 0) {
        std::fprintf(stderr, "tessaro-scan-job: scan refused (%d)\n", status);
        return 1;
    }
    app.exec();
    scanner.CloseScanner();
    if (job.end != kScanEventFinished || job.pages.isEmpty() || job.thumbnailFailures > 0) {
        std::fprintf(stderr, "tessaro-scan-job: scan ended with event %d after %lld pages\n", job.end,
                     static_cast<long long>(job.pages.size()));
        return 1;
    }
    PdfBuilder builder({});
    for (const QUrl& page : job.pages) {
        if (builder.addFile(page.toLocalFile()) != kNoErr) {
            std::fprintf(stderr, "tessaro-scan-job: %s refused\n", qPrintable(page.toLocalFile()));
            return 1;
        }
    }
    if (builder.write(output, OutputFile::Commit::Replace) != kNoErr) {
        std::fprintf(stderr, "tessaro-scan-job: %s not written\n", qPrintable(output));
        return 1;
    }
    std::fprintf(stderr, "tessaro-scan-job: %lld pages\n", static_cast<long long>(job.pages.size()));
    return 0;
}
