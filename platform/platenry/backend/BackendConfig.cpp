/*
 * Turns the text of tessaro.conf into a list of DeviceConfig values. load() walks the folders of
 * the configuration path, reads the first file it can open and hands text and folder to parse().
 * parse() splits a line into words, takes the first as the key and either starts a device or
 * changes the one started last, so settings must follow their device line. A line that fits no key
 * is reported on stderr and changes nothing. Duplicate names and the environment override are
 * handled after the last line, when the blocks are complete.
 */
#include "BackendConfig_p.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace BackendConfig {

namespace {

// 1 MiB. load() reads no more than this, so a longer file is cut there, perhaps in the middle of a
// line.
constexpr std::size_t kMaxConfigBytes = 1 << 20;

// Words of a line; double quotes group words, '#' outside quotes ends it.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    // Kept apart from current being empty, so that "" still counts as a word.
    bool inWord = false;
    for (const char c : line) {
        // Inside quotes blanks and '#' are ordinary characters, and there is no escape for a
        // quote.
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                current += c;
            continue;
        }
        if (c == '#')
            break;
        // A quote joins the word it touches instead of starting a new one: ab"c d"e gives the
        // single word abc de.
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // A carriage return counts as a blank, so files with CRLF line ends do not carry it
            // into their last word.
            if (inWord)
                out.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    // Catches the word that no blank has ended: at the end of the line, before a '#' or after an
    // unclosed quote.
    if (inWord)
        out.push_back(current);
    return out;
}

bool isName(const std::string& text)
{
    // Neither '/' nor '.' is allowed, so a device name stays a single folder name when
    // ControlFolder builds its path from it.
    return !text.empty() && text.size() <= 64
        && std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Writes *out only on success, so a caller can pass a config field directly and keep its default
// when the text is bad.
bool toInt(const std::string& text, int low, int high, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text without digits, or with something after them, leaves *end on a character. Empty text
    // would not, hence its own test. On overflow strtol returns the extreme long value, which the
    // ranges used here refuse.
    if (text.empty() || *end != '\0' || value < low || value > high)
        return false;
    *out = static_cast<int>(value);
    return true;
}

std::string resolved(const std::string& path, const std::string& folder)
{
    // An empty path must stay empty, since that means "none"; joined, it would name the folder
    // itself.
    if (path.empty() || path[0] == '/')
        return path;
    return folder + "/" + path;
}

void complain(int lineNumber, const std::string& why)
{
    std::fprintf(stderr, "[tessaro] tessaro.conf line %d: %s\n", lineNumber, why.c_str());
}

} // namespace

