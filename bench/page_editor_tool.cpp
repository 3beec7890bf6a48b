// The page editor's work from the command line, for its benchmark and for
// trying the editor by hand:
//
//   tessaro-page-editor pdf OUT.pdf FILE...     one PDF of the files' pages, as the editor saves it
//   tessaro-page-editor thumbs PDF FOLDER       the page table filled with every page of PDF;
//                                               each thumbnail written as FOLDER/page-N.png
//   tessaro-page-editor save PDF OUT.pdf        PDF's pages reversed, every third turned right,
//                                               saved as one PDF and synced to disk

#include "PDFSheafUtility.h"
#include "WDCFileManager.h"
#include "WDCImagePage.h"
#include "WDCImagePageTableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tessaro-page-editor pdf OUT.pdf FILE... | thumbs PDF FOLDER | save PDF OUT.pdf\n");
    return 2;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

int thumbnails(const QString& pdf, const QString& folder)
{
    QDir().mkpath(folder);
    WDCImagePageTableView table(false, true);
    table.addFiles({ pdf });
    const auto pages = table.imagePages();
    if (pages.isEmpty())
        return 1;
    for (bool loading = true; loading;) {
        WDCFileManager::defaultManager().waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        loading = false;
        for (const auto& page : pages)
            loading = loading || page->isLoading();
    }
    int written = 0;
    for (const auto& page : pages) {
        const QImage thumbnail = page->thumbnail();
        if (!thumbnail.isNull() && thumbnail.save(QStringLiteral("%1/page-%2.png").arg(folder).arg(page->pageNo())))
            ++written;
    }
    return written == pages.size() ? 0 : 1;
}

int reversedAndTurned(const QString& pdf, const QString& out)
{
    const std::int32_t count = PDFSheafUtility::numOfPagesFromPDFFile(pdf);
    if (count < 1)
        return 1;
    QList<PDFSheafPage> pages;
    for (std::int32_t page = count; page >= 1; --page)
        pages.append({ pdf, page, (count - page) % 3 == 0 ? -90.0 : 0.0 });
    QFile::remove(out);
    if (PDFSheafUtility::SavePDF(out, pages, 0, 0, false, 0) != 0)
        return 1;
    return syncFile(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList words = app.arguments();
    if (words.size() < 4)
        return usage();
    if (words[1] == QLatin1String("pdf")) {
        QList<PDFSheafPage> pages;
        for (const QString& file : words.mid(3)) {
            if (file.toLower().endsWith(QStringLiteral(".pdf"))) {
                for (std::int32_t page = 1; page <= PDFSheafUtility::numOfPagesFromPDFFile(file); ++page)
                    pages.append({ file, page, 0 });
            } else {
                pages.append({ file, -1, 0 });
            }
        }
        QFile::remove(words[2]);
        return PDFSheafUtility::SavePDF(words[2], pages, 0, 0, false, 0) == 0 ? 0 : 1;
    }
    if (words[1] == QLatin1String("thumbs"))
        return thumbnails(words[2], words[3]);
    if (words[1] == QLatin1String("save"))
        return reversedAndTurned(words[2], words[3]);
    return usage();
}
