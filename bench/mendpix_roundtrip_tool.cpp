// The image-fix bridge's picture round trip from the command line, for its
// benchmark: every file of the run handed out whole through slot 3
// (GetImage), saved back at once through slot 4 (SaveImage: a JPEG beside
// the source, Exif kept, synced) and released through slot 5, as the
// window does for a picture it saves unchanged. The files are the checked
// pictures of a current list; a scripted start function stands in for the
// window, on the main thread.
//
//   tessaro-mendpix-roundtrip FILE...

#include "MendpixAPI.h"
#include "MendpixControler.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

int failures = 0;

std::int32_t roundTrip(void*, const std::int32_t*, const MXAPI_FUNCLIST* f, std::int32_t)
{
    std::int32_t count = 0;
    f->GetImageCount(&count);
    for (std::int32_t index = 1; index <= count; ++index) {
        char* name = nullptr;
        char* path = nullptr;
        MXAPI_IMAGEINFO info {};
        MXAPI_BMPINFOHEADER* header = nullptr;
        void* pixels = nullptr;
        if (f->GetImageFileName(std::uint32_t(index), &name, &path) != kMXResultOK
            || f->GetImage(std::uint32_t(index), &info, &header, &pixels) != kMXResultOK) {
            ++failures;
            continue;
        }
        const QFileInfo source(QFile::decodeName(path));
        const QByteArray base = QFile::encodeName(source.completeBaseName());
        const QByteArray folder = QFile::encodeName(source.absolutePath());
        if (f->SaveImage(index, base.constData(), folder.constData(), kMXFileTypeJPEG, &info, header, pixels)
            != kMXResultOK)
            ++failures;
        f->ReleaseImage(std::uint32_t(index));
        f->ReleaseImageFileName(std::uint32_t(index), name, path);
    }
    return f->ImageProcess_End();
}

} // namespace

int main(int argc, char** argv)
{
    // The bridge keeps its window place and counts in the preferences: a
    // home of the run's own keeps the user's untouched.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/mendpix-roundtrip-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: tessaro-mendpix-roundtrip FILE...\n");
        return 2;
    }
    SelectedImageList selected;
    SelectedImageList::setCurrent(&selected);
    std::int32_t status = 0;
    Rosterkeep list(std::int32_t(files.size()), &status, nullptr);
    if (status != 0)
        return 1;
    auto records = list.getPicDataH()->lock();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = QFileInfo(files[i]).absoluteFilePath();
        records[std::size_t(i)].path = path;
        records[std::size_t(i)].url = QUrl::fromLocalFile(path);
        records[std::size_t(i)].checked = true;
    }
    list.getPicDataH()->unlock();
    Rosterkeep::setCurrentRosterkeep(&list);
    MendpixControler::setStartUpForTest(roundTrip);
    const bool ran = MendpixControler::sharedMendpixControler().mendpixAction(true);
    MendpixControler::setStartUpForTest(nullptr);
    Rosterkeep::setCurrentRosterkeep(nullptr);
    SelectedImageList::setCurrent(nullptr);
    return ran && failures == 0 ? 0 : 1;
}
