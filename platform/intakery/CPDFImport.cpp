#include "CPDFImport.h"

#include "FileOps.h"
#include "IntakeryLog_p.h"
#include "PdfCreatorMarker.h"

#include <QFile>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <climits>
#include <string>

namespace {

// Enough for the marker and the white space a writer may put before it.
constexpr std::size_t kKeptBytes = 256;

struct EnoughData : std::exception { };

// Keeps the first bytes of a decoded stream and stops the decoding there,
// so a small stream that inflates to gigabytes costs nothing.
class HeadPipeline : public Pipeline {
public:
    HeadPipeline()
        : Pipeline("content head", nullptr)
    {
    }

    void write(unsigned char const* data, size_t length) override
    {
        const size_t room = kKeptBytes - head.size();
        head.append(reinterpret_cast<const char*>(data), std::min(room, length));
        if (head.size() >= kKeptBytes) {
            full = true;
            throw EnoughData();
        }
    }
    void finish() override { }

    std::string head;
    // Stopped on purpose, which qpdf may report as a failed decoding.
    bool full = false;
};

// Deeper page trees than this are not ours (ours are one level deep).
constexpr int kMaxTreeDepth = 64;

// Page 1, found by going down the first kid of each page-tree node: the rest
// of the tree is never read. Null when there is none, the tree loops, or it
// is deeper than any writer makes it.
QPDFObjectHandle firstPage(QPDF& pdf)
{
    QPDFObjectHandle node = pdf.getRoot().getKey("/Pages");
    std::vector<QPDFObjGen> seen;
    for (int depth = 0; depth < kMaxTreeDepth && node.isDictionary(); ++depth) {
        if (node.isIndirect()) {
            if (std::find(seen.begin(), seen.end(), node.getObjGen()) != seen.end())
                return QPDFObjectHandle::newNull();
            seen.push_back(node.getObjGen());
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray())
            return node.getKey("/Type").isNameAndEquals("/Page") || node.hasKey("/Contents") ? node
                                                                                               : QPDFObjectHandle::newNull();
        if (kids.getArrayNItems() == 0)
            return QPDFObjectHandle::newNull();
        node = kids.getArrayItem(0);
    }
    return QPDFObjectHandle::newNull();
}

void openPdf(QPDF& pdf, const FileOps::InputFile& file)
{
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(file.descriptorPath()).constData());
}

// Whose the document is, by the first page's content stream. A document
// that shows no first page, or whose first content cannot be decoded, is
// damaged: nothing tells whose it was. One with a first page that reads
// without our marker (or has nothing drawn) is someone else's.
CPDFImport::PdfOrigin originOf(QPDF& pdf)
{
    using Origin = CPDFImport::PdfOrigin;
    // A document locked with a password is none of ours.
    if (pdf.isEncrypted())
        return Origin::Foreign;
    QPDFObjectHandle first = firstPage(pdf);
    if (!first.isDictionary())
        return Origin::Unreadable;
    QPDFObjectHandle contents = first.getKey("/Contents");
    if (contents.isArray())
        contents = contents.getArrayNItems() > 0 ? contents.getArrayItem(0) : QPDFObjectHandle::newNull();
    if (!contents.isStream())
        return Origin::Foreign;
    HeadPipeline head;
    bool decoded = true;
    try {
        decoded = contents.pipeStreamData(&head, 0, qpdf_dl_generalized, true);
    } catch (const EnoughData&) {
    }
    if (beginsWithPdfCreatorMarker(QByteArrayView(head.head.data(), qsizetype(head.head.size()))))
        return Origin::Ours;
    return decoded || head.full ? Origin::Foreign : Origin::Unreadable;
}

bool isOurs(QPDF& pdf)
{
    return originOf(pdf) == CPDFImport::PdfOrigin::Ours;
}

StatusCode pagePictureSizes(QPDF& pdf, QList<QSize>* sizes)
{
    if (pdf.isEncrypted())
        return kIoErr;
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    if (pages.empty())
        return kIoErr;
    for (QPDFObjectHandle page : pages) {
        QSize largest;
        for (auto& [name, image] : QPDFPageObjectHelper(page).getImages()) {
            QPDFObjectHandle dict = image.getDict();
            QPDFObjectHandle width = dict.getKey("/Width");
            QPDFObjectHandle height = dict.getKey("/Height");
            if (!width.isInteger() || !height.isInteger())
                continue;
            const QSize size(int(std::clamp<long long>(width.getIntValue(), 0, INT_MAX)),
                int(std::clamp<long long>(height.getIntValue(), 0, INT_MAX)));
            if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height() || largest.isEmpty())
                largest = size;
        }
        if (largest.isEmpty()) {
            sizes->clear();
            return kParamErr;
        }
        sizes->append(largest);
    }
    return kNoErr;
}

} // namespace

bool CPDFImport::PDFQueryOriginalFromURL(const QUrl& url)
{
    return url.isLocalFile() && PDFQueryOriginalAtPath(url.toLocalFile());
}

bool CPDFImport::PDFQueryOriginalAtPath(const QString& path)
{
    return PDFOriginAtPath(path) == PdfOrigin::Ours;
}

CPDFImport::PdfOrigin CPDFImport::PDFOriginAtPath(const QString& path)
{
    if (path.isEmpty())
        return PdfOrigin::Unreadable;
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return PdfOrigin::Unreadable;
    try {
        QPDF pdf;
        openPdf(pdf, file);
        return originOf(pdf);
    } catch (const QPDFExc& error) {
        qCDebug(lcIntakery) << path << "is not a PDF we can read:" << error.what();
        // Locked with a password we do not have: whole, and not ours.
        return error.getErrorCode() == qpdf_e_password ? PdfOrigin::Foreign : PdfOrigin::Unreadable;
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << path << "is not a PDF we can read:" << error.what();
        return PdfOrigin::Unreadable;
    }
}

StatusCode CPDFImport::PDFPagePictureSizes(const QString& path, QList<QSize>* sizes)
{
    sizes->clear();
    if (path.isEmpty())
        return kFnfErr;
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return kFnfErr;
    try {
        QPDF pdf;
        openPdf(pdf, file);
        return pagePictureSizes(pdf, sizes);
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << path << "is not a PDF we can read:" << error.what();
        sizes->clear();
        return kIoErr;
    }
}

StatusCode CPDFImport::PDFOriginalPagePictureSizes(const QString& path, bool* original, QList<QSize>* sizes)
{
    *original = false;
    sizes->clear();
    if (path.isEmpty())
        return kFnfErr;
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return kFnfErr;
    try {
        QPDF pdf;
        openPdf(pdf, file);
        *original = isOurs(pdf);
        return *original ? pagePictureSizes(pdf, sizes) : kNoErr;
    } catch (const std::exception& error) {
        qCDebug(lcIntakery) << path << "is not a PDF we can read:" << error.what();
        *original = false;
        sizes->clear();
        return kIoErr;
    }
}
