// One searchable PDF page from one picture with our PDF builder (the picture
// as the page, the recognised text laid under it), from the command line:
// the searchable-page bench's counterpart of `tesseract IN OUT pdf`.
//
//   tessaro-searchable-page -o OUT.pdf PICTURE

#include "PdfBuilder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments();
    if (words.size() != 4 || words[1] != QLatin1String("-o")) {
        std::fprintf(stderr, "usage: tessaro-searchable-page -o OUT.pdf PICTURE\n");
        return 2;
    }
    PdfBuilder::Options options;
    options.searchable = true;
    options.ocrRegionCode = 0; // English
    PdfBuilder builder(options);
    if (builder.addFile(words[3]) != kNoErr) {
        std::fprintf(stderr, "tessaro-searchable-page: %s refused\n", qPrintable(words[3]));
        return 1;
    }
    if (builder.write(words[2], OutputFile::Commit::Replace) != kNoErr) {
        std::fprintf(stderr, "tessaro-searchable-page: %s not written\n", qPrintable(words[2]));
        return 1;
    }
    return 0;
}
