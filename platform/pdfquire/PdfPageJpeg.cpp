#include "PdfPageJpeg_p.h"

#include "FileIdentity_p.h"
#include "FileOps.h"
#include "JpegCodec.h"
#include "Qpdf_p.h"

#include <qpdf/QPDFTokenizer.hh>

#include <QFile>
#include <QSizeF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The content stream's operators and the numbers before each, in order.
struct Operation {
    std::string op;
    std::vector<double> numbers;
    std::string name;
};

class OperationCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override
    {
        if (object.isOperator()) {
            operations.push_back({ object.getOperatorValue(), numbers, name });
            numbers.clear();
            name.clear();
        } else if (object.isNumber()) {
            numbers.push_back(object.getNumericValue());
        } else if (object.isName()) {
            name = object.getName();
        } else {
            unexpected = true;
        }
    }
    void handleEOF() override {}

    std::vector<Operation> operations;
    std::vector<double> numbers;
    std::string name;
    bool unexpected = false;
};

bool nearly(double a, double b)
{
    return std::abs(a - b) <= 0.5;
}

// The picture's bytes straight into one array sized from the stream's
// length: the buffer qpdf's own reading grows and then copies once more
// cost more than decoding the picture at a thumbnail's scale.
class ByteArrayPipeline : public Pipeline {
public:
    explicit ByteArrayPipeline(QByteArray& bytes) : Pipeline("page picture", nullptr), data(bytes) {}

    void write(unsigned char const* bytes, size_t length) override
    {
        data.append(reinterpret_cast<const char*>(bytes), qsizetype(length));
    }
    void finish() override {}

private:
    QByteArray& data;
};

// The picture's bytes in a buffer the thread keeps: a fresh half-megabyte
// buffer for every page went back to the system when freed and was faulted
// in again for the next page, a fifth of the page table's time. A buffer
// grown past a few megabytes by a large picture is let go after it.
class PictureBytes {
public:
    PictureBytes() : bytes(kept()) { bytes.resize(0); }
    ~PictureBytes()
    {
        if (bytes.capacity() > kKeptBytes)
            bytes = QByteArray();
        else
            bytes.resize(0);
    }
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    QByteArray& bytes;

private:
    static constexpr qsizetype kKeptBytes = 8 * 1024 * 1024;

    static QByteArray& kept()
    {
        thread_local QByteArray buffer;
        return buffer;
    }
};

// The document a thread last read a page of, kept while the file is
// unchanged: the page table asks for every page of one PDF in turn, and
// parsing it again for each page made filling the table quadratic in its
// page count. One per thread, so no lock; it keeps the file open until the
// thread reads another one or ends.
struct OpenedPdf {
    QString path;
    FileIdentity identity;
    std::unique_ptr<QPDF> document;
    std::vector<QPDFPageObjectHelper> pages;
};

OpenedPdf* openedPdf(const QString& path)
{
    thread_local OpenedPdf opened;
    FileIdentity identity;
    if (!FileIdentity::of(path, &identity)) {
        opened = OpenedPdf();
        return nullptr;
    }
    if (opened.document && opened.path == path && opened.identity == identity)
        return &opened;
    opened = OpenedPdf();
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return nullptr;
    auto document = std::make_unique<QPDF>();
    document->setSuppressWarnings(true);
    document->processFile(QFile::encodeName(file.descriptorPath()).constData());
    opened.pages = QPDFPageDocumentHelper(*document).getAllPages();
    opened.document = std::move(document);
    opened.path = path;
    opened.identity = identity;
    return &opened;
}

// Whether QImage::scaled(..., Qt::SmoothTransformation) reduces a picture of
// a format without its own averaging (RGB888, Grayscale8) by converting it
// to RGB32 and averaging: when a side shrinks below half or the picture has
// a megapixel or more. Otherwise Qt draws it with a filter, which gives
// other pixels than the averaging RGB32 always gets.
bool averagedWhenScaled(const QSize& from, const QSize& to)
{
    return to.width() * 2 < from.width() || to.height() * 2 < from.height()
        || qint64(from.width()) * from.height() >= (qint64(1) << 20);
}

