// The peer of the image-fix round trip: each file decoded whole with
// libvips' jpegload and written back beside it with jpegsave at quality Q
// (metadata kept, libvips' default), then synced; one thread.
//
//   vips-roundtrip --quality Q FILE...

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--quality") != 0) {
        std::fprintf(stderr, "usage: vips-roundtrip --quality Q FILE...\n");
        return 2;
    }
    const int quality = std::atoi(argv[2]);
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_concurrency_set(1);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string source = argv[i];
        const std::string target = source.substr(0, source.rfind('.')) + "_vips.jpg";
        VipsImage* image = nullptr;
        if (vips_jpegload(source.c_str(), &image, nullptr) != 0
            || vips_jpegsave(image, target.c_str(), "Q", quality, nullptr) != 0) {
            std::fprintf(stderr, "vips-roundtrip: %s: %s\n", source.c_str(), vips_error_buffer());
            vips_error_clear();
            ++failures;
        }
        if (image)
            g_object_unref(image);
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            ++failures;
        if (fd >= 0)
            ::close(fd);
    }
    vips_shutdown();
    return failures == 0 ? 0 : 1;
}
