// One PDF page per picture file with our PDF builder, from the command line:
// the PDF assembly bench's counterpart of img2pdf, so each side is timed as
// a whole process doing the same job. JPEG pages are embedded as they are.
//
//   tessaro-pdf-from-jpegs -o OUT.pdf FILE...

#include "PdfBuilder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments();
    if (words.size() < 4 || words[1] != QLatin1String("-o")) {
        std::fprintf(stderr, "usage: tessaro-pdf-from-jpegs -o OUT.pdf FILE...\n");
        return 2;
    }
    PdfBuilder builder({});
    for (const QString& file : words.mid(3)) {
        if (builder.addFile(file) != kNoErr) {
            std::fprintf(stderr, "tessaro-pdf-from-jpegs: %s refused\n", qPrintable(file));
            return 1;
        }
    }
    if (builder.write(words[2], OutputFile::Commit::Replace) != kNoErr) {
        std::fprintf(stderr, "tessaro-pdf-from-jpegs: %s not written\n", qPrintable(words[2]));
        return 1;
    }
    return 0;
}
