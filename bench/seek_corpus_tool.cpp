// tessaro-seek-corpus: writes the file search benchmark's corpus.
//
//   tessaro-seek-corpus PHOTO.png OUT
//   tessaro-seek-corpus --pdf-kinds OUT   one PDF of each kind showing the needle
//
// OUT/names   100,000 empty files in 700 folders: mixed-case extensions, names
//             beginning with a full stop, one folder symlink, modification
//             times seeded between 2015 and 2025 (even seconds)
// OUT/pdfs    1,000 one-page PDFs of every form in which a PDF shows text
//             (TextPdfKinds: our own and tesseract's searchable PDFs, the
//             narrow form, literal strings, Flate, kerned TJ, forms, object
//             streams, encryption, Type0 fonts, pictures only, damaged files),
//             the kinds in turn, each a sentence of seeded words: every tenth
//             holds the needle, the rest a one-letter near miss. OUT/pdfs/
//             kinds.tsv gives each file's kind and whether it holds the needle.
// OUT/photos  2,000 JPEGs of PHOTO with Exif written by libexiv2; the needle
//             in 1 % of the description, maker, model and user-comment tags
//
// Everything is seeded: the same corpus every time.

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "TextPdfKinds.h"

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const char* const kWords[] = { "letter", "harbour", "invoice", "meadow", "receipt", "garden", "station", "winter",
    "copper", "lantern", "orchard", "quarry", "bridge", "ledger", "parcel", "window" };

// One PDF per file, the kinds in turn; a seeded sentence each.
bool writePdfs(const QString& pdfs, std::mt19937& random)
{
    const auto& kinds = TextPdfKinds::rows();
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    QFile manifest(pdfs + QStringLiteral("/kinds.tsv"));
    QDir().mkpath(pdfs);
    if (!manifest.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < 1000; ++i) {
        const TextPdfKinds::Row& kind = kinds[std::size_t(i) % kinds.size()];
        const bool needle = i % 10 == 3;
        QByteArray text = QByteArray(kWords[word(random)]) + ' ' + kWords[word(random)];
        text += ' ' + QByteArray(needle ? kNeedle : kNearMiss) + ' ' + kWords[word(random)] + ' ' + kWords[word(random)];
        const QString name = QStringLiteral("p%1/doc%2.pdf").arg(i / 100).arg(i, 4, 10, QLatin1Char('0'));
        QString why;
        if (!TextPdfKinds::write(kind.kind, pdfs + QLatin1Char('/') + name, text, &why)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(why));
            return false;
        }
        manifest.write(name.toUtf8() + '\t' + kind.name + '\t' + (needle ? "needle" : "near-miss") + '\n');
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures of text are drawn for the OCR kinds. (OCR of the small pages
    // wants OMP_THREAD_LIMIT=1 from the caller: the OpenMP runtime reads it
    // when it loads, before this runs.)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--pdf-kinds") == 0) {
        const QString out = QString::fromLocal8Bit(argv[2]);
        for (const TextPdfKinds::Row& kind : TextPdfKinds::rows()) {
            QString why;
            if (!TextPdfKinds::write(kind.kind, out + QLatin1Char('/') + QLatin1String(kind.name) + QStringLiteral(".pdf"),
                    QByteArray("a ") + kNeedle + " here", &why)) {
                std::fprintf(stderr, "%s: %s\n", kind.name, qPrintable(why));
                return 1;
            }
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaro-seek-corpus PHOTO.png OUT\n       tessaro-seek-corpus --pdf-kinds OUT\n");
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
    if (!writePdfs(out + QStringLiteral("/pdfs"), random))
        return 1;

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
