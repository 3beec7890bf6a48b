// tessaro-seek: one search of the file search library, as the search panel
// starts it, printing each hit on its own line. It exits as soon as the last
// worker has ended and every hit has arrived; the library's end delays
// (1.0 s after the last worker, then 0.5 s to the end callback) are printed
// apart on standard error, not waited for.
//
//   tessaro-seek [--name K] [--content K] [--pdf] [--exif] [--case] [--any]
//                [--from SECONDS] [--to SECONDS] [--no-sub] [--workers N] ROOT

#include "SearchEngine.h"
#include "Seekloom.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t printHit(const char* path, SEARCH_STATUS status)
{
    if (status == SEARCH_STATUS_HIT && path)
        std::printf("%s\n", path);
    else if (status == SEARCH_STATUS_END)
        QCoreApplication::exit(0);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    useSpotlight(0);
    std::string name, content;
    bool pdf = false, exif = false, caseSensitive = false, any = false, sub = true;
    std::int64_t from = 0, to = 0;
    bool hasFrom = false, hasTo = false;
    const char* root = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--name") name = value();
        else if (arg == "--content") content = value();
        else if (arg == "--pdf") pdf = true;
        else if (arg == "--exif") exif = true;
        else if (arg == "--case") caseSensitive = true;
        else if (arg == "--any") any = true;
        else if (arg == "--no-sub") sub = false;
        else if (arg == "--from") { from = std::atoll(value()); hasFrom = true; }
        else if (arg == "--to") { to = std::atoll(value()); hasTo = true; }
        else if (arg == "--workers") SearchEngine::setWorkerLimitForTest(std::atoi(value()));
        else root = argv[i];
    }
    if (!root) {
        std::fprintf(stderr, "usage: tessaro-seek [options] ROOT\n");
        return 2;
    }
    SEARCH_PREDICATE p {};
    p.nameKeyword = name.empty() ? nullptr : name.c_str();
    p.contentKeyword = content.empty() ? nullptr : content.c_str();
    p.searchPDF = pdf;
    p.searchExif = exif;
    p.caseSensitive = caseSensitive;
    p.matchAll = !any;
    p.includeSubFolders = sub;
    p.modifiedFrom = hasFrom ? &from : nullptr;
    p.modifiedTo = hasTo ? &to : nullptr;
    p.rootPath = root;
    p.callback = &printHit;
    SearchEngine::setWalkEndedHookForTest([] {
        std::fflush(stdout);
        std::fprintf(stderr, "walk ended; the library's end follows after 1.5 s (not waited for)\n");
        std::_Exit(0);
    });
    SS_SearchStart(&p);
    return app.exec();
}
