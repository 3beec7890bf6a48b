#include "ModelFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kvdtrain {

namespace {

constexpr char kModelMagic[8] = {'K', 'V', 'D', 'M', 'O', 'D', 'L', '1'};
constexpr char kChannelMagic[8] = {'K', 'V', 'D', 'C', 'H', 'A', 'N', '2'};

template <typename T>
void put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
bool get(const std::string& in, std::size_t& at, T& value)
{
    if (at + sizeof(T) > in.size())
        return false;
    std::memcpy(&value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

void putChannel(std::string& out, const TrainedChannel& c)
{
    put(out, c.code);
    put(out, c.angle);
    put(out, c.group);
    put(out, std::int32_t(c.lbp.size()));
    put(out, std::int32_t(c.rect.size()));
    for (std::int16_t t : c.alarm)
        put(out, t);
    for (const FD_LbpFeature& f : c.lbp)
        put(out, f);
    for (const FD_RectFeature& f : c.rect)
        put(out, f);
}

bool getChannel(const std::string& in, std::size_t& at, TrainedChannel& c)
{
    std::int32_t lbpCount = 0;
    std::int32_t rectCount = 0;
    if (!get(in, at, c.code) || !get(in, at, c.angle) || !get(in, at, c.group) || !get(in, at, lbpCount)
        || !get(in, at, rectCount) || lbpCount < 0 || rectCount < 0 || lbpCount > 10000 || rectCount > 10000)
        return false;
    for (std::int16_t& t : c.alarm)
        if (!get(in, at, t))
            return false;
    c.lbp.resize(std::size_t(lbpCount));
    c.rect.resize(std::size_t(rectCount));
    for (FD_LbpFeature& f : c.lbp)
        if (!get(in, at, f))
            return false;
    for (FD_RectFeature& f : c.rect)
        if (!get(in, at, f))
            return false;
    return true;
}

void putSums(std::string& out, const std::vector<std::int32_t>& sums)
{
    put(out, std::int32_t(sums.size()));
    for (std::int32_t v : sums)
        put(out, v);
}

bool getSums(const std::string& in, std::size_t& at, std::vector<std::int32_t>& sums)
{
    std::int32_t count = 0;
    if (!get(in, at, count) || count < 0 || std::size_t(count) > (in.size() - at) / 4)
        return false;
    sums.resize(std::size_t(count));
    for (std::int32_t& v : sums)
        if (!get(in, at, v))
            return false;
    return true;
}

bool readFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    data = buffer.str();
    return true;
}

// Written under a temporary name and renamed, so an interrupted run never
// leaves half a file where a resumed run would trust it.
bool writeFile(const std::string& path, const std::string& data)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(data.data(), std::streamsize(data.size())))
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

const std::array<ChannelLayout, 15>& stockLayout()
{
    static const std::array<ChannelLayout, 15> layout = {{
        {1, -36, 0, 45, 357}, {1, -18, 0, 45, 357}, {1, 0, 0, 45, 357}, {1, 18, 0, 45, 357}, {1, 36, 0, 45, 357},
        {2, -36, 1, 45, 378}, {2, -18, 1, 45, 378}, {2, 0, 1, 45, 362}, {2, 18, 1, 45, 404}, {2, 36, 1, 45, 356},
        {8, -36, 2, 75, 537}, {8, -18, 2, 75, 527}, {8, 0, 2, 75, 492}, {8, 18, 2, 75, 500}, {8, 36, 2, 75, 498},
    }};
    return layout;
}

bool writeChannel(const std::string& path, const TrainedChannel& channel, std::uint64_t seed)
{
    std::string out(kChannelMagic, 8);
    put(out, seed);
    putChannel(out, channel);
    putSums(out, channel.positiveSums);
    putSums(out, channel.negativeSums);
    return writeFile(path, out);
}

bool readChannel(const std::string& path, TrainedChannel& channel, std::uint64_t seed)
{
    std::string in;
    std::size_t at = 8;
    std::uint64_t stored = 0;
    return readFile(path, in) && in.size() >= 16 && std::memcmp(in.data(), kChannelMagic, 8) == 0
        && get(in, at, stored) && stored == seed && getChannel(in, at, channel) && getSums(in, at, channel.positiveSums)
        && getSums(in, at, channel.negativeSums) && at == in.size();
}

bool writeModel(const std::string& path, const Model& model)
{
    std::string out(kModelMagic, 8);
    put(out, model.seed);
    put(out, std::int32_t(model.channels.size()));
    for (const TrainedChannel& c : model.channels)
        putChannel(out, c);
    return writeFile(path, out);
}

bool readModel(const std::string& path, Model& model)
{
    std::string in;
    std::size_t at = 8;
    std::int32_t count = 0;
    if (!readFile(path, in) || in.size() < 20 || std::memcmp(in.data(), kModelMagic, 8) != 0 || !get(in, at, model.seed)
        || !get(in, at, count) || count < 0 || count > 100)
        return false;
    model.channels.resize(std::size_t(count));
    for (TrainedChannel& c : model.channels)
        if (!getChannel(in, at, c))
            return false;
    return at == in.size();
}

bool writeSource(const std::string& path, const Model& model, const std::string& modelName)
{
    std::ostringstream s;
    s << "// Generated by tools/kvdtrain from " << modelName << " (seed " << model.seed << "); do not edit.\n"
      << "// Not const: building a classifier writes the chosen final threshold into\n"
      << "// each selected channel's last rectangle feature.\n\n"
      << "#include \"fd_p.h\"\n\n";
    for (std::size_t i = 0; i < model.channels.size(); ++i) {
        const TrainedChannel& c = model.channels[i];
        s << "static FD_LbpFeature g_cn" << i << "Lbp[" << c.lbp.size() << "] = {\n";
        for (const FD_LbpFeature& f : c.lbp) {
            s << "    {" << int(f.x) << ", " << int(f.y) << ", " << int(f.radiusIndex) << ", {";
            for (int k = 0; k < 59; ++k)
                s << (k ? "," : "") << int(f.weights[k]);
            s << "}, " << f.threshold << "},\n";
        }
        s << "};\n";
        s << "extern \"C\" FD_RectFeature g_cn" << i << "Cascade1[" << c.rect.size() << "];\n";
        s << "FD_RectFeature g_cn" << i << "Cascade1[" << c.rect.size() << "] = {\n";
        for (const FD_RectFeature& f : c.rect) {
            s << "    {{" << int(f.size[0]) << "," << int(f.size[1]) << "," << int(f.size[2]) << "," << int(f.size[3])
              << "}, {";
            for (int k = 0; k < 6; ++k)
                s << (k ? "," : "") << int(f.x[k]);
            s << "}, {";
            for (int k = 0; k < 6; ++k)
                s << (k ? "," : "") << int(f.y[k]);
            s << "}, {";
            for (int k = 0; k < 16; ++k)
                s << (k ? "," : "") << int(f.weights[k]);
            s << "}, " << f.threshold << "},\n";
        }
        s << "};\n";
        s << "static std::int16_t g_cn" << i << "Alarm[11] = {";
        for (int k = 0; k < 11; ++k)
            s << (k ? ", " : "") << c.alarm[std::size_t(k)];
        s << "};\n\n";
    }
    s << "FD_Channel g_fdStockChannels[15] = {\n";
    for (std::size_t i = 0; i < model.channels.size(); ++i) {
        const TrainedChannel& c = model.channels[i];
        s << "    {0, " << c.code << ", " << c.angle << ", " << c.lbp.size() << ", g_cn" << i << "Lbp, " << c.rect.size()
          << ", g_cn" << i << "Cascade1, g_cn" << i << "Alarm, 11, 0, " << c.group << "},\n";
    }
    s << "};\n";
    return writeFile(path, s.str());
}

std::vector<std::string> validate(const Model& model)
{
    std::vector<std::string> problems;
    auto fail = [&](std::size_t channel, const std::string& what) {
        problems.push_back("channel " + std::to_string(channel) + ": " + what);
    };
    if (model.channels.size() != 15) {
        problems.push_back("the model holds " + std::to_string(model.channels.size()) + " channels, not 15");
        return problems;
    }
    for (std::size_t i = 0; i < 15; ++i) {
        const TrainedChannel& c = model.channels[i];
        const ChannelLayout& want = stockLayout()[i];
        if (c.code != want.code || c.angle != want.angle || c.group != want.group)
            fail(i, "code, angle or group differ from the stock layout");
        if (int(c.lbp.size()) != want.lbpCount || int(c.rect.size()) != want.rectCount)
            fail(i, "feature counts differ from the stock layout");
        for (const FD_LbpFeature& f : c.lbp) {
            const int side = f.radiusIndex == 0 ? 3 : 5;
            if (f.radiusIndex > 1 || f.x + side > 20 || f.y + side > 20)
                fail(i, "an LBP block leaves the window");
        }
        for (const FD_RectFeature& f : c.rect)
            for (int k = 0; k < 6; ++k)
                if (f.x[k] + f.size[k < 3 ? 0 : 2] > 20 || f.y[k] + f.size[k < 3 ? 1 : 3] > 20
                    || f.size[k < 3 ? 0 : 2] == 0 || f.size[k < 3 ? 1 : 3] == 0)
                    fail(i, "a rectangle leaves the window or is empty");
        for (int k = 1; k < 11; ++k)
            if (c.alarm[std::size_t(k)] <= c.alarm[std::size_t(k - 1)])
                fail(i, "false-alarm thresholds do not increase");
        if (!c.rect.empty() && c.rect.back().threshold != c.alarm[0])
            fail(i, "the last rectangle threshold is not the first false-alarm threshold");
    }
    return problems;
}

} // namespace kvdtrain
