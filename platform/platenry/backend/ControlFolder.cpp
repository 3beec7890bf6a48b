/*
 * Makes the control folder of a device and looks up entries in it. The constructor settles the
 * path, and the other methods go to the file system on each call, so an entry added or removed
 * counts at once. Without an absolute runtime path the folder stays empty, and they report no
 * fault and no press.
 */
#include "ControlFolder_p.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

ControlFolder::ControlFolder(const std::string& deviceName)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return;
    // Made when the device opens, so a person finds where to press its
    // buttons; private like every folder of ours in the runtime folder.
    std::string path = runtime;
    for (const std::string& part : {std::string("Tessaro"), std::string("vdev"), deviceName}) {
        // mkdir makes one level at a time, so parents come first; a level that exists is left as
        // it is.
        path += "/" + part;
        ::mkdir(path.c_str(), 0700);
    }
    folder = path;
}

bool ControlFolder::has(const char* entry) const
{
    if (folder.empty())
        return false;
    struct stat info {};
    // lstat does not follow links, so even a dangling symbolic link counts as an entry.
    return ::lstat((folder + "/" + entry).c_str(), &info) == 0;
}

int ControlFolder::jamSheet() const
{
    if (!has("jam"))
        return 0;
    // Stays 1 when the file is empty, cannot be opened or holds a number outside 1..1000000.
    int sheet = 1;
    if (std::FILE* file = std::fopen((folder + "/jam").c_str(), "r")) {
        char text[32] = {};
        if (std::fgets(text, sizeof text, file)) {
            const long value = std::strtol(text, nullptr, 10);
            if (value >= 1 && value <= 1000000)
                sheet = static_cast<int>(value);
        }
        std::fclose(file);
    }
    return sheet;
}

bool ControlFolder::takePress(const std::string& button) const
{
    if (folder.empty())
        return false;
    // Removing the entry is also the test for it, so two calls cannot both take one press.
    return ::unlink((folder + "/press-" + button).c_str()) == 0;
}
