// Face detection on 50 held-out scenes of 555 x 416: FdFaceDetection as the
// scene detection calls it (all views, four orientations) and upright frontal
// only, against OpenCV's LBP and Haar frontal and profile cascades, measured
// in the same run on the same pictures, one thread, scale step 1.26.
// Prints the median time per scene of each, its ratio to the LBP frontal
// cascade, and recall and false positives per image under one hit rule. For
// ours it also prints a digest of every box found: a change to the search
// alone must leave it as it was with the same model.
//
//   face_detect_bench [--benchmark_repetitions=N] (default 5, interleaved)

#include "CIB.h"
#include "CIBFunctionSwitches.h"
#include "CIBParamInterface.h"
#include "KvdHeldOut.h"
#include "libKVD.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace heldout = kvd::heldout;

// Fixed system folders: a picture missing here makes loadInputs return false, and a missing
// cascade file ends the program, so no figures are printed for an incomplete set.
const std::string kImages = "/usr/lib/python3/dist-packages/skimage/data";
const std::string kCascades = "/usr/share/opencv4";

// For a generated scene the pixels in bgr are a converted copy of the scene's own picture; for a
// labelled photo only the name and the faces of scene are filled in.
struct Input {
    heldout::Scene scene;
    cv::Mat bgr;
};

std::vector<Input>& inputs()
{
    // Filled once by loadInputs before any benchmark is registered. Its size must stay fixed after
    // that, because the reporter divides each time by it.
    static std::vector<Input> all;
    return all;
}

// The labelled photos, judged for quality only.
std::vector<Input>& photos()
{
    static std::vector<Input> all;
    return all;
}

using Detector = std::function<std::vector<heldout::Box>(const cv::Mat& bgr)>;

struct Entry {
    std::string name;
    Detector detect;
};

// Runs one search and copies the faces out as boxes. The image struct only borrows the matrix's
// pixels, so bgr has to stay alive until the call returns.
std::vector<heldout::Box> ours(const cv::Mat& bgr, int faceType, int omniDirection)
{
    FD_IMAGEINFO image{};
    image.pixels = bgr.data;
    image.width = std::uint16_t(bgr.cols);
    image.height = std::uint16_t(bgr.rows);
    // The matrix's step is passed instead of 3 * width, so rows with padding are read correctly
    // too.
    image.rowBytes = std::uint32_t(bgr.step);
    image.bytesPerPixel = 3;
    // OpenCV stores blue, green, red, so red is byte 2 of each pixel and blue is byte 0.
    image.rIndex = 2;
    image.gIndex = 1;
    image.bIndex = 0;
    FD_OPTION option = heldout::sceneDetectionOption(bgr.cols, bgr.rows);
    option.faceType = faceType;
    option.omniDirection = omniDirection;
    FD_DETECTRESULT* result = nullptr;
    std::vector<heldout::Box> boxes;
    // The result is read only on a positive return. Zero and error codes both give an empty list
    // and so look like a picture without faces.
    if (FdFaceDetection(&image, &option, &result) > 0) {
        for (int i = 0; i < result->count; ++i)
            boxes.push_back(heldout::boxOfFace(result->faces[i]));
    }
    // Runs on both paths, and only after the boxes were copied, since they are built from memory
    // the result holds.
    FdFreeDetectResult(&result);
    return boxes;
}

// The faces the image engine's sensing-only run keeps (score at least 30,
// profiles apart) on a fresh handle, as scene detection reads them; each as a
// square of its top edge about the centre of its corners.
std::vector<heldout::Box> engineKept(const cv::Mat& bgr)
{
    // Declared before source and engine, so it is destroyed after them and the pixels outlive any
    // pointer they may keep.
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    CIBImageBase source;
    source.SetImageData(rgb.cols, rgb.rows, int(rgb.step), rgb.data, CIBImageBase::kFormatRAW8,
        CIBImageBase::kSpaceSRGB);
    CIBParam param;
    CIB engine;
    std::vector<heldout::Box> boxes;
    // A refused picture or a failed run comes back as an empty list, so it shows up as lower
    // recall and not as an error.
    if (!engine.SetImage(param, source))
        return boxes;
    CIB_FaceDetectOn(&param);
    if (!engine.Exec(param))
        return boxes;
    const int count = CIB_GetFacePosNum(&param);
    // The clamp keeps a negative count from turning into a huge unsigned size; with zero faces the
    // vector stays empty and the fetch is skipped.
    std::vector<CIBFacePosition> faces(std::size_t(std::max(count, 0)));
    if (count > 0)
        CIB_GetFacePos(&param, faces.data(), count);
    for (const CIBFacePosition& face : faces) {
        const CIBPoint centre = face.GetCenter();
        // The length of the edge from corner 0 to corner 1, which holds for a turned face too:
        // corners (10, 20) and (40, 60) give hypot(30, 40) = 50. About a centre of (100, 80) the
        // box then starts at (75, 55).
        const int side = int(std::lround(std::hypot(double(face.corners[1].x) - face.corners[0].x,
            double(face.corners[1].y) - face.corners[0].y)));
        boxes.push_back({centre.x - side / 2, centre.y - side / 2, side, side});
    }
    return boxes;
}

