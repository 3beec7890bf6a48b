#include "PdfPageSource.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void quietPoppler(const QString&, const QVariant&) { }

// The file as poppler reads it. Its own file reader asks the system for 256
// bytes at a time, thousands of calls for one page of a scanned picture;
// this one reads ahead a window at a time, and a seek costs no call. The
// window starts small, since opening a document jumps from object to
// object, and doubles while the reads go on where it ended (a picture's
// data).
class WindowedFile final : public QIODevice {
public:
    static constexpr qint64 kFirstWindowBytes = 16 * 1024;
    static constexpr qint64 kLargestWindowBytes = 256 * 1024;

    // Null when the file cannot be opened.
    static std::unique_ptr<WindowedFile> open(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        auto file = std::unique_ptr<WindowedFile>(new WindowedFile(fd, qint64(info.st_size)));
        if (!file->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return nullptr;
        return file;
    }

    ~WindowedFile() override { ::close(fd); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return fileSize; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 at = pos();
        qint64 done = 0;
        while (done < maxSize && at < fileSize) {
            if (at < windowStart || at >= windowStart + windowBytes) {
                if (!fill(at))
                    return done > 0 ? done : -1;
            }
            const qint64 n = std::min(maxSize - done, windowStart + windowBytes - at);
            std::memcpy(data + done, window.data() + (at - windowStart), std::size_t(n));
            done += n;
            at += n;
        }
        return done;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    WindowedFile(int fd, qint64 size) : fd(fd), fileSize(size) {}

    bool fill(qint64 at)
    {
        const bool goesOn = windowBytes > 0 && at == windowStart + windowBytes;
        const qint64 span = goesOn ? std::min(2 * qint64(windowBytes), kLargestWindowBytes) : kFirstWindowBytes;
        const qint64 wanted = std::min(span, fileSize - at);
        if (qint64(window.size()) < wanted)
            window.resize(std::size_t(wanted));
        qint64 got = 0;
        while (got < wanted) {
            const ssize_t n = ::pread(fd, window.data() + got, std::size_t(wanted - got), off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        windowStart = at;
        windowBytes = got;
        return got > 0;
    }

    const int fd;
    const qint64 fileSize;
    std::vector<char> window;
    qint64 windowStart = 0;
    qint64 windowBytes = 0;
};

class PopplerSource final : public PdfPageSource {
public:
    PopplerSource(std::unique_ptr<WindowedFile> file, std::unique_ptr<Poppler::Document> document)
        : file(std::move(file)), document(std::move(document))
    {
    }

    int pageCount() const override { return document->numPages(); }

    QSizeF pageSize(int pageIndex) const override
    {
        const auto page = pageAt(pageIndex);
        return page ? page->pageSizeF() : QSizeF();
    }

    QImage render(int pageIndex, double resolution) const override
    {
        const auto page = pageAt(pageIndex);
        return page ? page->renderToImage(resolution, resolution) : QImage();
    }

private:
    std::unique_ptr<Poppler::Page> pageAt(int pageIndex) const
    {
        if (pageIndex < 0 || pageIndex >= document->numPages())
            return nullptr;
        return document->page(pageIndex);
    }

    // The document reads the file until it is gone.
    std::unique_ptr<WindowedFile> file;
    std::unique_ptr<Poppler::Document> document;
};

} // namespace

extern "C" PdfPageSource* tsrPdfPagesOpen(const QString& path)
{
    // Damaged files are reported by the callers, once; poppler's own account
    // of them would only fill the log.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quietPoppler, QVariant()); });
    std::unique_ptr<WindowedFile> file = WindowedFile::open(path);
    if (!file)
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.get());
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return new PopplerSource(std::move(file), std::move(document));
}
