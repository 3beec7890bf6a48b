/*
 * Makes marked test pictures and encodes them through Qt, then reads finished PDFs back by two
 * routes: Poppler for what a page looks like and says, qpdf for the objects and bytes stored
 * inside. Each reader opens the path afresh and returns plain values, so calls share nothing and
 * no handle outlives its document. Failure looks different by route: the writers give a null
 * string and the Poppler reader an empty list, while qpdf's exceptions pass through to the caller.
 */
#include "PdfTestFiles.h"

#ifndef POINTERHOLDER_TRANSITION
// Has to be set before the first qpdf header, which reads it; 4 leaves only std::shared_ptr in
// qpdf's interface.
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <poppler-qt6.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <cmath>

QImage markedPicture(int width, int height, QColor fill, double dpi, QImage::Format format)
{
    // Painting is done in a 32-bit format and converted afterwards, because QPainter cannot draw
    // on some formats a caller may ask for, such as indexed ones.
    QImage image(width, height, fill.alpha() < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(fill);
    // The painter is a temporary, so it has finished with the image before the next line replaces
    // it. A 400 x 200 picture gets a 100 x 50 mark.
    QPainter(&image).fillRect(QRect(0, 0, width / 4, height / 4), Qt::black);
    image = image.convertToFormat(format);
    // Qt stores resolution per metre: 300 dpi / 0.0254 is 11811.02, rounded to 11811.
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

QString writeQtJpeg(const QString& path, const QImage& image, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(image) ? path : QString();
}

QString writeQtPng(const QString& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "png") ? path : QString();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<ShownPage> shownPages(const QString& path)
{
    std::vector<ShownPage> pages;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document)
        return pages;
    for (int index = 0; index < document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        ShownPage shown;
        shown.points = page->pageSizeF();
        // At 36 dpi a point is half a pixel, so a 595 x 842 point page becomes a picture of about
        // 298 x 421.
        const QImage picture = page->renderToImage(36, 36);
        shown.centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        // An eighth in is the middle of the mark, which spans a quarter each way when the picture
        // fills the page.
        shown.topLeft = picture.pixel(picture.width() / 8, picture.height() / 8);
        QStringList words;
        for (const auto& box : page->textList())
            words.append(box->text());
        shown.text = words.join(QLatin1Char(' '));
        switch (page->orientation()) {
        case Poppler::Page::Landscape: shown.rotation = 90; break;
        case Poppler::Page::UpsideDown: shown.rotation = 180; break;
        case Poppler::Page::Seascape: shown.rotation = 270; break;
        default: shown.rotation = 0; break;
        }
        pages.push_back(shown);
    }
    return pages;
}

std::vector<PageImage> pageImages(const QString& path, int index)
{
    std::vector<PageImage> images;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(path).constData());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (auto& [name, stream] : pages.at(static_cast<size_t>(index)).getImages()) {
        QPDFObjectHandle dictionary = stream.getDict();
        PageImage image;
        // Raw data keeps the stream's filter in place, so an embedded JPEG can be compared with
        // the file it came from.
        const auto raw = stream.getRawStreamData();
        image.rawStream = QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), static_cast<qsizetype>(raw->getSize()));
        // Unparsing gives PDF syntax: a name keeps its slash, an array its brackets, and an absent
        // key reads "null".
        image.filter = QByteArray::fromStdString(dictionary.getKey("/Filter").unparse());
        image.colourSpace = QByteArray::fromStdString(dictionary.getKey("/ColorSpace").unparse());
        image.width = dictionary.getKey("/Width").getIntValueAsInt();
        image.height = dictionary.getKey("/Height").getIntValueAsInt();
        image.bitsPerComponent = dictionary.getKey("/BitsPerComponent").getIntValueAsInt();
        images.push_back(image);
    }
    return images;
}

QByteArray firstContentStream(const QString& path)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(path).constData());
    QPDFObjectHandle contents = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle().getKey("/Contents");
    if (contents.isArray())
        contents = contents.getArrayItem(0);
    const auto data = contents.getStreamData();
    return QByteArray(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()));
}

QSizeF thumbnailSize(const QString& path, int index)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(QFile::encodeName(path).constData());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(static_cast<size_t>(index)).getObjectHandle();
    QPDFObjectHandle thumb = page.getKey("/Thumb");
    // A page without the key gives a null object here, and the default QSizeF returned counts as
    // empty.
    if (!thumb.isStream())
        return {};
    return QSizeF(thumb.getDict().getKey("/Width").getIntValueAsInt(), thumb.getDict().getKey("/Height").getIntValueAsInt());
}

bool qpdfCheckPasses(const QString& path, QString* report)
{
    QProcess process;
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    process.waitForFinished(60000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    if (report)
        *report = output;
    // A process that never started has printed nothing, so the text test turns it down whatever
    // its exit code says.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && output.contains(QStringLiteral("No syntax or stream encoding errors found"));
}
