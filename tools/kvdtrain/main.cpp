// kvdtrain: trains the face detector's fifteen stock channels and writes the
// model file and the stock-data source that libKVD compiles. Run by hand;
// the build never trains.
//
//   kvdtrain --work DIR --seed N [--threads N] [--model FILE] [--source FILE]
//            [--images DIR] [--cascades DIR] [--quick] [--operating-keep SHARE]
//            [--operating-false-alarms N] [--operating-score S] [--product-path] [--hard-negatives]
//            [--photo-faces] [--people-photos LIST] [--negative-photos LIST] [--photo-face-share S] [--wider-jitter] [--jpeg-positives]
//            [--glasses SHARE] [--positives N] [--channel-scores S,S,...]
//            [--smoothing E] [--shrinkage S] [--negatives N] [--chunk-keep SHARE] [--margin M]
//   kvdtrain --validate FILE
//
// Resumable: each finished channel is kept in the work folder with the sums
// its operating point is placed from, and a rerun with the same seed
// continues after it (the operating point can be placed anew without
// training again). The result depends only on the seed
// and the packaged inputs, not on the thread count. A checkpoint knows its
// seed but not the other training values: a run with other ones needs a
// work folder of its own.

#include "Booster.h"
#include "ModelFile.h"
#include "Samples.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Arguments {
    std::string work;
    std::string model;
    std::string source;
    std::string images = "/usr/lib/python3/dist-packages/skimage/data";
    std::string cascades = "/usr/share/opencv4";
    std::string validate;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    int threads = 1;
    bool quick = false;
    double margin = -1;
    double operatingKeep = -1;
    int operatingFalseAlarms = -1;
    bool productPath = false;
    bool hardNegatives = false;
    bool photoFaces = false;
    std::string peoplePhotos;
    std::string negativePhotos;
    double photoFaceShare = 0;
    bool widerJitter = false;
    bool jpegPositives = false;
    double glassesShare = 0;
    int positives = 0;
    std::array<int, 15> channelScores {};
    int operatingScore = -1;
    double smoothing = -1;
    double shrinkage = -1;
    int negatives = -1;
    double chunkKeep = -1;
};

bool parse(int argc, char** argv, Arguments& a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (key == "--work")
            a.work = value();
        else if (key == "--model")
            a.model = value();
        else if (key == "--source")
            a.source = value();
        else if (key == "--images")
            a.images = value();
        else if (key == "--cascades")
            a.cascades = value();
        else if (key == "--validate")
            a.validate = value();
        else if (key == "--seed") {
            a.seed = std::strtoull(value().c_str(), nullptr, 10);
            a.seedGiven = true;
        } else if (key == "--threads")
            a.threads = std::max(1, std::atoi(value().c_str()));
        else if (key == "--quick")
            a.quick = true;
        else if (key == "--product-path")
            a.productPath = true;
        else if (key == "--hard-negatives")
            a.hardNegatives = true;
        else if (key == "--photo-faces")
            a.photoFaces = true;
        else if (key == "--people-photos")
            a.peoplePhotos = value();
        else if (key == "--negative-photos")
            a.negativePhotos = value();
        else if (key == "--photo-face-share")
            a.photoFaceShare = std::atof(value().c_str());
        else if (key == "--wider-jitter")
            a.widerJitter = true;
        else if (key == "--jpeg-positives")
            a.jpegPositives = true;
        else if (key == "--channel-scores") {
            // One score a channel, in the stock order; 0 keeps the common one.
            const std::string list = value();
            std::size_t at = 0;
            for (int& score : a.channelScores) {
                score = std::atoi(list.c_str() + at);
                at = list.find(',', at);
                if (at == std::string::npos)
                    break;
                ++at;
            }
        } else if (key == "--positives")
            a.positives = std::atoi(value().c_str());
        else if (key == "--glasses")
            a.glassesShare = std::atof(value().c_str());
        else if (key == "--operating-score")
            a.operatingScore = std::atoi(value().c_str());
        else if (key == "--smoothing")
            a.smoothing = std::atof(value().c_str());
        else if (key == "--shrinkage")
            a.shrinkage = std::atof(value().c_str());
        else if (key == "--chunk-keep")
            a.chunkKeep = std::atof(value().c_str());
        else if (key == "--negatives")
            a.negatives = std::atoi(value().c_str());
        else if (key == "--margin")
            a.margin = std::atof(value().c_str());
        else if (key == "--operating-keep")
            a.operatingKeep = std::atof(value().c_str());
        else if (key == "--operating-false-alarms")
            a.operatingFalseAlarms = std::atoi(value().c_str());
        else
            return false;
    }
    return !a.validate.empty() || (!a.work.empty() && a.seedGiven);
}

