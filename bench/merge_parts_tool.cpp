// Two part scans merged side by side with the merge window's call, from the
// command line: the merge bench's counterpart of `vips merge`. Like the
// window, it writes the merged picture over part 1's file.
//
//   tessaro-merge-parts PART1 PART2

#include "COutfoldry.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments();
    if (words.size() != 3) {
        std::fprintf(stderr, "usage: tessaro-merge-parts PART1 PART2\n");
        return 2;
    }
    QUrl part1 = QUrl::fromLocalFile(words[1]);
    QUrl part2 = QUrl::fromLocalFile(words[2]);
    // Part 2 right beside part 1, nothing trimmed.
    const double offset[2] = {0, 0};
    const double trim[4] = {0, 0, 1, 1};
    const StatusCode status = COutfoldry::DoMergeFileNA(part1, part2, 0, 0, 0, offset, trim, ExportOptions());
    if (status != kNoErr) {
        std::fprintf(stderr, "tessaro-merge-parts: merge failed (%d)\n", static_cast<int>(status));
        return 1;
    }
    return 0;
}
