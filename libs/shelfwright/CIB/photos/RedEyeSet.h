#pragma once

// The red-eye set the detection is judged on: held-out faces of the packaged
// LFW subset, tinted and enlarged to 80..240 pixels, pasted into face-free
// photos; half of the pictures get red pupils painted at the face template's
// eye centres (a dark red disc with a catch-light), half dark pupils; two
// more pictures hold only red objects. Built alike by the test and the
// benchmark from the same decoded inputs. Standard library only.

#include "KvdHeldOut.h"

#include <vector>

namespace redeyeset {

using Picture = kvd::heldout::Picture;

struct Pupil {
    int x = 0, y = 0; // centre
    int radius = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

struct Sample {
    const char* kind = ""; // "red", "dark" or "objects"
    Picture picture;
    std::vector<Pupil> redPupils;
};

inline constexpr int kWidth = 1600;
inline constexpr int kHeight = 1200;

// Eight pictures: three with red pupils, three with dark pupils, two with
// red objects only. backgrounds are decoded kvd::heldout::backgroundFiles().
std::vector<Sample> makeSet(const kvd::heldout::LfwSubset& lfw, const std::vector<Picture>& backgrounds);

// One picture's row of the detection table: red pupils, pupils found, and
// rectangles that hit no red pupil. A rectangle finds a pupil when its centre
// lies within twice the pupil's radius of the pupil's centre; each pupil
// counts once.
struct Row {
    int eyes = 0;
    int found = 0;
    int falseRects = 0;
};
Row judge(const Sample& sample, const std::vector<Rect>& rects);

} // namespace redeyeset
