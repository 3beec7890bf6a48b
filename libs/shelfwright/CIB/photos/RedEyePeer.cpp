/*
 * Finds red pupils by searching for eyes first and testing colour only inside them, so red
 * elsewhere in the picture yields nothing. load must come before find, because it creates the
 * state that holds the classifier.
 */
#include "RedEyePeer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

namespace redeyeset {

struct Peer::State {
    cv::CascadeClassifier eyes;
};

std::string defaultEyeCascade()
{
    return "/usr/share/opencv4/haarcascades/haarcascade_eye.xml";
}

bool Peer::load(const std::string& cascadeFile)
{
    state = std::make_shared<State>();
    return state->eyes.load(cascadeFile);
}

std::vector<Rect> Peer::find(const Picture& picture)
{
    std::vector<Rect> out;
    if (!state)
        return out;
    // The Mat borrows the picture's bytes without copying, so they must be tightly packed RGB
    // rows, and nothing below may write through rgb.
    cv::Mat rgb(picture.height, picture.width, CV_8UC3, const_cast<std::uint8_t*>(picture.rgb.data()));
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    std::vector<cv::Rect> eyes;
    state->eyes.detectMultiScale(grey, eyes, 1.1, 3, 0, cv::Size(12, 12));
    for (const cv::Rect& eye : eyes) {
        cv::Mat roi = rgb(eye);
        cv::Mat mask(roi.rows, roi.cols, CV_8UC1, cv::Scalar(0));
        for (int y = 0; y < roi.rows; ++y)
            for (int x = 0; x < roi.cols; ++x) {
                const cv::Vec3b p = roi.at<cv::Vec3b>(y, x);
                const int r = p[0], g = p[1], b = p[2];
                if (r > 80 && r > b && (r - g) > 0.5 * r)
                    mask.at<std::uint8_t>(y, x) = 255;
            }
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        double best = 0;
        cv::Rect box;
        for (const auto& contour : contours) {
            const double area = cv::contourArea(contour);
            if (area > best) {
                best = area;
                box = cv::boundingRect(contour);
            }
        }
        // contourArea measures the polygon through pixel centres: a solid 3 x 3 patch gives 4 and
        // passes, a line one pixel wide gives 0. box is relative to the eye, hence the added
        // offset.
        if (best >= 4)
            out.push_back({ eye.x + box.x, eye.y + box.y, eye.x + box.x + box.width, eye.y + box.y + box.height });
    }
    return out;
}

} // namespace redeyeset
