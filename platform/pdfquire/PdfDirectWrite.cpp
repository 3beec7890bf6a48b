// Writing a document of picture pages without qpdf (the fast half of
// PdfBuilder). Each picture's bytes go from its file to the output inside
// the kernel (copy_file_range, else sendfile), so no page is ever held in
// memory; only the small dictionaries pass through a buffer of ours. The
// layout is a classic PDF file (ISO 32000-1, 7.5): header, objects, a
// cross-reference table and the trailer.

#include "FileOps.h"
#include "OutputPipeline_p.h"
#include "PdfBuilder_p.h"
#include "PdfCreatorMarker.h"
#include "PdfStatus.h"

#include <QFile>
#include <QLoggingCategory>

#include <stdexcept>
#include <string>

// DirectWriter collects dictionaries and small streams as text and notes where each object starts,
// while writeDirect decides the object numbers and what each page contains. All numbers are given
// out before the first object is written, because the page tree near the start already refers to
// every page. Picture data goes past the text buffer, so the buffer is emptied before each
// picture. The cross-reference table is built from the noted offsets, so finish must be the last
// call. Inside the writer failures travel as exceptions, and writeDirect turns them back into
// status codes.
Q_DECLARE_LOGGING_CATEGORY(lcPdfBuilder)

namespace {

// Fixed notation with four decimals, so 612 becomes "612.0000". PDF numbers have no exponent form,
// and QByteArray::number uses a point whatever the locale.
std::string real(double value)
{
    return QByteArray::number(value, 'f', 4).toStdString();
}

// Generation 0 matches the "0 obj" and "00000" written for every object.
std::string ref(int object)
{
    return std::to_string(object) + " 0 R";
}

class DirectWriter {
public:
    explicit DirectWriter(OutputFile& file) : output(file) {}

    void text(const std::string& bytes) { pending += bytes; }

    // An object's offset is what the output already has plus what still waits in the buffer, so it
    // is right without flushing first. Numbers may come in any order: slots skipped by the resize
    // hold -1 until their object begins.
    void beginObject(int number)
    {
        if (offsets.size() <= static_cast<size_t>(number))
            offsets.resize(static_cast<size_t>(number) + 1, -1);
        offsets[static_cast<size_t>(number)] = written + static_cast<long long>(pending.size());
        text(std::to_string(number) + " 0 obj\n");
    }

    void object(int number, const std::string& body)
    {
        beginObject(number);
        text(body + "\nendobj\n");
    }

    void stream(int number, const std::string& dictionary, const std::string& data)
    {
        beginObject(number);
        text("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        text(data);
        // The line break before endstream is not counted in /Length.
        text("\nendstream\nendobj\n");
    }

    // A stream whose data is the whole file at `path`, as it is when opened.
    void fileStream(int number, const std::string& dictionary, const QString& path)
    {
        const FileOps::InputFile file(path);
        if (!file.isOpen())
            throw std::runtime_error("page file not readable: " + QFile::encodeName(path).toStdString());
        // The size is taken once and used for /Length, the copy and the running offset, so the
        // three agree.
        const long long size = file.size();
        beginObject(number);
        text("<< " + dictionary + " /Length " + std::to_string(size) + " >>\nstream\n");
        // The dictionary has to reach the output before the picture's bytes, which do not pass
        // through the buffer.
        flush();
        check(output.copyFrom(file.descriptor(), size));
        // The copy bypasses flush, so its bytes are added here; otherwise every later offset would
        // be too small by the picture's size.
        written += size;
        text("\nendstream\nendobj\n");
    }

    void finish(int root)
    {
        // Taken before the table's own text is added, since startxref must give the offset of the
        // word "xref".
        const long long xref = written + static_cast<long long>(pending.size());
        // The count includes entry 0, the head of the free list, which is written by hand; the
        // loop therefore starts at 1.
        text("xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n");
        char entry[24];
        for (size_t number = 1; number < offsets.size(); ++number) {
            if (offsets[number] < 0)
                throw std::runtime_error("object number without an object");
            // The table's offsets have ten digits; a longer one would shift every entry after it.
            if (offsets[number] > 9999999999LL)
                throw std::runtime_error("object beyond the cross-reference table's reach");
            // Each entry must be exactly 20 bytes, as readers find entries by multiplying: 10
            // digits, a space, 5 digits, a space, "n", a space and the newline. Offset 15 gives
            // "0000000015 00000 n ".
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offsets[number]);
            text(entry);
        }
        text("trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root " + ref(root) + " >>\nstartxref\n"
             + std::to_string(xref) + "\n%%EOF\n");
        // The destructor writes nothing, so without this the table and trailer would be lost.
        flush();
    }

private:
    static void check(StatusCode status)
    {
        if (status != kNoErr)
            throw OutputFailure(status);
    }