Detector cascade(const std::string& file, bool mirroredToo)
{
    // Shared ownership lets every copy of the returned function use one loaded classifier, and
    // lets the lambda, which is not mutable, call the non-const detectMultiScale.
    auto classifier = std::make_shared<cv::CascadeClassifier>(kCascades + "/" + file);
    // The constructor does not throw for an unreadable file, so the check is made here, before a
    // detector that finds nothing could be measured.
    if (classifier->empty()) {
        std::fprintf(stderr, "face_detect_bench: cannot read %s (opencv-data)\n", file.c_str());
        std::exit(1);
    }
    return [classifier, mirroredToo](const cv::Mat& bgr) {
        cv::Mat grey;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        std::vector<cv::Rect> found;
        classifier->detectMultiScale(grey, found, 1.26, 3, 0, {20, 20});
        std::vector<heldout::Box> boxes;
        for (const cv::Rect& r : found)
            boxes.push_back({r.x, r.y, r.width, r.height});
        // A second pass over the mirrored picture finds profiles facing the other way. Its boxes
        // are appended without merging, so a face found in both passes is listed twice, and the
        // time covers both searches.
        if (mirroredToo) {
            cv::Mat mirrored;
            cv::flip(grey, mirrored, 1);
            classifier->detectMultiScale(mirrored, found, 1.26, 3, 0, {20, 20});
            // Maps a box back to the unmirrored picture: in a 555 wide picture, x = 100 with width
            // 40 becomes 555 - 100 - 40 = 415.
            for (const cv::Rect& r : found)
                boxes.push_back({grey.cols - r.x - r.width, r.y, r.width, r.height});
        }
        return boxes;
    };
}

// The names double as keys: the reporter files medians under them, main looks up two of them by
// literal text, and the prefix "libKVD" selects the rows that get a digest. Renaming an entry
// means changing those places as well.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> all = {
        {"libKVD scene detection (all views, 4 turns)", [](const cv::Mat& m) { return ours(m, 31, 1); }},
        {"libKVD upright frontal", [](const cv::Mat& m) { return ours(m, 1, 0); }},
        {"image engine sensing run, kept faces", engineKept},
        {"OpenCV LBP frontal improved", cascade("lbpcascades/lbpcascade_frontalface_improved.xml", false)},
        {"OpenCV Haar frontal default", cascade("haarcascades/haarcascade_frontalface_default.xml", false)},
        {"OpenCV LBP profile (both sides)", cascade("lbpcascades/lbpcascade_profileface.xml", true)},
        {"OpenCV Haar profile (both sides)", cascade("haarcascades/haarcascade_profileface.xml", true)},
    };
    return all;
}

bool loadInputs()
{
    heldout::LfwSubset lfw;
    if (!heldout::readLfwSubset(kImages + "/lfw_subset.npy", lfw)) {
        std::fprintf(stderr, "face_detect_bench: cannot read the LFW subset (python3-skimage)\n");
        return false;
    }
    std::vector<heldout::Picture> backgrounds;
    for (const std::string& file : heldout::backgroundFiles()) {
        cv::Mat rgb = cv::imread(kImages + "/" + file, cv::IMREAD_COLOR);
        if (rgb.empty())
            return false;
        cv::cvtColor(rgb, rgb, cv::COLOR_BGR2RGB);
        heldout::Picture p;
        p.width = rgb.cols;
        p.height = rgb.rows;
        // total() counts pixels, so three times that is the byte count. The single flat copy
        // relies on the matrix having no padding between rows.
        p.rgb.assign(rgb.data, rgb.data + rgb.total() * 3);
        backgrounds.push_back(std::move(p));
    }
    for (const heldout::LabelledPhoto& photo : heldout::labelledPhotos()) {
        Input input;
        input.bgr = cv::imread(kImages + "/" + photo.file, cv::IMREAD_COLOR);
        if (input.bgr.empty())
            return false;
        input.scene.name = photo.file;
        input.scene.faces = photo.faces;
        photos().push_back(std::move(input));
    }
    for (heldout::Scene& scene : heldout::makeScenes(lfw, backgrounds, 50)) {
        // This matrix only wraps the scene's pixels. The conversion gives bgr storage of its own,
        // so the scene can be moved into the list afterwards.
        cv::Mat rgb(scene.picture.height, scene.picture.width, CV_8UC3, scene.picture.rgb.data());
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        inputs().push_back({std::move(scene), bgr});
    }
    return true;
}