std::vector<DeviceConfig> parse(const std::string& text, const std::string& folder)
{
    std::vector<DeviceConfig> devices;
    std::istringstream input(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(input, line)) {
        // Counted before a line can be skipped, so messages give the number an editor shows.
        ++lineNumber;
        const std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "device") {
            if (w.size() != 2 || !isName(w[1])) {
                complain(lineNumber, "a device needs a name of a-z, 0-9 and '-'");
                continue;
            }
            DeviceConfig device;
            device.name = w[1];
            devices.push_back(device);
            continue;
        }
        if (devices.empty()) {
            complain(lineNumber, "setting before the first device");
            continue;
        }
        // Taken anew for each line, because the push_back of a later device may move the elements.
        DeviceConfig& d = devices.back();
        // A known key with a wrong word count or an unlisted value, such as platen A3, matches no
        // branch and ends in the last else.
        if (key == "model" && w.size() == 2) {
            d.model = w[1];
        } else if (key == "platen" && w.size() == 2 && (w[1] == "A4" || w[1] == "Letter")) {
            d.platen = w[1] == "A4" ? DeviceConfig::Paper::A4 : DeviceConfig::Paper::Letter;
        } else if (key == "feeder" && w.size() == 2 && (w[1] == "none" || w[1] == "simplex" || w[1] == "duplex")) {
            d.feeder = w[1] == "none" ? DeviceConfig::Feeder::None
                : w[1] == "simplex"   ? DeviceConfig::Feeder::Simplex
                                      : DeviceConfig::Feeder::Duplex;
        } else if (key == "film" && w.size() == 2 && (w[1] == "yes" || w[1] == "no")) {
            d.film = w[1] == "yes";
        } else if (key == "upright-pages" && w.size() == 2 && (w[1] == "yes" || w[1] == "no")) {
            d.uprightPages = w[1] == "yes";
        } else if (key == "resolutions" && w.size() >= 2) {
            std::vector<int> list;
            for (std::size_t i = 1; i < w.size(); ++i) {
                int dpi = 0;
                if (toInt(w[i], 75, 1200, &dpi))
                    list.push_back(dpi);
                else
                    complain(lineNumber, "resolution outside 75..1200: " + w[i]);
            }
            // unique() drops only equal neighbours, so the list is sorted first: 300 75 300
            // becomes 75 300.
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            // With no usable value the earlier list stays, so a device is never left without a
            // resolution.
            if (!list.empty())
                d.resolutions = list;
        } else if (key == "buttons") {
            // A second buttons line replaces the first, and the key alone leaves the device
            // without buttons.
            d.buttons.clear();
            for (std::size_t i = 1; i < w.size() && d.buttons.size() < 16; ++i) {
                if (isName(w[i]) && std::find(d.buttons.begin(), d.buttons.end(), w[i]) == d.buttons.end())
                    d.buttons.push_back(w[i]);
                else
                    complain(lineNumber, "bad button name: " + w[i]);
            }
        } else if (key == "platen-image" && w.size() == 2) {
            d.platenImage = resolved(w[1], folder);
        } else if (key == "feeder-stack" && w.size() == 2) {
            d.feederStack = resolved(w[1], folder);
        } else if (key == "film-stack" && w.size() == 2) {
            d.filmStack = resolved(w[1], folder);
        } else if (key == "feeder-sheets" && w.size() == 2) {
            if (!toInt(w[1], 0, 100000, &d.feederSheets))
                complain(lineNumber, "feeder-sheets outside 0..100000");
        } else if (key == "film-frames" && w.size() == 2) {
            if (!toInt(w[1], 0, 1000, &d.filmFrames))
                complain(lineNumber, "film-frames outside 0..1000");
        } else {
            complain(lineNumber, "cannot read \"" + line + "\"");
        }
    }
    // Names must be unique: the first block wins.
    std::vector<DeviceConfig> unique;
    for (const DeviceConfig& d : devices) {
        if (std::none_of(unique.begin(), unique.end(), [&](const DeviceConfig& u) { return u.name == d.name; }))
            unique.push_back(d);
    }
    // Applied after parsing, so it overrides the feeder-stack lines. The value is used as it
    // stands, without resolved(); an unset or empty variable changes nothing.
    if (const char* stack = std::getenv("TESSARO_FEEDER_STACK"); stack && *stack) {
        for (DeviceConfig& d : unique)
            d.feederStack = stack;
    }
    return unique;
}

std::vector<DeviceConfig> load()
{
    const char* path = std::getenv("SANE_CONFIG_DIR");
    std::string folders = path && *path ? path : "/etc/sane.d";
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        // An empty piece, as between the colons of /a::/b, would otherwise look for the file in
        // the root folder.
        if (folder.empty())
            continue;
        std::ifstream file(folder + "/tessaro.conf", std::ios::binary);
        if (!file)
            continue;
        std::string text;
        text.resize(kMaxConfigBytes);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer puts the stream in a failed state, so gcount() and not
        // the state tells how much arrived.
        text.resize(static_cast<std::size_t>(file.gcount()));
        // The first file that opens settles the result, even when it holds no devices; later
        // folders are not merged in.
        return parse(text, folder);
    }
    return {};
}

} // namespace BackendConfig
