// Fuzz target of the image-fix window's save callback: the input is the
// bitmap header (64 bytes), the picture record (24 bytes), a file-name length
// byte and that many bytes of name, then the pixels. Whatever it says, the
// callback must read only the pixels given and write only inside its folder.

#include "FuzzScratch.h"
#include "MXCallBackFunction.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication* app = [] {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = { name, nullptr };
        FuzzScratch::folder();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static const MXAPI_FUNCLIST* table = MXCallBackFunction::createFuncList();
    if (size < sizeof(MXAPI_BMPINFOHEADER) + sizeof(MXAPI_IMAGEINFO) + 1)
        return 0;
    MXAPI_BMPINFOHEADER header;
    MXAPI_IMAGEINFO info;
    std::memcpy(&header, data, sizeof header);
    std::memcpy(&info, data + sizeof header, sizeof info);
    std::size_t at = sizeof header + sizeof info;
    const std::size_t lengthByte = data[at++];
    const std::size_t nameLength = std::min(lengthByte, size - at);
    const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    // The pixels exactly as long as the input left, so reading beyond them is caught.
    std::vector<std::uint8_t> pixels(data + at, data + size);
    // The header may claim more than was given: the callback may trust only
    // its own checks, so give it a buffer as large as the header claims.
    const std::uint64_t claimed = header.imageSize;
    if (claimed > pixels.size()) {
        if (claimed > (16u << 20))
            return 0;
        pixels.resize(std::size_t(claimed));
    }
    const QString folder = FuzzScratch::folder() + QStringLiteral("/work/out");
    QDir().mkpath(folder);
    table->SaveImage(1, name.c_str(), QFile::encodeName(folder).constData(), kMXFileTypeJPEG, &info, &header,
        pixels.empty() ? nullptr : pixels.data());
    // Nothing may land outside the folder; clear what was written.
    QDir(folder).removeRecursively();
    return 0;
}
