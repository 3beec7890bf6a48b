/*
 * Gives the colour of a virtual page at a point in millimetres, either from a decoded PNG or JPEG
 * or from formulas. The decoders turn a file into packed RGB pixels, and decodePicture() picks one
 * by the file's name. image() stretches the pixels over the sheet the caller names, while
 * imageAtOwnSize() first works out the sheet from the recorded resolution. generated() needs no
 * file: label, text bars and photo follow from the position alone, so neighbouring samples agree
 * without shared state. stack() only lists files and decodes none.
 */
#include "PageSource_p.h"

#include "JpegErrorJump_p.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <png.h>

namespace {

// 67,108,864 pixels, which at three bytes each limits the pixel buffer to 192 MiB.
constexpr std::size_t kMaxImagePixels = 64u * 1024u * 1024u;

// 5 x 7 glyphs, one row per byte, the leftmost pixel in bit 4.
struct Glyph {
    char letter;
    std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

// Null for a character without a glyph, such as the space or D. inLabel() then draws nothing
// there, but the character keeps its place in the label.
const Glyph* glyphFor(char c)
{
    for (const Glyph& g : kGlyphs) {
        if (g.letter == c)
            return &g;
    }
    return nullptr;
}

// A small deterministic hash, for word lengths that look irregular.
std::uint32_t mix(std::uint32_t value)
{
    // Unsigned arithmetic, so the products wrap as intended. Each step can be undone, so different
    // inputs give different results; 0 stays 0.
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

void setRgb(std::uint8_t* rgb, int r, int g, int b)
{
    // Clamped before the cast, which would otherwise wrap: 260 would become 4.
    rgb[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    rgb[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    rgb[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

// Takes the nearest stored pixel without blending. Width and height scale separately, so a picture
// of other proportions than its sheet is stretched.
class ImagePage : public PageSource {
public:
    ImagePage(std::vector<std::uint8_t> pixels, int width, int height, double widthMM, double heightMM)
        : pixels(std::move(pixels)), width(width), height(height), widthMM(widthMM), heightMM(heightMM)
    {
    }
    void sample(double xMM, double yMM, std::uint8_t* rgb) const override
    {
        // With 2480 pixels over 210 mm, 105 mm gives pixel 1240. The far edge, 210 mm, gives 2480,
        // one past the end, which the clamp brings back to 2479.
        const int x = std::clamp(static_cast<int>(xMM / widthMM * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>(yMM / heightMM * height), 0, height - 1);
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
    }

private:
    // width * height * 3 bytes, rows from the top without padding; sample() relies on this size
    // for its index.
    std::vector<std::uint8_t> pixels;
    int width;
    int height;
    double widthMM;
    double heightMM;
};

// Nothing is drawn in advance: sample() asks which element covers the point, in the order label,
// photo, text, paper, and the first match wins. The constructor fixes the label's geometry, on
// which the start of the text depends too.
class GeneratedPage : public PageSource {
public:
    GeneratedPage(GeneratedKind kind, double widthMM, double heightMM, std::string label)
        : kind(kind), widthMM(widthMM), heightMM(heightMM), label(std::move(label))
    {
        // Read through this->, because the parameter of the same name has been moved from. A
        // letter takes six cells, five of glyph and one of gap, and one empty cell leads: "PAGE 3
        // FRONT" needs 12 * 6 + 1 = 73.
        const double columns = static_cast<double>(this->label.size()) * 6.0 + 1.0;
        // The label fills at most 85% of the width: 73 columns on 210 mm give cells of about 2.45
        // mm. Short labels stop at 3.5 mm, or on film at a twelfth of the height, so that the
        // seven rows fit the frame.
        cell = std::min(widthMM * 0.85 / columns, kind == GeneratedKind::Film ? heightMM / 12.0 : 3.5);
        labelLeft = (widthMM - columns * cell) / 2.0;
        labelTop = kind == GeneratedKind::Film ? heightMM * 0.1 : 12.0;
    }

    void sample(double xMM, double yMM, std::uint8_t* rgb) const override
    {
        if (inLabel(xMM, yMM)) {
            setRgb(rgb, 20, 20, 20);
            return;
        }
        if (kind == GeneratedKind::Film) {
            photo(xMM / widthMM, yMM / heightMM, rgb);
            return;
        }
        // A photo block in the lower left quarter.
        const double photoLeft = widthMM * 0.12, photoTop = heightMM * 0.62;
        // On A4 the block spans 25.2 to 115.5 mm across and 184.1 to 261.4 mm down. Text ends at
        // 0.58 of the height, 172.3 mm, so the two do not meet.
        const double photoRight = widthMM * 0.55, photoBottom = heightMM * 0.88;
        if (xMM >= photoLeft && xMM < photoRight && yMM >= photoTop && yMM < photoBottom) {
            photo((xMM - photoLeft) / (photoRight - photoLeft), (yMM - photoTop) / (photoBottom - photoTop), rgb);
            return;
        }
        if (inTextLine(xMM, yMM)) {
            setRgb(rgb, 35, 35, 40);
            return;
        }
        setRgb(rgb, 250, 250, 247);
    }

private:
    bool inLabel(double xMM, double yMM) const
    {
        // The 1 taken off is the empty leading cell, so the first letter starts at column 0.
        const int column = static_cast<int>(std::floor((xMM - labelLeft) / cell)) - 1;
        const int row = static_cast<int>(std::floor((yMM - labelTop) / cell));
        // Must come before the lookups below: it leaves row in 0..6 and column at 0 or more, as
        // rows[row] and the unsigned index need.
        if (xMM < labelLeft || yMM < labelTop || row >= 7 || column < 0)
            return false;
        // Column 13, for example, is letter 2 (the third) and x 1, its second pixel column. An x
        // of 5 is the gap between letters.
        const std::size_t index = static_cast<std::size_t>(column / 6);
        const int x = column % 6;
        if (index >= label.size() || x >= 5)
            return false;
        const Glyph* glyph = glyphFor(label[index]);
        // The shift brings the wanted pixel down to bit 0: by 4 for the leftmost, by 0 for the
        // rightmost.
        return glyph && ((glyph->rows[row] >> (4 - x)) & 1);
    }

    bool inTextLine(double xMM, double yMM) const
    {
        const double margin = widthMM * 0.1;
        // Starts 12 mm below the seven rows of the label, so a larger label pushes the text down.
        const double top = labelTop + 7 * cell + 12.0;
        const double bottom = heightMM * 0.58;
        if (xMM < margin || xMM > widthMM - margin || yMM < top || yMM > bottom)
            return false;
        constexpr double kLinePitch = 7.0;
        constexpr double kLineHeight = 2.6;
        const int line = static_cast<int>((yMM - top) / kLinePitch);
        if (std::fmod(yMM - top, kLinePitch) > kLineHeight)
            return false;
        // Words of 4..16 mm with 2.5 mm gaps; the last line of a paragraph is short.
        double x = margin;
        // The words are laid out again from the margin for each point, as nothing is stored. The
        // lengths depend only on line and word number, so the bars line up from one row of pixels
        // to the next. The hash modulo 13 adds 0..12 mm to the least length of 4.
        for (std::uint32_t word = 0; x < widthMM - margin; ++word) {
            const double length = 4.0 + (mix(static_cast<std::uint32_t>(line) * 131u + word) % 13u);
            if (xMM >= x && xMM < x + length)
                return line % 6 != 5 || xMM < widthMM * 0.5;
            x += length + 2.5;
        }
        return false;
    }

    static void photo(double u, double v, std::uint8_t* rgb)
    {
        // Sky over a hill with a sun: smooth colours that compress like a photograph.
        const double hill = 0.62 + 0.08 * std::sin(u * 6.0);
        if (v > hill) {
            setRgb(rgb, static_cast<int>(60 + 40 * u), static_cast<int>(120 + 60 * (1 - v)), 50);
            return;
        }
        const double dx = u - 0.72, dy = v - 0.25;
        // The radius is about 0.11 in units of the block's sides, so the sun is an ellipse unless
        // the block is square.
        if (dx * dx + dy * dy < 0.012) {
            setRgb(rgb, 250, 210, 80);
            return;
        }
        setRgb(rgb, static_cast<int>(90 + 80 * v), static_cast<int>(150 + 60 * v), 235);
    }

    GeneratedKind kind;
    double widthMM;
    double heightMM;
    std::string label;
    // Side of one label pixel in millimetres. The constructor replaces this and the two defaults
    // below.
    double cell = 3.0;
    double labelLeft = 0;
    double labelTop = 0;
};

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string s = suffix;
    // Needed before std::equal, which reads as many characters of text as the suffix has. The
    // comparison ignores case, so .PNG matches too.
    if (text.size() < s.size())
        return false;
    return std::equal(s.rbegin(), s.rend(), text.rbegin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

bool decodePng(const std::string& path, std::vector<std::uint8_t>* pixels, int* width, int* height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The header is known here but no pixel buffer exists yet, so an oversized picture is refused
    // before memory is taken for it.
    if (static_cast<std::size_t>(image.width) * image.height > kMaxImagePixels || image.width == 0 || image.height == 0) {
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes from the format. libpng converts grey and
    // palette pictures to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    pixels->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

// Only plain data lives in this frame, so leaving it by longjmp is sound;
// the pixel buffer is the caller's.
bool decodeJpegFile(std::FILE* file, std::vector<std::uint8_t>* pixels, int* width, int* height, double* dpiX,
                    double* dpiY)
{
    jpeg_decompress_struct info {};
    JpegErrorJump error {};
    info.err = jpegErrorJump(error);
    // Armed before the decompressor is created, so that errors from there on land here. The caller
    // must ignore the pixels and sizes after a false, as they may be partly filled.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // JFIF density unit 1 is dots per inch, 2 dots per centimetre; 0 gives
    // only the pixels' aspect.
    if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2) && info.X_density > 0
        && info.Y_density > 0) {
        // 118 dots per centimetre, for example, become 299.72 per inch.
        const double perInch = info.density_unit == 1 ? 1.0 : 2.54;
        *dpiX = info.X_density * perInch;
        *dpiY = info.Y_density * perInch;
    }
    // Belongs between reading the header, which fills in defaults, and starting the decompression,
    // which fixes the output format and size tested next.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (static_cast<std::size_t>(info.output_width) * info.output_height > kMaxImagePixels || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    pixels->resize(static_cast<std::size_t>(*width) * *height * 3);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both picks the place of the next row
        // and ends the loop.
        JSAMPROW row = pixels->data() + static_cast<std::size_t>(info.output_scanline) * *width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeJpeg(const std::string& path, std::vector<std::uint8_t>* pixels, int* width, int* height, double* dpiX,
                double* dpiY)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // An error jump ends inside decodeJpegFile(), so control comes back here on failure too and
    // the file is closed.
    const bool ok = decodeJpegFile(file, pixels, width, height, dpiX, dpiY);
    std::fclose(file);
    return ok;
}

// The pHYs chunk, which the simplified reading interface does not give. It
// comes before the pixel data, so only the chunks ahead of them are read.
// Only plain data lives in this frame (see decodeJpegFile).
void pngFileResolution(std::FILE* file, double* dpiX, double* dpiY)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If creation failed, info is null and the block is skipped; a libpng error returns to this
    // test. Either way the results keep their earlier values and the structs are released below.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        // Without the metre unit the chunk gives only the pixels' aspect. 11811 pixels per metre
        // times 0.0254 is about 300 dpi.
        if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x > 0 && y > 0) {
            *dpiX = x * 0.0254;
            *dpiY = y * 0.0254;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

void pngResolution(const std::string& path, double* dpiX, double* dpiY)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    pngFileResolution(file, dpiX, dpiY);
    std::fclose(file);
}

struct DecodedPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    double dpiX = 0;   // 0: the file records no resolution
    double dpiY = 0;
};

bool decodePicture(const std::string& path, DecodedPicture* picture)
{
    bool ok = false;
    // The name decides, not the content: whatever does not end in .png goes to the JPEG decoder.
    if (endsWith(path, ".png")) {
        ok = decodePng(path, &picture->pixels, &picture->width, &picture->height);
        if (ok)
            pngResolution(path, &picture->dpiX, &picture->dpiY);
    } else {
        ok = decodeJpeg(path, &picture->pixels, &picture->width, &picture->height, &picture->dpiX, &picture->dpiY);
    }
    if (!ok)
        std::fprintf(stderr, "[tessaro] cannot read page image %s\n", path.c_str());
    return ok;
}

} // namespace

namespace PageSources {

std::unique_ptr<PageSource> image(const std::string& path, double widthMM, double heightMM)
{
    DecodedPicture picture;
    if (!decodePicture(path, &picture))
        return nullptr;
    // A recorded resolution is ignored here; the caller's sheet size decides.
    return std::make_unique<ImagePage>(std::move(picture.pixels), picture.width, picture.height, widthMM, heightMM);
}

SizedPage imageAtOwnSize(const std::string& path, double widthMM, double heightMM)
{
    SizedPage sized;
    DecodedPicture picture;
    // The page is still null and both sizes are 0, which is how the caller learns of the failure.
    if (!decodePicture(path, &picture))
        return sized;
    sized.widthMM = widthMM;
    sized.heightMM = heightMM;
    // Both axes are needed, or the caller's size stays. 2480 pixels at 300 dpi give 2480 / 300 *
    // 25.4, about 210 mm.
    if (picture.dpiX > 0 && picture.dpiY > 0) {
        sized.widthMM = picture.width / picture.dpiX * 25.4;
        sized.heightMM = picture.height / picture.dpiY * 25.4;
    }
    sized.page = std::make_unique<ImagePage>(std::move(picture.pixels), picture.width, picture.height, sized.widthMM,
                                             sized.heightMM);
    return sized;
}

std::unique_ptr<PageSource> generated(GeneratedKind kind, double widthMM, double heightMM, const std::string& label)
{
    return std::make_unique<GeneratedPage>(kind, widthMM, heightMM, label);
}

std::vector<std::string> stack(const std::string& folder)
{
    std::vector<std::string> files;
    if (folder.empty())
        return files;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; the list is then
    // empty.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        const bool picture = endsWith(path, ".png") || endsWith(path, ".jpg") || endsWith(path, ".jpeg");
        // This call writes error too, but increment() sets it anew before the loop tests it, so
        // one odd entry does not end the listing.
        if (picture && it->is_regular_file(error))
            files.push_back(path);
    }
    // Plain character order: page10.png comes before page2.png, so numbers in names need leading
    // zeros.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace PageSources