// One iteration covers the whole set of scenes, not a single one, and the labelled photos are left
// out of the timing.
void detectAll(benchmark::State& state, std::size_t entry)
{
    const Detector& detect = entries()[entry].detect;
    for (auto _ : state)
        for (const Input& input : inputs())
            benchmark::DoNotOptimize(detect(input.bgr));
    state.counters["scenes"] = double(inputs().size());
}

// Keeps each run's median CPU time per scene: both sides run on one thread,
// and CPU time stays fair on a machine other work shares.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Records whatever was run, so that main can leave out entries dropped by a benchmark
            // filter. The function name carries no suffix for the iteration count and therefore
            // equals the entry's name.
            ran.insert(run.run_name.function_name);
            // The adjusted time is already per iteration, so only the scene count is left to
            // divide by: 500 ms over 50 scenes is stored as 10 ms.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime() / double(inputs().size());
        }
    }
    std::map<std::string, double> medians;   // milliseconds per scene
    std::set<std::string> ran;
};

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    if (!loadInputs())
        return 1;
    // The first call of entries() loads all cascades here, outside the timed loops. The index is
    // handed on to detectAll, which looks the detector up again.
    for (std::size_t i = 0; i < entries().size(); ++i)
        benchmark::RegisterBenchmark(entries()[i].name.c_str(), detectAll, i)->Unit(benchmark::kMillisecond)->Iterations(2);
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // The defaults go directly behind the program name, so the same flag given by the user is
    // parsed later and wins. The three strings must live through Initialize, as args holds bare
    // pointers to them.
    args.insert(args.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-46s %12s %9s %8s %10s %14s\n", "detector (one thread, 50 scenes 555 x 416)", "ms / scene", "vs LBP",
        "recall", "FP / image", "photos: hits FP");
    // The peer is named, not counted: a row added in front of it once made
    // every ratio a ratio to the engine's run.
    const double peer = reporter.medians["OpenCV LBP frontal improved"];
    std::vector<std::string> digests;
    // Sixteen hex digits and the terminating zero fill the 17 characters exactly.
    auto hex = [](std::uint64_t value) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return std::string(text);
    };
    // Each detector that ran is run once more, untimed, on the scenes and the photos. The quality
    // figures and digests come from this pass, the times from the reporter.
    for (const Entry& entry : entries()) {
        if (!reporter.ran.count(entry.name))
            continue;
        heldout::Tally tally;
        std::uint64_t digest = 1469598103934665603ull;
        std::size_t boxes = 0;
        // Mixes a list into the digest and hands it on to be judged. Each step is an xor and a
        // multiplication, so the order of boxes and pictures counts as well as their values.
        auto fold = [&](const std::vector<heldout::Box>& found) {
            for (const heldout::Box& box : found) {
                // The cast to 32 bits keeps a negative coordinate from spreading its sign over the
                // upper half of the digest.
                for (int value : {box.x, box.y, box.width, box.height})
                    digest = (digest ^ std::uint32_t(value)) * 1099511628211ull;
            }
            // Closes each picture, even an empty one, so the digest also depends on which picture
            // a box was found in.
            digest = (digest ^ 0xffu) * 1099511628211ull;
            boxes += found.size();
            return found;
        };
        for (const Input& input : inputs())
            heldout::judge(input.scene.faces, fold(entry.detect(input.bgr)), tally);
        heldout::Tally photoTally;
        for (const Input& input : photos())
            heldout::judge(input.scene.faces, fold(entry.detect(input.bgr)), photoTally);
        if (entry.name.rfind("libKVD", 0) == 0)
            digests.push_back(entry.name + ": " + std::to_string(boxes) + " boxes, digest " + hex(digest));
        const double ms = reporter.medians[entry.name];
        // The ratio prints as 0.00 when no median of the LBP cascade exists, for example after
        // filtering, instead of dividing by zero.
        std::printf("%-46s %12.2f %8.2fx %7.1f%% %10.2f %8d of %d %3d\n", entry.name.c_str(), ms,
            peer > 0 ? ms / peer : 0.0, 100.0 * tally.recall(), tally.falsePositivesPerImage(), photoTally.hits,
            photoTally.faces, photoTally.falsePositives);
    }
    std::printf("(median CPU time of 5 interleaved runs against OpenCV LBP frontal improved; below 1 is faster; %d faces)\n",
        [] { int n = 0; for (const Input& i : inputs()) n += int(i.scene.faces.size()); return n; }());
    for (const std::string& line : digests)
        std::printf("detections of %s\n", line.c_str());
    // Looking up an absent median inserts 0, so the goal line is printed only if both detectors
    // were measured.
    const double scene = reporter.medians["libKVD scene detection (all views, 4 turns)"];
    if (scene > 0 && peer > 0)
        std::printf("scene detection's search against the LBP frontal cascade: %.2f, goal at most 3.0: %s\n",
            scene / peer, scene / peer <= 3.0 ? "met" : "not met");
    return 0;
}
