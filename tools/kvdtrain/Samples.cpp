#include "Samples.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kvdtrain {

namespace {

// Negatives come from these packaged photos; the held-out photos are others.
const char* const kNegativeFiles[] = {"brick.png", "grass.png", "gravel.png", "coins.png", "moon.png",
    "text.png", "hubble_deep_field.jpg", "ihc.png", "microaneurysms.png", "retina.jpg", "rocket.jpg",
    "motorcycle_right.png", "clock_motion.png", "color.png", "logo.png", "cell.png", "horse.png", "phantom.png",
    "chessboard_GRAY.png"};

// Face-free photos of mate-backgrounds.
const char* const kWallpapers[] = {"/usr/share/backgrounds/mate/nature/Aqua.jpg",
    "/usr/share/backgrounds/mate/nature/Blinds.jpg", "/usr/share/backgrounds/mate/nature/Dune.jpg",
    "/usr/share/backgrounds/mate/nature/FreshFlower.jpg", "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
    "/usr/share/backgrounds/mate/nature/RainDrops.jpg", "/usr/share/backgrounds/mate/nature/Storm.jpg",
    "/usr/share/backgrounds/mate/nature/TwoWings.jpg", "/usr/share/backgrounds/mate/nature/Wood.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg", "/usr/share/backgrounds/mate/abstract/Elephants.jpg",
    "/usr/share/backgrounds/mate/desktop/GreenTraditional.jpg"};

// Further face-free pictures for hard negatives: ukui-wallpapers, drawn,
// two of them animal heads.
const char* const kMoreWallpapers[] = {"/usr/share/backgrounds/2004default.jpg", "/usr/share/backgrounds/calla.png",
    "/usr/share/backgrounds/city.png", "/usr/share/backgrounds/desert.png",
    "/usr/share/backgrounds/firstgeneration.jpg", "/usr/share/backgrounds/fluent-color.png",
    "/usr/share/backgrounds/focal-ubuntukylin.png", "/usr/share/backgrounds/goldfish.png",
    "/usr/share/backgrounds/rhythm.jpg", "/usr/share/backgrounds/rollpaper.png",
    "/usr/share/backgrounds/string.jpg", "/usr/share/backgrounds/the-mouse.jpg"};

// Packaged photos of people that come without face boxes (scribus-template's
// team photos, one of fotoxx's screenshots): their faces are labelled by
// OpenCV's cascades. None of them is in the evaluation or validation set.
const char* const kPeoplePhotos[] = {"/usr/share/scribus/templates/scribus_project_de/craigbradney.jpg",
    "/usr/share/scribus/templates/scribus_project_de/petr_vanek.jpg",
    "/usr/share/scribus/templates/scribus_project_de/franz.png", "/usr/share/fotoxx/images/unwarp-closeup.jpg"};

// With hard negatives the mirrored copy of a photo is also turned by this
// many degrees: the channels' tilts and the quarter turns otherwise meet
// photo texture only at multiples of 18 degrees, and false faces turn up
// between them.
constexpr double kObliqueTurn = 45.0;

constexpr double kPyramidStep = 1.2598;

// Pages of text in several sizes and faces: scans are mostly documents.
cv::Mat renderPage(int index)
{
    std::mt19937 rng(7000u + unsigned(index));
    cv::Mat page(700, 540, CV_8UC1, cv::Scalar(235 + int(rng() % 20)));
    const int fonts[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX,
        cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_PLAIN};
    const char* words[] = {"invoice", "total", "Tessaro", "scan", "page", "2026", "date:", "amount", "name",
        "address", "QTY", "No.", "(c)", "ref", "mail", "office", "ABC", "meeting", "report", "figure"};
    int y = 30;
    while (y < page.rows - 20) {
        const double scale = 0.4 + (rng() % 100) / 100.0 * (index % 3 == 0 ? 1.6 : 0.6);
        const int font = fonts[rng() % 5];
        int x = 20;
        while (x < page.cols - 60) {
            const std::string word = words[rng() % 20];
            cv::putText(page, word, {x, y}, font, scale, cv::Scalar(int(rng() % 60)), 1 + int(rng() % 2), cv::LINE_AA);
            x += int(cv::getTextSize(word, font, scale, 1, nullptr).width + 8 + rng() % 10);
        }
        if (rng() % 9 == 0)
            cv::rectangle(page, {20, y + 6}, {page.cols - 20, y + 8 + int(rng() % 40)}, cv::Scalar(int(rng() % 200)), 1);
        y += int(18 + scale * 26 + rng() % 8);
    }
    return page;
}

std::vector<heldout::Box> teacherFaces(const cv::Mat& grey, cv::CascadeClassifier& frontal, cv::CascadeClassifier& profile)
{
    std::vector<cv::Rect> found;
    std::vector<heldout::Box> boxes;
    frontal.detectMultiScale(grey, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({r.x, r.y, r.width, r.height});
    profile.detectMultiScale(grey, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({r.x, r.y, r.width, r.height});
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    profile.detectMultiScale(mirrored, found, 1.1, 2, 0, {20, 20});
    for (const cv::Rect& r : found)
        boxes.push_back({grey.cols - r.x - r.width, r.y, r.width, r.height});
    return boxes;
}

bool overlapsAny(const std::vector<heldout::Box>& faces, int x, int y, double scale)
{
    for (const heldout::Box& f : faces) {
        const double fx = f.x * scale;
        const double fy = f.y * scale;
        if (x < fx + f.width * scale && fx < x + kWin && y < fy + f.height * scale && fy < y + kWin)
            return true;
    }
    return false;
}

Layer makeLayer(const cv::Mat& grey, const std::vector<heldout::Box>& faces, double scale)
{
    Layer layer;
    layer.width = grey.cols;
    layer.height = grey.rows;
    const int stride = grey.cols + 1;
    layer.pixels.resize(std::size_t(grey.cols) * grey.rows);
    for (int y = 0; y < grey.rows; ++y)
        std::copy_n(grey.ptr<std::uint8_t>(y), grey.cols, layer.pixels.begin() + std::ptrdiff_t(y) * grey.cols);
    FDImage src{};
    fdImageInitHeader(&src, grey.rows, grey.cols, FD_IMAGE_TYPE_UCHAR, layer.pixels.data(), grey.cols);
    const std::size_t cells = std::size_t(stride) * (grey.rows + 1);
    for (auto [radius, bins] : {std::pair{1, &layer.bins1}, std::pair{2, &layer.bins2}}) {
        bins->assign(cells, 0);
        FDImage dst{};
        fdImageInitHeader(&dst, grey.rows + 1, stride, FD_IMAGE_TYPE_UCHAR, bins->data(), stride);
        fdImageLBP(&src, &dst, radius);
        for (std::uint8_t& code : *bins)
            code = g_uniformLbpTable0[code];
    }
    layer.integral.assign(cells, 0);
    FDImage integral{};
    fdImageInitHeader(&integral, grey.rows + 1, stride, FD_IMAGE_TYPE_INT, layer.integral.data(), stride * 4);
    fdImageIntegral(&src, &integral);
    std::vector<std::uint32_t> edges(cells, 0);
    FDImage edgeSums{};
    fdImageInitHeader(&edgeSums, grey.rows + 1, stride, FD_IMAGE_TYPE_INT, edges.data(), stride * 4);
    fdImageEdgeIntegral(&src, &edgeSums);
    const int positionsX = grey.cols - kWin + 1;
    const int positionsY = grey.rows - kWin + 1;
    layer.minable.assign(std::size_t(std::max(0, positionsX)) * std::max(0, positionsY), 0);
    for (int y = 0; y < positionsY; ++y)
        for (int x = 0; x < positionsX; ++x) {
            const std::uint32_t* e = edges.data() + std::ptrdiff_t(y) * stride + x;
            const int a = stride + 1;
            const int b = 19 * stride + 1;
            const int count = int(e[a] - e[a + 18] - e[b] + e[b + 18]);
            layer.minable[std::size_t(y) * positionsX + x] = count >= 60 && !overlapsAny(faces, x, y, scale);
        }
    return layer;
}

// A face box of a w x h picture once the picture is turned clockwise by
// `turns` quarter turns.
heldout::Box turnBox(const heldout::Box& b, int w, int h, int turns)
{
    switch (turns) {
    case 1:
        return {h - b.y - b.height, b.x, b.height, b.width};
    case 2:
        return {w - b.x - b.width, h - b.y - b.height, b.width, b.height};
    case 3:
        return {b.y, w - b.x - b.width, b.height, b.width};
    default:
        return b;
    }
}

// The size with the short side set to `side`, the long side rounded.
cv::Size shortSide(const cv::Size& size, int side)
{
    if (size.width < size.height)
        return {side, int(size.height * double(side) / size.width + 0.5)};
    return {int(size.width * double(side) / size.height + 0.5), side};
}

// What the detector scans when the scene detection hands it a picture of
// this size: the engine's red-eye copy (nearest neighbour down to a short
// side of 1200), its face image (box average to 640 from a larger copy,
// nearest neighbour up to 640 from a smaller one) and the detector's own
// working image (area average to a short side of 416).
cv::Mat productWorkingImage(const cv::Mat& photo)
{
    cv::Mat redEye = photo;
    if (std::min(photo.cols, photo.rows) > 1200)
        cv::resize(photo, redEye, shortSide(photo.size(), 1200), 0, 0, cv::INTER_NEAREST);
    cv::Mat face;
    if (std::min(redEye.cols, redEye.rows) >= 641)
        cv::resize(redEye, face, shortSide(redEye.size(), 640), 0, 0, cv::INTER_AREA);
    else
        cv::resize(redEye, face, shortSide(photo.size(), 640), 0, 0, cv::INTER_NEAREST);
    cv::Mat working;
    cv::resize(face, working, shortSide(face.size(), 416), 0, 0, cv::INTER_AREA);
    return working;
}

// The pyramid of a photo and of its mirror image (turned obliquely with
// `oblique`), each in four quarter turns (the detector searches every
// channel in four orientations). By
// default from the photo limited to a long side of 640 by area averaging;
// with `productPath` from the working image the detector scans when the
// scene detection hands it the photo as it comes, and a copy of it reduced
// to a short side of 480 (which the engine enlarges by picking pixels).
void addLayers(std::vector<Layer>& layers, const cv::Mat& photo, cv::CascadeClassifier& frontal,
    cv::CascadeClassifier& profile, bool productPath, bool oblique)
{
    std::vector<cv::Mat> bases;
    if (productPath) {
        bases.push_back(productWorkingImage(photo));
        if (std::min(photo.cols, photo.rows) > 720) {
            cv::Mat small;
            cv::resize(photo, small, shortSide(photo.size(), 480), 0, 0, cv::INTER_AREA);
            bases.push_back(productWorkingImage(small));
        }
    } else {
        cv::Mat grey = photo;
        const int longSide = std::max(photo.cols, photo.rows);
        if (longSide > 640)
            cv::resize(photo, grey, {}, 640.0 / longSide, 640.0 / longSide, cv::INTER_AREA);
        bases.push_back(grey);
    }
    for (const cv::Mat& grey : bases) {
        for (int mirror = 0; mirror < 2; ++mirror) {
            cv::Mat upright = grey;
            if (mirror) {
                cv::flip(grey, upright, 1);
                if (oblique) {
                    // Reflected at the border: a filled corner would be an
                    // edge no photo has.
                    const cv::Mat turn = cv::getRotationMatrix2D(
                        cv::Point2f(upright.cols / 2.0f, upright.rows / 2.0f), kObliqueTurn, 1.0);
                    cv::Mat turned;
                    cv::warpAffine(upright, turned, turn, upright.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
                    upright = turned;
                }
            }
            const std::vector<heldout::Box> uprightFaces = teacherFaces(upright, frontal, profile);
            for (int turns = 0; turns < 4; ++turns) {
                cv::Mat base = upright;
                if (turns > 0)
                    cv::rotate(upright, base, turns == 1 ? cv::ROTATE_90_CLOCKWISE : turns == 2 ? cv::ROTATE_180
                                                                                             : cv::ROTATE_90_COUNTERCLOCKWISE);
                std::vector<heldout::Box> faces;
                for (const heldout::Box& f : uprightFaces)
                    faces.push_back(turnBox(f, upright.cols, upright.rows, turns));
                double scale = 1.0;
                cv::Mat level = base;
                while (level.cols >= kWin && level.rows >= kWin) {
                    layers.push_back(makeLayer(level, faces, scale));
                    scale /= kPyramidStep;
                    cv::resize(base, level, {int(base.cols * scale), int(base.rows * scale)}, 0, 0, cv::INTER_AREA);
                }
            }
        }
    }
}

// The faces of a photo of people as LFW crops (25 x 25, 0..1). A face is
// taken only where the Haar frontal (alt2) and the LBP frontal (improved)
// cascades agree on its place and size (Haar's eye cascades miss the eyes
// behind glasses and sunglasses these photos have); it is cropped as the LFW subset frames its faces, measured from both
// cascades' boxes on the subset's own faces.
std::vector<std::array<float, 625>> photoFaces(const cv::Mat& photo, cv::CascadeClassifier& haar,
    cv::CascadeClassifier& lbp)
{
    // Small pictures are enlarged so both cascades see their faces at ease.
    cv::Mat grey = photo;
    const double enlarge = std::max(1.0, 400.0 / std::min(photo.cols, photo.rows));
    if (enlarge > 1.0)
        cv::resize(photo, grey, {}, enlarge, enlarge, cv::INTER_CUBIC);
    std::vector<cv::Rect> byHaar;
    std::vector<cv::Rect> byLbp;
    haar.detectMultiScale(grey, byHaar, 1.05, 3, 0, {40, 40});
    lbp.detectMultiScale(grey, byLbp, 1.05, 3, 0, {40, 40});
    std::vector<std::array<float, 625>> out;
    for (const cv::Rect& h : byHaar) {
        for (const cv::Rect& l : byLbp) {
            const double ratio = double(l.width) / h.width;
            const double dx = (l.x + l.width / 2.0) - (h.x + h.width / 2.0);
            const double dy = (l.y + l.height / 2.0) - (h.y + h.height / 2.0);
            if (ratio < 0.5 || ratio > 0.85 || std::hypot(dx, dy) > 0.2 * h.width)
                continue;
            // On the subset's faces the LBP box is 15.55 of the crop's 25
            // pixels wide at (2.90, 5.14), the Haar box 23.19 wide at
            // (-0.67, -0.31).
            const double side = (l.width * 25.0 / 15.55 + h.width * 25.0 / 23.19) / 2;
            const double left = (l.x - l.width * 2.90 / 15.55 + h.x + h.width * 0.67 / 23.19) / 2;
            const double top = (l.y - l.width * 5.14 / 15.55 + h.y + h.width * 0.31 / 23.19) / 2;
            cv::Mat padded;
            const int pad = int(side);
            cv::copyMakeBorder(grey, padded, pad, pad, pad, pad, cv::BORDER_REPLICATE);
            const cv::Rect box(int(std::lround(left)) + pad, int(std::lround(top)) + pad, int(std::lround(side)),
                int(std::lround(side)));
            cv::Mat small;
            cv::resize(padded(box), small, {25, 25}, 0, 0, cv::INTER_AREA);
            std::array<float, 625> crop{};
            for (int i = 0; i < 625; ++i)
                crop[std::size_t(i)] = float(small.data[i] / 255.0);
            out.push_back(crop);
            break;
        }
    }
    return out;
}

double bilinear(const std::array<float, 625>& crop, double x, double y)
{
    // Reflect beyond the crop: tilted windows reach past its corners.
    auto reflect = [](double v) {
        if (v < 0)
            v = -v;
        if (v > 24)
            v = 48 - v;
        return std::clamp(v, 0.0, 24.0);
    };
    x = reflect(x);
    y = reflect(y);
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, 24);
    const int y1 = std::min(y0 + 1, 24);
    const double fx = x - x0;
    const double fy = y - y0;
    return (crop[std::size_t(y0 * 25 + x0)] * (1 - fx) + crop[std::size_t(y0 * 25 + x1)] * fx) * (1 - fy)
        + (crop[std::size_t(y1 * 25 + x0)] * (1 - fx) + crop[std::size_t(y1 * 25 + x1)] * fx) * fy;
}

// Horizontal warp from a frontal face to a turned view, as control points in
// 100-wide template units: frontal x -> turned x. Eyes and mouth land where
// the view's template puts them.
struct Warp {
    double from[5];
    double to[5];
};
constexpr Warp kFrontal = {{0, 24.5, 50, 75.5, 100}, {0, 24.5, 50, 75.5, 100}};
constexpr Warp kHalfProfile = {{-20, 24.5, 50, 75.5, 130}, {-8, 21.5, 35.5, 50.5, 100}};
constexpr Warp kProfile = {{-20, 24.5, 50, 75.5, 140}, {-6, 23.5, 30, 35.5, 100}};

// Inverse of the warp: the frontal x a turned x comes from.
double unwarp(const Warp& warp, double x)
{
    for (int i = 0; i < 4; ++i) {
        if (x <= warp.to[i + 1] || i == 3) {
            const double t = (x - warp.to[i]) / (warp.to[i + 1] - warp.to[i]);
            return warp.from[i] + t * (warp.from[i + 1] - warp.from[i]);
        }
    }
    return x;
}

// A window as the engine leaves it after enlarging a small picture by
// nearest neighbour (by `factor`) and the detector's area average brings it
// back: uneven pixel repeats, averaged.
void enlargedAndReduced(std::array<double, kWin * kWin>& values, double factor)
{
    const int side = int(std::lround(kWin * factor));
    std::vector<double> big(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            big[std::size_t(y) * side + x] = values[std::size_t(std::min(kWin - 1, y * kWin / side) * kWin
                + std::min(kWin - 1, x * kWin / side))];
    cv::Mat in(side, side, CV_64F, big.data());
    cv::Mat out;
    cv::resize(in, out, {kWin, kWin}, 0, 0, cv::INTER_AREA);
    for (int y = 0; y < kWin; ++y)
        for (int x = 0; x < kWin; ++x)
            values[std::size_t(y * kWin + x)] = out.at<double>(y, x);
}

} // namespace

Sample makeSample(const Window& window)
{
    Sample sample{};
    FDImage src{};
    fdImageInitHeader(&src, kWin, kWin, FD_IMAGE_TYPE_UCHAR, const_cast<std::uint8_t*>(window.data()), kWin);
    std::array<std::uint8_t, 21 * 21> lbp{};
    FDImage dst{};
    fdImageInitHeader(&dst, 21, 21, FD_IMAGE_TYPE_UCHAR, lbp.data(), 21);
    fdImageLBP(&src, &dst, 1);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            sample.bins1[std::size_t(y * 18 + x)] = g_uniformLbpTable0[lbp[std::size_t(y * 21 + x)]];
    fdImageLBP(&src, &dst, 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sample.bins2[std::size_t(y * 16 + x)] = g_uniformLbpTable0[lbp[std::size_t(y * 21 + x)]];
    FDImage integral{};
    fdImageInitHeader(&integral, 21, 21, FD_IMAGE_TYPE_INT, sample.integral.data(), 21 * 4);
    fdImageIntegral(&src, &integral);
    return sample;
}

bool passesEdgeTest(const Window& window)
{
    FDImage src{};
    fdImageInitHeader(&src, kWin, kWin, FD_IMAGE_TYPE_UCHAR, const_cast<std::uint8_t*>(window.data()), kWin);
    std::array<std::uint32_t, 21 * 21> sums{};
    FDImage dst{};
    fdImageInitHeader(&dst, 21, 21, FD_IMAGE_TYPE_INT, sums.data(), 21 * 4);
    fdImageEdgeIntegral(&src, &dst);
    const int count = int(sums[19 * 21 + 19] - sums[19 * 21 + 1] - sums[1 * 21 + 19] + sums[1 * 21 + 1]);
    return count >= 60;
}

namespace {

bool readList(const std::string& path, std::vector<std::string>& files)
{
    std::ifstream list(path);
    if (!list)
        return false;
    for (std::string line; std::getline(list, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        files.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    return true;
}

} // namespace

bool Data::load(const std::string& imageFolder, const std::string& cascadeFolder, std::string& error)
{
    // The teacher's findings must not depend on how many threads OpenCV takes.
    cv::setNumThreads(1);
    heldout::LfwSubset lfw;
    if (!heldout::readLfwSubset(imageFolder + "/lfw_subset.npy", lfw) || lfw.count < 200) {
        error = "cannot read " + imageFolder + "/lfw_subset.npy (python3-skimage)";
        return false;
    }
    for (int i = 0; i < heldout::kLfwFaces; ++i) {
        if (heldout::isHeldOutFace(i))
            continue;
        std::array<float, 625> crop{};
        std::copy_n(lfw.crop(i), 625, crop.begin());
        faces.push_back(crop);
    }
    cv::CascadeClassifier frontal(cascadeFolder + "/lbpcascades/lbpcascade_frontalface_improved.xml");
    cv::CascadeClassifier profile(cascadeFolder + "/haarcascades/haarcascade_profileface.xml");
    if (frontal.empty() || profile.empty()) {
        error = "cannot read the teacher cascades under " + cascadeFolder + " (opencv-data)";
        return false;
    }
    if (photoFacesToo || !peoplePhotoList.empty()) {
        cv::CascadeClassifier haar(cascadeFolder + "/haarcascades/haarcascade_frontalface_alt2.xml");
        if (haar.empty()) {
            error = "cannot read the labelling cascades under " + cascadeFolder + " (opencv-data)";
            return false;
        }
        std::vector<std::string> people;
        if (photoFacesToo)
            people.assign(std::begin(kPeoplePhotos), std::end(kPeoplePhotos));
        if (!peoplePhotoList.empty() && !readList(peoplePhotoList, people)) {
            error = "cannot read the list of photos of people " + peoplePhotoList;
            return false;
        }
        for (const std::string& file : people) {
            const cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
            if (grey.empty()) {
                error = "cannot read " + file + " (install the packages setup.sh lists for the face trainer)";
                return false;
            }
            for (const auto& crop : photoFaces(grey, haar, frontal)) {
                faces.push_back(crop);
                ++photoFaceTotal;
            }
        }
    }
    std::vector<std::string> files;
    for (const char* file : kNegativeFiles)
        files.push_back(imageFolder + "/" + file);
    for (const char* file : kWallpapers)
        files.push_back(file);
    if (hardNegatives)
        for (const char* file : kMoreWallpapers)
            files.push_back(file);
    const std::size_t listed = files.size();
    if (!negativePhotoList.empty() && !readList(negativePhotoList, files)) {
        error = "cannot read the list of face-free pictures " + negativePhotoList;
        return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        const cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (grey.empty() && i >= listed) {
            error = "cannot read " + file + " (install the packages setup.sh lists for the face trainer)";
            return false;
        }
        if (grey.empty())
            continue;
        addLayers(negativeLayers, grey, frontal, profile, productPath, hardNegatives);
        ++sourceNames;
    }
    for (int page = 0; page < 6; ++page, ++sourceNames)
        addLayers(negativeLayers, renderPage(page), frontal, profile, productPath, false);
    // The subset's own non-face crops, tiled into one picture.
    cv::Mat tiles(250, 250, CV_8UC1);
    for (int i = 0; i < 100; ++i) {
        const float* crop = lfw.crop(100 + i);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                tiles.at<std::uint8_t>((i / 10) * 25 + y, (i % 10) * 25 + x) = std::uint8_t(std::lround(crop[y * 25 + x] * 255));
    }
    addLayers(negativeLayers, tiles, frontal, profile, productPath, false);
    ++sourceNames;
    if (sourceNames < 20) {
        error = "too few negative photos under " + imageFolder + " and /usr/share/backgrounds/mate";
        return false;
    }
    return true;
}

namespace {

// The darkest 3 x 3 spot of a crop's rectangle: an eye, in the band the LFW
// crops hold their eyes in.
std::pair<double, double> darkestSpot(const std::array<float, 625>& crop, int x0, int x1, int y0, int y1)
{
    double best = 1e9;
    std::pair<double, double> at {(x0 + x1) / 2.0, (y0 + y1) / 2.0};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += crop[std::size_t((y + dy) * 25 + x + dx)];
            if (sum < best) {
                best = sum;
                at = {x + 0.5, y + 0.5};
            }
        }
    return at;
}

// A pair of glasses drawn over a crop's eyes: two rims, the bridge and the
// temples, sometimes light metal, sometimes with tinted lenses.
std::array<float, 625> withGlasses(const std::array<float, 625>& crop, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(rng); };
    auto left = darkestSpot(crop, 4, 9, 6, 10);
    auto right = darkestSpot(crop, 13, 18, 6, 10);
    // Eyes that are not level or too close or far apart were not eyes.
    if (std::abs(left.second - right.second) > 2.0 || right.first - left.first < 6.5
        || right.first - left.first > 11.5) {
        left = {6.5, 8.5};
        right = {15.5, 8.5};
    }
    const double rx = between(2.5, 3.6);
    const double ry = rx * between(0.6, 0.9);
    const double thickness = between(0.5, 1.2);
    const bool metal = unit(rng) < 0.25;
    const double frame = metal ? between(0.55, 0.85) : between(0.0, 0.2);
    const double tint = unit(rng) < 0.3 ? between(0.45, 0.9) : 1.0;
    const double lift = between(-0.5, 0.5);
    std::array<float, 625> out = crop;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            double cover = 0;
            bool inside = false;
            for (const auto& eye : {left, right}) {
                const double dx = (px - eye.first) / rx;
                const double dy = (py - eye.second - lift) / ry;
                const double d = std::sqrt(dx * dx + dy * dy);
                inside = inside || d < 1.0;
                const double ring = thickness / 2 + 0.5 - std::abs(d - 1.0) * std::min(rx, ry);
                cover = std::max(cover, std::clamp(ring, 0.0, 1.0));
            }
            // Bridge between the rims, temples out to the crop's sides.
            const double rimY = (left.second + right.second) / 2 + lift - ry * 0.3;
            const double barCover = std::clamp(thickness / 2 + 0.5 - std::abs(py - rimY), 0.0, 1.0);
            const bool onBridge = px > left.first + rx * 0.9 && px < right.first - rx * 0.9;
            const bool onTemple = px < left.first - rx * 0.95 || px > right.first + rx * 0.95;
            if (onBridge || onTemple)
                cover = std::max(cover, barCover * (onTemple ? 0.7 : 1.0));
            double value = out[std::size_t(y * 25 + x)];
            if (inside)
                value *= tint;
            out[std::size_t(y * 25 + x)] = float(cover * frame + (1 - cover) * value);
        }
    }
    return out;
}

} // namespace

std::vector<Window> Data::positives(const ChannelLayout& layout, std::mt19937_64& rng, int count) const
{
    const Warp& warp = layout.group == 0 ? kFrontal : layout.group == 1 ? kHalfProfile : kProfile;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double low, double high) { return low + (high - low) * unit(rng); };
    std::vector<Window> out;
    out.reserve(std::size_t(count));
    int attempts = 0;
    while (int(out.size()) < count && attempts < count * 20) {
        ++attempts;
        // With a share set, photo faces (kept after the LFW ones) are drawn
        // that often however many there are.
        const std::size_t lfwFaces = faces.size() - std::size_t(photoFaceTotal);
        std::size_t pick = 0;
        if (photoFaceShare > 0 && photoFaceTotal > 0)
            pick = unit(rng) < photoFaceShare ? lfwFaces + std::size_t(rng() % std::uint64_t(photoFaceTotal))
                                              : std::size_t(rng() % lfwFaces);
        else
            pick = std::size_t(rng() % faces.size());
        std::array<float, 625> dressed;
        const bool glasses = glassesShare > 0 && unit(rng) < glassesShare;
        if (glasses)
            dressed = withGlasses(faces[pick], rng);
        const auto& crop = glasses ? dressed : faces[pick];
        // Frontal faces are mirrored freely; a turned view keeps its side.
        const bool mirror = layout.group == 0 && rng() % 2;
        const double turn = widerJitter ? 8.0 : 6.0;
        const double angle = (layout.angle + between(-turn, turn)) * M_PI / 180.0;
        const double scale = widerJitter ? between(0.9, 1.1) : between(0.93, 1.07);
        const double shiftX = between(-0.7, 0.7);
        const double shiftY = between(-0.7, 0.7);
        const double gain = between(0.6, 1.3);
        const double offset = between(-40.0, 40.0);
        const double gamma = between(0.7, 1.4);
        const double light = between(0.0, 50.0);
        const double lightAngle = between(0.0, 2 * M_PI);
        const bool blur = rng() % 4 == 0;
        // Half of the faces are set on a photo window through a soft oval,
        // so the crop's own surroundings are not what the channel learns.
        const bool onPhoto = !negativeLayers.empty() && rng() % 2 == 0;
        const Layer* photo = nullptr;
        int photoX = 0;
        int photoY = 0;
        if (onPhoto) {
            photo = &negativeLayers[std::size_t(rng() % negativeLayers.size())];
            photoX = int(rng() % std::uint64_t(photo->width - kWin + 1));
            photoY = int(rng() % std::uint64_t(photo->height - kWin + 1));
        }
        const double ovalX = 12.0 + between(-0.8, 0.8);
        const double ovalY = 13.0 + between(-0.8, 0.8);
        const double ovalW = 12.0 * between(0.9, 1.15);
        const double ovalH = 13.0 * between(0.9, 1.15);
        const double feather = between(0.08, 0.3);
        const double cosA = std::cos(angle);
        const double sinA = std::sin(angle);
        Window window{};
        std::array<double, kWin * kWin> values{};
        for (int v = 0; v < kWin; ++v) {
            for (int u = 0; u < kWin; ++u) {
                // Window pixel -> upright, unturned window position (template
                // units of 5 per pixel), -> frontal template, -> LFW crop.
                const double du = (u + 0.5 - 10.0 - shiftX) / scale;
                const double dv = (v + 0.5 - 10.0 - shiftY) / scale;
                const double ux = du * cosA + dv * sinA + 10.0;
                const double uy = -du * sinA + dv * cosA + 10.0;
                double tx = unwarp(warp, ux * 5.0) / 5.0;
                if (mirror)
                    tx = 20.0 - tx;
                const double cropX = 1.9 + tx * (20.6 / 20.0) - 0.5;
                const double cropY = 4.25 + uy * (20.6 / 20.0) - 0.5;
                double value = std::pow(std::clamp(bilinear(crop, cropX, cropY), 0.0, 1.0), gamma) * 255.0;
                value = value * gain + offset + light * ((u - 10) * std::cos(lightAngle) + (v - 10) * std::sin(lightAngle)) / 10.0;
                if (photo) {
                    const double ex = (cropX - ovalX) / ovalW;
                    const double ey = (cropY - ovalY) / ovalH;
                    const double alpha = std::clamp((1.0 - std::sqrt(ex * ex + ey * ey)) / feather + 0.5, 0.0, 1.0);
                    const double behind = photo->pixels[std::size_t(photoY + v) * std::size_t(photo->width) + std::size_t(photoX + u)];
                    value = alpha * value + (1.0 - alpha) * behind;
                }
                values[std::size_t(v * kWin + u)] = value;
            }
        }
        if (productPath && rng() % 2 == 0)
            enlargedAndReduced(values, between(1.05, 1.6));
        for (int v = 0; v < kWin; ++v) {
            for (int u = 0; u < kWin; ++u) {
                double value = values[std::size_t(v * kWin + u)];
                if (blur) {
                    double sum = 0;
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int x = u + dx;
                            const int y = v + dy;
                            if (x >= 0 && y >= 0 && x < kWin && y < kWin) {
                                sum += values[std::size_t(y * kWin + x)];
                                ++n;
                            }
                        }
                    value = (value + sum / n) / 2;
                }
                value += between(-3.0, 3.0);
                window[std::size_t(v * kWin + u)] = std::uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
            }
        }
        // A fifth goes through JPEG at a low quality, as faces in small
        // camera and web pictures come.
        if (jpegPositives && rng() % 5 == 0) {
            const int quality = int(between(30.0, 70.0));
            std::vector<std::uint8_t> coded;
            cv::imencode(".jpg", cv::Mat(kWin, kWin, CV_8UC1, window.data()), coded, {cv::IMWRITE_JPEG_QUALITY, quality});
            const cv::Mat decoded = cv::imdecode(coded, cv::IMREAD_GRAYSCALE);
            std::copy_n(decoded.data, kWin * kWin, window.begin());
        }
        if (passesEdgeTest(window))
            out.push_back(window);
    }
    return out;
}

FeatureView viewOf(const Sample& sample)
{
    return {sample.bins1.data(), 18, sample.bins2.data(), 16, sample.integral.data(), 21};
}

FeatureView Layer::viewAt(int x, int y) const
{
    const std::ptrdiff_t at = std::ptrdiff_t(y) * (width + 1) + x;
    return {bins1.data() + at, width + 1, bins2.data() + at, width + 1, integral.data() + at, width + 1};
}

Window Layer::windowAt(int x, int y) const
{
    Window window{};
    for (int v = 0; v < kWin; ++v)
        std::copy_n(pixels.begin() + std::ptrdiff_t(y + v) * width + x, kWin, window.begin() + v * kWin);
    return window;
}

} // namespace kvdtrain
