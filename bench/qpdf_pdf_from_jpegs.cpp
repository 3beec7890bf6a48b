// One PDF page per JPEG file, the JPEG data embedded as it is, written with
// libqpdf: the qpdf side of the PDF assembly bench (the qpdf tool itself
// makes no PDF from pictures). As in ours and img2pdf, the page is the
// picture's pixel size at its JFIF resolution (72 dpi when it states none),
// and each file is read while the PDF is written.
//
//   qpdf-pdf-from-jpegs -o OUT.pdf FILE.jpg...

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Size, component count and resolution from a JPEG's header; the 72 dpi defaults stand unless the
// file gives an absolute density.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    double xDpi = 72;
    double yDpi = 72;
};

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and the error
// handler casts that pointer to the whole struct to reach the jump buffer.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

bool readHeader(const char* path, JpegHeader* header)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info {};
    ErrorExit error {};
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's own error_exit ends the process, and a replacement must not return, so control
    // jumps back to the setjmp in readHeader.
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<ErrorExit*>(common->err)->jump, 1);
    };
    // Set before the first libjpeg call that can fail; info starts zeroed, so destroying it is
    // valid even if creation did not finish.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    header->width = int(info.image_width);
    header->height = int(info.image_height);
    header->components = info.num_components;
    // Density unit 0 gives only an aspect ratio, so it is not used. Unit 2 counts dots per
    // centimetre: 118 becomes 118 * 2.54 = 299.72 dpi.
    if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0 && info.density_unit != 0) {
        const double perInch = info.density_unit == 2 ? 2.54 : 1;
        header->xDpi = info.X_density * perInch;
        header->yDpi = info.Y_density * perInch;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

void copyFile(const std::string& path, Pipeline* pipeline)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<unsigned char> buffer(1 << 16);
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file))
        pipeline->write(buffer.data(), got);
    std::fclose(file);
    // Tells the pipeline that the stream's data is complete; qpdf expects this once after the last
    // write.
    pipeline->finish();
}

void addPage(QPDF& pdf, const std::string& path)
{
    JpegHeader header;
    if (!readHeader(path.c_str(), &header))
        throw std::runtime_error(path + " is not a JPEG");
    const char* colours = header.components == 1 ? "/DeviceGray" : header.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
    QPDFObjectHandle image = pdf.newStream();
    image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /BitsPerComponent 8 /ColorSpace "
                                              + std::string(colours) + " /Width " + std::to_string(header.width)
                                              + " /Height " + std::to_string(header.height) + " >>"));
    // The provider runs when the PDF is written, after addPage has returned, so it holds its own
    // copy of the path. Naming the filter declares the bytes as already DCT-encoded.
    image.replaceStreamData([path](Pipeline* pipeline) { copyFile(path, pipeline); },
                            QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());

    // PDF units are 1/72 inch: 1240 pixels at 150 dpi give 1240 * 72 / 150 = 595.2.
    const double width = header.width * 72.0 / header.xDpi;
    const double height = header.height * 72.0 / header.yDpi;
    const std::string box = std::to_string(width) + " " + std::to_string(height);
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + box + "] /Resources << /XObject << >> >> >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
    // An image is drawn into a unit square, so the matrix scales it by the page's width and height
    // to fill the MediaBox.
    page.replaceKey("/Contents",
                    pdf.newStream("q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im0 Do Q"));
    // False appends the page at the end, keeping the order of the arguments.
    QPDFPageDocumentHelper(pdf).addPage(page, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: qpdf-pdf-from-jpegs -o OUT.pdf FILE.jpg...\n");
        return 2;
    }
    try {
        QPDF pdf;
        pdf.emptyPDF();
        for (int i = 3; i < argc; ++i)
            addPage(pdf, argv[i]);
        QPDFWriter writer(pdf, argv[2]);
        // The JPEG data is read during this call, so the input files must still be there; a failed
        // open in copyFile ends in the handler below.
        writer.write();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qpdf-pdf-from-jpegs: %s\n", error.what());
        return 1;
    }
    return 0;
}