    // Moves the buffer's size over to written, leaving their sum, and so the next object's offset,
    // unchanged.
    void flush()
    {
        check(output.write(pending.data(), static_cast<qint64>(pending.size())));
        written += static_cast<long long>(pending.size());
        pending.clear();
    }

    OutputFile& output;
    // Bytes already handed to the output, counted from this writer's first one; the output must
    // therefore be empty when writing starts.
    long long written = 0;
    std::string pending;
    // Start of each object, indexed by its number; -1 means not begun.
    std::vector<long long> offsets;
};

} // namespace

// One page that does not qualify rules out the whole document, and so does an empty page list.
bool PdfBuilder::Private::canWriteDirect() const
{
    for (const PdfPagePlan& page : pages)
        if (page.kind != PdfPagePlan::Kind::Picture || !page.textLayerPath.isEmpty())
            return false;
    return !pages.empty();
}

StatusCode PdfBuilder::Private::writeDirect(OutputFile& output)
{
    try {
        DirectWriter out(output);
        // The second line is a comment of bytes above 127, which marks the file as binary for
        // programs that transfer it.
        out.text("%PDF-1.5\n%\xBF\xF7\xA2\xFE\n");
        // Object numbers: 1 catalogue, 2 page tree, then per page its page,
        // content, picture and thumbnail objects.
        std::vector<int> firstObject;
        // With a thumbnail on the first of two pages only, the pages get objects 3 and 7, the
        // second ends at 9, and the table has 10 entries.
        int next = 3;
        std::string kids;
        for (const PdfPagePlan& page : pages) {
            firstObject.push_back(next);
            kids += (kids.empty() ? "" : " ") + ref(next);
            next += page.thumbnail.isEmpty() ? 3 : 4;
        }
        out.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        out.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");

        for (size_t index = 0; index < pages.size(); ++index) {
            const PdfPagePlan& plan = pages[index];
            const int pageObject = firstObject[index];
            const int contents = pageObject + 1;
            const int image = pageObject + 2;
            // Without a thumbnail this number belongs to the next page, so it is used only behind
            // the thumbnail checks.
            const int thumb = pageObject + 3;
            std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + real(plan.points.width()) + " "
                + real(plan.points.height()) + "] /Resources << /XObject << /Im0 " + ref(image) + " >> >> /Contents "
                + ref(contents);
            if (plan.rotate != 0)
                page += " /Rotate " + std::to_string(plan.rotate);
            if (!plan.thumbnail.isEmpty())
                page += " /Thumb " + ref(thumb);
            out.object(pageObject, page + " >>");

            // Only the first page carries the marker, ahead of the drawing operators.
            const std::string marker = index == 0 && options.creatorMarker ? std::string(kMORIX_PFINF_TYPE) + "\n"
                                                                            : std::string();
            // An image is drawn into a unit square, so the matrix scales it to the page's unturned
            // size; /Rotate then turns the page as a whole.
            out.stream(contents, "",
                       marker + "q " + real(plan.points.width()) + " 0 0 " + real(plan.points.height())
                           + " 0 0 cm /Im0 Do Q\n");

            const char* colourSpace = plan.components == 1 ? "/DeviceGray"
                : plan.components == 4                    ? "/DeviceCMYK"
                                                          : "/DeviceRGB";
            std::string dictionary = "/Type /XObject /Subtype /Image /Width " + std::to_string(plan.width)
                + " /Height " + std::to_string(plan.height) + " /BitsPerComponent "
                + std::to_string(plan.bitsPerComponent) + " /ColorSpace " + colourSpace + " /Filter " + plan.filter;
            // Reverses the range of all four components, so a stored 0 reads as full ink and 255
            // as none.
            if (plan.invertedCmyk)
                dictionary += " /Decode [1 0 1 0 1 0 1 0]";
            // K -1 selects Group 4 coding. The width must be given because the decoder otherwise
            // assumes 1728 columns.
            if (plan.filter == "/CCITTFaxDecode")
                dictionary += " /DecodeParms << /K -1 /Columns " + std::to_string(plan.width) + " /Rows "
                    + std::to_string(plan.height) + " >>";
            out.fileStream(image, dictionary, plan.dataPath);

            if (!plan.thumbnail.isEmpty())
                out.stream(thumb,
                           "/Width " + std::to_string(plan.thumbnailSize.width()) + " /Height "
                               + std::to_string(plan.thumbnailSize.height())
                               + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                           plan.thumbnail.toStdString());
        }
        out.finish(1);
    } catch (const OutputFailure& failure) {
        return failure.status;
    } catch (const std::exception& error) {
        // Reached also when a page's picture file cannot be opened; the code returned is then the
        // general writing error.
        qCWarning(lcPdfBuilder) << "PDF not written:" << error.what();
        return kPdfCantWriteErr;
    }
    return kNoErr;
}
