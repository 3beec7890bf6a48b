// tessaro-seek-corpus: writes the file search benchmark's corpus.
//
//   tessaro-seek-corpus PHOTO.png OUT
//
// OUT/names   100,000 empty files in 700 folders: mixed-case extensions, names
//             beginning with a full stop, one folder symlink, modification
//             times seeded between 2015 and 2025 (even seconds)
// OUT/pdfs    1,000 one-page PDFs of the narrow form the search reads (classic
//             cross-reference table, one key a line, uncompressed BT <hex> Tj
//             ET in Helvetica): 28 hold the needle, the rest a one-letter
//             near miss
// OUT/photos  2,000 JPEGs of PHOTO with Exif written by libexiv2; the needle
//             in 1 % of the description, maker, model and user-comment tags
//
// Everything is seeded: the same corpus every time.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kNeedle[] = "zebrafinch";
constexpr char kNearMiss[] = "zebrafinck";

bool touch(const QString& path, std::int64_t mtime)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const struct timespec times[2] = { { mtime, 0 }, { mtime, 0 } };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QByteArray hex(const QByteArray& text)
{
    return "<" + text.toHex().toUpper() + ">";
}

QByteArray narrowPdf(const QByteArray& text)
{
    const QByteArray content = "BT\n/F1 24 Tf\n72 700 Td\n" + hex(text) + " Tj\nET\n";
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "endobj\n";
    };
    object("<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n");
    object("<<\n/Type /Pages\n/Kids [ 3 0 R ]\n/Count 1\n>>\n");
    object("<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [ 0 0 612 792 ]\n/Contents 4 0 R\n/Resources <<\n/Font <<\n/F1 5 0 R\n>>\n>>\n>>\n");
    object("<<\n/Length " + QByteArray::number(content.size()) + "\n>>\nstream\n" + content + "endstream\n");
    object("<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaro-seek-corpus PHOTO.png OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    std::mt19937 random(2026);

    // Names and dates.
    const QString names = out + QStringLiteral("/names");
    const char* extensions[] = { "jpg", "JPG", "Jpg", "tif", "TIF", "pdf", "PDF", "pct", "jpeg", "JPEG", "tiff", "png", "txt" };
    const std::int64_t first = 1420070400, last = 1767225599;   // 2015-01-01 .. 2025-12-31
    std::uniform_int_distribution<std::int64_t> when(first / 2, last / 2);
    std::uniform_int_distribution<int> kind(0, int(std::size(extensions)) - 1);
    int made = 0;
    for (int folder = 0; folder < 700; ++folder) {
        const QString dir = names + QStringLiteral("/y%1/f%2").arg(folder % 10).arg(folder, 3, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        const int count = folder < 600 ? 143 : 142;
        for (int i = 0; i < count && made < 100000; ++i, ++made) {
            const bool dot = made % 97 == 0;
            const QString name = QStringLiteral("%1IMG_%2.%3").arg(dot ? QStringLiteral(".") : QString())
                                     .arg(made, 6, 10, QLatin1Char('0')).arg(QLatin1String(extensions[kind(random)]));
            if (!touch(dir + QLatin1Char('/') + name, when(random) * 2))
                return 1;
        }
    }
    if (!QFile::link(names + QStringLiteral("/y0"), names + QStringLiteral("/y1/link-to-y0")))
        return 1;

    // PDFs.
    const QString pdfs = out + QStringLiteral("/pdfs");
    for (int i = 0; i < 1000; ++i) {
        const QString dir = pdfs + QStringLiteral("/p%1").arg(i / 100);
        QDir().mkpath(dir);
        const bool needle = i % 36 == 0 && i / 36 < 28;
        const QByteArray text = QByteArray("Page of a scanned letter about the ") + (needle ? kNeedle : kNearMiss) + " at the feeder";
        if (!writeFile(dir + QStringLiteral("/doc%1.pdf").arg(i, 4, 10, QLatin1Char('0')), narrowPdf(text)))
            return 1;
    }

    // Photographs with Exif.
    const QString photos = out + QStringLiteral("/photos");
    QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull())
        return 1;
    photo = photo.scaledToWidth(320, Qt::SmoothTransformation);
    const char* keys[] = { "Exif.Image.ImageDescription", "Exif.Image.Make", "Exif.Image.Model", "Exif.Photo.UserComment" };
    for (int i = 0; i < 2000; ++i) {
        const QString dir = photos + QStringLiteral("/d%1").arg(i / 200);
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!photo.save(path, "JPG", 85))
            return 1;
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData& exif = image->exifData();
            exif["Exif.Image.ImageDescription"] = std::string("Harbour at dusk");
            exif["Exif.Image.Make"] = std::string("Lens Maker");
            exif["Exif.Image.Model"] = std::string("Model 9");
            exif["Exif.Photo.UserComment"] = std::string("charset=Ascii A walk by the water");
            Exiv2::DataValue version(Exiv2::undefined);
            version.read("48 50 51 48");
            exif.add(Exiv2::ExifKey("Exif.Photo.ExifVersion"), &version);
            exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:06:01 12:00:00");
            // 1 % of the tags hold the needle: every 25th picture, one tag.
            if (i % 25 == 0) {
                const int tag = (i / 25) % 4;
                const std::string value = std::string("note ") + kNeedle + " here";
                exif[keys[tag]] = tag == 3 ? "charset=Ascii " + value : value;
            }
            image->writeMetadata();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
            return 1;
        }
    }
    std::printf("corpus written to %s\n", qPrintable(out));
    return 0;
}
