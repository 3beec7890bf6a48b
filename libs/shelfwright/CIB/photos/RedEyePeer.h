#pragma once

#include "RedEyeSet.h"

#include <memory>
#include <string>
#include <vector>

// The peer red-eye finder: OpenCV's eye cascade on the grey picture, then
// inside each eye a redness threshold and the bounding box of its largest
// contour.
namespace redeyeset {

class Peer {
public:
    // False when the cascade file cannot be read.
    bool load(const std::string& cascadeFile);
    std::vector<Rect> find(const Picture& picture);

private:
    struct State;
    std::shared_ptr<State> state;
};

std::string defaultEyeCascade();

} // namespace redeyeset
