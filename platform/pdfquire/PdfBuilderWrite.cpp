// Writing the planned pages with qpdf (the document half of PdfBuilder).

#include "OutputPipeline_p.h"
#include "PdfBuilder_p.h"
#include "PdfCreatorMarker.h"
#include "PdfStatus.h"

#include <QFile>
#include <QLoggingCategory>

#include <map>
#include <stdexcept>

// Defined in PdfBuilder.cpp, so messages from adding pages and from writing them share one
// category.
Q_DECLARE_LOGGING_CATEGORY(lcPdfBuilder)

namespace {

// Image streams are read from their files only while the PDF is written.
class FileStreamProvider : public QPDFObjectHandle::StreamDataProvider {
public:
    // Each image stream has to be registered here before the writer runs; one without an entry
    // makes provideStreamData throw.
    void add(const QPDFObjGen& object, const QString& path) { files[object] = path; }

    // Called by qpdf during write(). What it throws travels out through the writer to the handlers
    // in writeTo and fails the document.
    void provideStreamData(QPDFObjGen const& object, Pipeline* pipeline) override
    {
        const auto found = files.find(object);
        if (found == files.end())
            throw std::runtime_error("no data for an image stream");
        QFile file(found->second);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("page file vanished: " + QFile::encodeName(found->second).toStdString());
        // The file is passed on in pieces of 64 KB, so the size of a picture does not add to
        // memory.
        char buffer[1 << 16];
        qint64 got = 0;
        while ((got = file.read(buffer, sizeof buffer)) > 0)
            pipeline->write(reinterpret_cast<const unsigned char*>(buffer), static_cast<size_t>(got));
        // read returns 0 at the end of the file and a negative value on an error; without this
        // check a broken read would pass for a shorter picture.
        if (got < 0)
            throw std::runtime_error("page file unreadable");
        // Tells the next stage that the data is complete, so that it can flush what it holds.
        pipeline->finish();
    }

private:
    std::map<QPDFObjGen, QString> files;
};

// Fixed notation with four decimals, since PDF numbers allow no exponent: 612 becomes 612.0000.
// The decimal point does not depend on the locale.
std::string number(double value)
{
    return QByteArray::number(value, 'f', 4).toStdString();
}

QPDFObjectHandle imageStream(QPDF& pdf, const PdfPagePlan& plan, FileStreamProvider& provider,
                             const std::shared_ptr<QPDFObjectHandle::StreamDataProvider>& shared)
{
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    // Any count other than 1 or 4 is treated as RGB.
    const char* colourSpace = plan.components == 1 ? "/DeviceGray" : plan.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
    std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(plan.width) + " /Height "
        + std::to_string(plan.height) + " /BitsPerComponent " + std::to_string(plan.bitsPerComponent) + " /ColorSpace "
        + colourSpace;
    // Reverses each of the four channels for JPEGs that store CMYK inverted: a sample of 255 is
    // read as 0 and a sample of 0 as full ink.
    if (plan.invertedCmyk)
        dictionary += " /Decode [1 0 1 0 1 0 1 0]";
    image.replaceDict(QPDFObjectHandle::parse(dictionary + " >>"));
    QPDFObjectHandle parameters = QPDFObjectHandle::newNull();
    // /K -1 means Group 4. The width has to be stated because a decoder otherwise assumes 1728
    // columns.
    if (plan.filter == "/CCITTFaxDecode")
        parameters = QPDFObjectHandle::parse("<< /K -1 /Columns " + std::to_string(plan.width) + " /Rows "
                                             + std::to_string(plan.height) + " >>");
    // The stream's object number is the key under which qpdf later asks for the data. `provider`
    // and `shared` are the same object, once with its own type for add and once as the pointer
    // qpdf keeps.
    provider.add(image.getObjGen(), plan.dataPath);
    image.replaceStreamData(shared, QPDFObjectHandle::newName(plan.filter), parameters);
    return image;
}

QPDFObjectHandle thumbnailStream(QPDF& pdf, const PdfPagePlan& plan)
{
    QPDFObjectHandle thumb = QPDFObjectHandle::newStream(&pdf);
    thumb.replaceDict(QPDFObjectHandle::parse("<< /Width " + std::to_string(plan.thumbnailSize.width()) + " /Height "
                                              + std::to_string(plan.thumbnailSize.height())
                                              + " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    // The bytes were already deflated by flateRows; the filter name only says how to read them.
    thumb.replaceStreamData(plan.thumbnail.toStdString(), QPDFObjectHandle::newName("/FlateDecode"),
                            QPDFObjectHandle::newNull());
    return thumb;
}

// Content that draws the text layer's page under the page, upright as the
// page is shown (its /Rotate undone for the layer).
std::string textLayerUnderlay(QPDF& pdf, QPDFPageObjectHelper& page, QPDF& layer)
{
    std::vector<QPDFPageObjectHelper> layerPages = QPDFPageDocumentHelper(layer).getAllPages();
    if (layerPages.empty())
        throw std::runtime_error("empty text layer");
    // The copied form may still draw its data from `layer` while the PDF is written, so the caller
    // has to keep that document alive until then.
    QPDFObjectHandle form = pdf.copyForeignObject(layerPages.front().getFormXObjectForPage());
    // The second argument makes a private copy if the resources are shared, so the new entry does
    // not turn up on other pages.
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    if (!resources.getKey("/XObject").isDictionary())
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    int suffix = 1;
    // Picks a name the page does not use yet, starting with /Ocr1, so an existing resource is not
    // replaced.
    const std::string name = resources.getUniqueResourceName("/Ocr", suffix);
    resources.getKey("/XObject").replaceKey(name, form);
    // The first flag undoes the page's rotation, so /Rotate must be final before this call; the
    // other two let the layer shrink or grow to fit the trim box.
    return page.placeFormXObject(form, name, page.getTrimBox().getArrayAsRectangle(), true, true, true);
}

std::string markerLine(bool first, bool creator)
{
    return first && creator ? std::string(kMORIX_PFINF_TYPE) + "\n" : std::string();
}

} // namespace

StatusCode PdfBuilder::Private::writeTo(OutputFile& output)
{
    if (pages.empty())
        return kParamErr;
    if (canWriteDirect())
        return writeDirect(output);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        auto provider = std::make_shared<FileStreamProvider>();
        QPDFPageDocumentHelper document(pdf);
        // Holds each text layer's document until write() has finished, since the forms copied from
        // them may be read only then.
        std::vector<std::unique_ptr<QPDF>> layers;

        for (size_t index = 0; index < pages.size(); ++index) {
            const PdfPagePlan& plan = pages[index];
            QPDFObjectHandle pageObject;
            if (plan.kind == PdfPagePlan::Kind::Picture) {
                pageObject = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                    "<< /Type /Page /MediaBox [0 0 " + number(plan.points.width()) + " " + number(plan.points.height())
                    + "] /Resources << /XObject << >> >> >>"));
                pageObject.getKey("/Resources").getKey("/XObject").replaceKey("/Im0",
                                                                             imageStream(pdf, plan, *provider, provider));
                if (plan.rotate != 0)
                    pageObject.replaceKey("/Rotate", QPDFObjectHandle::newInteger(plan.rotate));
                document.addPage(pageObject, false);
            } else {
                // addPage copies a foreign page with its inherited attributes
                // (and makes a copy when the same page comes twice); the page
                // in this document is the last one afterwards.
                const PdfSource& source = sources.at(static_cast<size_t>(plan.sourceIndex));
                document.addPage(source.pages.at(static_cast<size_t>(plan.pageIndex)), false);
                pageObject = pdf.getAllPages().back();
                // The turn is relative, keeping the page's own rotation: a page at 90 degrees
                // turned by another 90 ends at 180. A picture page has no earlier rotation, so its
                // value is set outright.
                if (plan.rotate != 0)
                    QPDFPageObjectHelper(pageObject).rotatePage(plan.rotate, true);
            }
            if (!plan.thumbnail.isEmpty())
                pageObject.replaceKey("/Thumb", thumbnailStream(pdf, plan));

            QPDFPageObjectHelper page(pageObject);
            // The marker line comes before everything else in the prefix, which keeps it at the
            // very start of the first page's content.
            std::string prefix = markerLine(index == 0, options.creatorMarker);
            if (!plan.textLayerPath.isEmpty()) {
                layers.push_back(std::make_unique<QPDF>());
                layers.back()->setSuppressWarnings(true);
                layers.back()->processFile(QFile::encodeName(plan.textLayerPath).constData());
                prefix += textLayerUnderlay(pdf, page, *layers.back());
            }
            if (plan.kind == PdfPagePlan::Kind::Picture) {
                // Scales the unit square in which PDF draws an image to the size of the page, for
                // example "612.0000 0 0 792.0000". Coming after the prefix, the picture is painted
                // over the text layer.
                const std::string draw = "q " + number(plan.points.width()) + " 0 0 " + number(plan.points.height())
                    + " 0 0 cm /Im0 Do Q\n";
                pageObject.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, prefix + draw));
            } else if (!prefix.empty()) {
                // The final argument puts the new stream ahead of the page's own content, so the
                // marker stays first and the text lies beneath.
                page.addPageContents(QPDFObjectHandle::newStream(&pdf, prefix), true);
            }
        }

        OutputPipeline out(output);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        // Streams go out exactly as made: JPEG data unchanged, and the first
        // content stream uncompressed so its creator mark can be read as is.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setMinimumPDFVersion("1.5");
        // Each call can only raise the version: with a source of version 1.7 the result is 1.7,
        // and with a 1.4 source it stays 1.5.
        for (const PdfSource& source : sources)
            writer.setMinimumPDFVersion(source.document->getPDFVersion());
        writer.write();
    } catch (const OutputFailure& failure) {
        return failure.status;
    } catch (const QPDFExc& error) {
        // A failed write may also surface as a qpdf error, so the output's own status is asked
        // before a source is blamed.
        if (output.writeStatus() != kNoErr)
            return output.writeStatus();
        // qpdf names the file it could not read: a damaged source, not the
        // document being written.
        for (const PdfSource& source : sources) {
            // Works because openPdf gave qpdf this same encoded path as the name of the source.
            // Without a match the error counts as a failure to make the PDF.
            if (!source.readFrom.isEmpty() && error.getFilename() == QFile::encodeName(source.readFrom).toStdString()) {
                qCWarning(lcPdfBuilder) << "cannot read PDF" << source.readFrom << error.what();
                unreadable = source.readFrom;
                return kPdfCantReadErr;
            }
        }
        qCWarning(lcPdfBuilder) << "PDF not written:" << error.what();
        return kPdfCantWriteErr;
    } catch (const std::exception& error) {
        if (output.writeStatus() != kNoErr)
            return output.writeStatus();
        qCWarning(lcPdfBuilder) << "PDF not written:" << error.what();
        return kPdfCantWriteErr;
    }
    // A failed write qpdf went past still fails the document.
    return output.writeStatus();
}