// Page `pageIndex` when it is one plain JPEG picture over the whole page:
// decoded at the smallest DCT scale that still covers the size `target`
// gives for the page as shown (its size in points, turned), then stretched
// to that size and turned as the renderer shows it. Null otherwise.
template <typename Target>
QImage plainJpegPage(const QString& path, int pageIndex, Target target)
{
    if (pageIndex < 0)
        return {};
    PictureBytes stored;
    QByteArray& jpeg = stored.bytes;
    int rotate = 0;
    QSizeF boxSize;
    try {
        OpenedPdf* opened = openedPdf(path);
        if (!opened || pageIndex >= int(opened->pages.size()))
            return {};
        QPDFPageObjectHelper& page = opened->pages[std::size_t(pageIndex)];
        std::map<std::string, QPDFObjectHandle> images = page.getImages();
        if (images.size() != 1)
            return {};
        const std::string imageName = images.begin()->first;
        QPDFObjectHandle image = images.begin()->second;
        QPDFObjectHandle dict = image.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1)
            filter = filter.getArrayItem(0);
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        if (!filter.isNameAndEquals("/DCTDecode") || dict.hasKey("/Decode") || dict.hasKey("/SMask")
            || dict.hasKey("/Mask") || !(space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/DeviceGray")))
            return {};
        // The page must only place that picture over the whole page.
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        OperationCollector collector;
        page.parseContents(&collector);
        int draws = 0;
        bool covers = false;
        for (const Operation& operation : collector.operations) {
            if (operation.op == "q" || operation.op == "Q")
                continue;
            if (operation.op == "cm" && operation.numbers.size() == 6) {
                const auto& m = operation.numbers;
                covers = m[1] == 0 && m[2] == 0 && nearly(m[0], box.urx - box.llx) && nearly(m[3], box.ury - box.lly)
                    && nearly(m[4], box.llx) && nearly(m[5], box.lly);
                continue;
            }
            if (operation.op == "Do" && operation.name == imageName) {
                ++draws;
                continue;
            }
            return {};
        }
        if (collector.unexpected || draws != 1 || !covers)
            return {};
        boxSize = QSizeF(box.urx - box.llx, box.ury - box.lly);
        QPDFObjectHandle rotation = page.getAttribute("/Rotate", false);
        rotate = rotation.isInteger() ? int(((rotation.getIntValue() % 360) + 360) % 360) : 0;
        if (rotate % 90 != 0)
            return {};
        QPDFObjectHandle length = dict.getKey("/Length");
        if (length.isInteger() && length.getIntValue() > 0 && length.getIntValue() <= opened->identity.size)
            jpeg.reserve(qsizetype(length.getIntValue()));
        ByteArrayPipeline pipeline(jpeg);
        if (!image.pipeStreamData(&pipeline, nullptr, 0, qpdf_dl_none, true))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    JpegInfo info;
    if (!JpegCodec::probe(jpeg, &info))
        return {};
    // The picture is stretched over the page as the renderer does, then turned.
    const bool turned = rotate == 90 || rotate == 270;
    if (turned)
        boxSize.transpose();
    if (!(boxSize.width() > 0 && boxSize.height() > 0))
        return {};
    const QSize size = target(boxSize);
    if (size.isEmpty())
        return {};
    const QSize shown = turned ? QSize(info.height, info.width) : QSize(info.width, info.height);
    int denominator = 8;
    while (denominator > 1
        && ((shown.width() + denominator - 1) / denominator < size.width()
            || (shown.height() + denominator - 1) / denominator < size.height()))
        denominator /= 2;
    // Decoded as RGB32 when Qt's smooth scaling would convert to it anyway
    // (from RGB888 that conversion took a quarter of a page's time); a
    // picture Qt draws filtered instead keeps its own layout, so every
    // thumbnail has the pixels it always had.
    const QSize decoded((shown.width() + denominator - 1) / denominator, (shown.height() + denominator - 1) / denominator);
    QImage picture = averagedWhenScaled(decoded, size) ? JpegCodec::decodeRgb32(jpeg, denominator)
                                                       : JpegCodec::decode(jpeg, denominator);
    if (picture.isNull())
        return {};
    if (rotate != 0)
        picture = picture.transformed(QTransform().rotate(rotate));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace PdfPageJpeg {

QImage fitted(const QString& path, int pageIndex, int longerSide)
{
    if (longerSide < 1)
        return {};
    return plainJpegPage(path, pageIndex, [longerSide](const QSizeF& page) {
        const double longer = std::max(page.width(), page.height());
        return QSize(std::max(1, int(std::lround(page.width() * longerSide / longer))),
            std::max(1, int(std::lround(page.height() * longerSide / longer))));
    });
}

QImage fittedInBox(const QString& path, int pageIndex, const QSize& box)
{
    if (box.isEmpty())
        return {};
    return plainJpegPage(path, pageIndex, [box](const QSizeF& page) {
        const double scale = std::min(box.width() / page.width(), box.height() / page.height());
        return QSize(std::clamp(int(std::lround(page.width() * scale)), 1, box.width()),
            std::clamp(int(std::lround(page.height() * scale)), 1, box.height()));
    });
}

} // namespace PdfPageJpeg
