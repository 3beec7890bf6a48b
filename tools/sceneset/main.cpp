// tessaro-scene-set [--per-kind N | --validation] FOLDER: writes the
// evaluation set of filing by content into FOLDER, with truth.tsv naming
// each file's kind and the category it belongs in, for a person (or the
// program test) to classify in the running program; with --per-kind only the
// first N of each kind; with --validation the face-free validation set that
// the face detector's operating point is chosen on instead.

#include "SceneSet.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int perKind = 0;
    if (argc == 4 && std::string(argv[1]) == "--per-kind")
        perKind = std::atoi(argv[2]);
    const bool validation = argc == 3 && std::string(argv[1]) == "--validation";
    if (argc != 2 && perKind <= 0 && !validation) {
        std::fprintf(stderr, "usage: tessaro-scene-set [--per-kind N | --validation] FOLDER\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[argc - 1]);
    QStringList missing;
    const std::vector<SceneSet::Sample> set
        = validation ? SceneSet::validationPhotos(&missing) : SceneSet::build(&missing, perKind);
    for (const QString& file : std::as_const(missing))
        std::fprintf(stderr, "tessaro-scene-set: cannot read %s (./setup.sh deps)\n", qPrintable(file));
    QFile truth(folder + QStringLiteral("/truth.tsv"));
    bool ok = missing.isEmpty();
    for (const SceneSet::Sample& sample : set) {
        const QString path = SceneSet::write(sample, folder);
        if (path.isEmpty()) {
            std::fprintf(stderr, "tessaro-scene-set: cannot write %s\n", qPrintable(sample.name));
            ok = false;
            continue;
        }
        if (!truth.isOpen() && !truth.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        truth.write(QStringLiteral("%1\t%2\t%3\n")
                        .arg(path.section(QLatin1Char('/'), -1), QString::fromLatin1(SceneSet::kindName(sample.kind)))
                        .arg(SceneSet::expectedCode(sample.kind))
                        .toUtf8());
    }
    std::printf("wrote %zu pictures into %s\n", set.size(), qPrintable(folder));
    return ok ? 0 : 1;
}