int validateModel(const std::string& path)
{
    kvdtrain::Model model;
    if (!kvdtrain::readModel(path, model)) {
        std::fprintf(stderr, "kvdtrain: cannot read the model %s\n", path.c_str());
        return 1;
    }
    const auto problems = kvdtrain::validate(model);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "kvdtrain: %s\n", problem.c_str());
    std::printf("%s: %s\n", path.c_str(), problems.empty() ? "valid" : "INVALID");
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: kvdtrain --work DIR --seed N [--threads N] [--model FILE] [--source FILE] "
                             "[--images DIR] [--cascades DIR] [--quick] [--operating-keep SHARE] [--operating-false-alarms N] [--operating-score S] "
                             "[--product-path] [--hard-negatives] [--photo-faces] [--people-photos LIST] [--negative-photos LIST] [--photo-face-share S] [--wider-jitter] [--jpeg-positives] "
                             "[--glasses SHARE] [--positives N] [--channel-scores S,S,...] [--smoothing E] [--shrinkage S] [--negatives N] [--chunk-keep SHARE] [--margin M] "
                             "| --validate FILE\n");
        return 2;
    }
    if (!args.validate.empty())
        return validateModel(args.validate);

    const auto started = std::chrono::steady_clock::now();
    auto log = [&](const std::string& line) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("[%7.1f s] %s\n", seconds, line.c_str());
        std::fflush(stdout);
    };

    std::filesystem::create_directories(args.work);
    // Loaded once a channel has to be trained: placing the operating points
    // of resumed channels needs no photos.
    kvdtrain::Data data;
    bool loaded = false;
    auto load = [&] {
        if (loaded)
            return true;
        std::string error;
        data.productPath = args.productPath;
        data.hardNegatives = args.hardNegatives;
        data.photoFacesToo = args.photoFaces;
        data.peoplePhotoList = args.peoplePhotos;
        data.negativePhotoList = args.negativePhotos;
        data.photoFaceShare = args.photoFaceShare;
        data.widerJitter = args.widerJitter;
        data.jpegPositives = args.jpegPositives;
        data.glassesShare = args.glassesShare;
        if (!data.load(args.images, args.cascades, error)) {
            std::fprintf(stderr, "kvdtrain: %s\n", error.c_str());
            return false;
        }
        log("loaded " + std::to_string(data.trainingFaceCount()) + " training faces ("
            + std::to_string(data.photoFaceCount()) + " from photos of people) and "
            + std::to_string(data.sourceCount()) + " face-free sources");
        loaded = true;
        return true;
    };

    kvdtrain::TrainingPlan plan;
    if (args.quick) {
        // A small run to try the tool, not to ship.
        plan.positives = 500;
        plan.negatives = 800;
        plan.rectCandidates = 40;
    }
    if (args.margin >= 0)
        plan.margin = args.margin;
    if (args.operatingKeep > 0)
        plan.operatingKeep = args.operatingKeep;
    if (args.operatingFalseAlarms >= 0)
        plan.operatingFalseAlarms = args.operatingFalseAlarms;
    if (args.operatingScore > 0)
        plan.operatingScore = args.operatingScore;
    if (args.smoothing > 0)
        plan.smoothing = args.smoothing;
    if (args.shrinkage > 0)
        plan.shrinkage = args.shrinkage;
    if (args.negatives > 0)
        plan.negatives = args.negatives;
    if (args.positives > 0)
        plan.positives = args.positives;
    plan.channelScores = args.channelScores;
    if (args.chunkKeep > 0)
        plan.chunkKeep = args.chunkKeep;
    kvdtrain::Model model;
    model.seed = args.seed;
    for (int index = 0; index < 15; ++index) {
        const std::string checkpoint = args.work + "/channel-" + std::to_string(index) + (args.quick ? "-quick" : "") + ".bin";
        kvdtrain::TrainedChannel channel;
        if (kvdtrain::readChannel(checkpoint, channel, args.seed)) {
            log("channel " + std::to_string(index) + " resumed from " + checkpoint);
        } else {
            if (!load())
                return 1;
            channel = kvdtrain::trainChannel(data, index, args.seed, args.threads, plan, log);
            if (!kvdtrain::writeChannel(checkpoint, channel, args.seed)) {
                std::fprintf(stderr, "kvdtrain: cannot write %s\n", checkpoint.c_str());
                return 1;
            }
        }
        model.channels.push_back(kvdtrain::placeOperatingPoint(channel, index, plan, log));
    }
    for (const std::string& problem : kvdtrain::validate(model))
        log("warning: " + problem);
    const std::string modelPath = args.model.empty() ? args.work + "/stock-channels.kvdm" : args.model;
    const std::string sourcePath = args.source.empty() ? args.work + "/fdstockdata.cpp" : args.source;
    if (!kvdtrain::writeModel(modelPath, model)
        || !kvdtrain::writeSource(sourcePath, model, std::filesystem::path(modelPath).filename().string())) {
        std::fprintf(stderr, "kvdtrain: cannot write %s or %s\n", modelPath.c_str(), sourcePath.c_str());
        return 1;
    }
    log("wrote " + modelPath + " and " + sourcePath);
    return 0;
}
