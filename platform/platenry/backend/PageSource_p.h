#pragma once

// What lies on the virtual scanner: a page image stretched over a sheet, or a
// generated page when there is no image. Sampled point by
// point, so a frame of any resolution is made row by row without holding it.
// Immutable once made; any thread.
//
// Damaged input: an image that cannot be decoded whole (PNG or JPEG), or that
// holds more than 64 megapixels, is not used; the caller falls back to a
// generated page.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PageSource {
public:
    virtual ~PageSource() = default;
    // The colour at a point, in millimetres from the top-left corner of the
    // source's area; RGB into rgb[0..2].
    virtual void sample(double xMM, double yMM, std::uint8_t* rgb) const = 0;
};

enum class GeneratedKind {
    Document,   // lines of text-like marks and a photo block on white, with a label
    Film,       // a photograph filling the frame, with a label
};

namespace PageSources {

std::unique_ptr<PageSource> image(const std::string& path, double widthMM, double heightMM);

// A page picture lying on a sheet of its own size: the resolution its file
// records (PNG pHYs, JPEG JFIF density) turns its pixels into millimetres.
// A file that records none lies on a sheet of widthMM x heightMM instead.
struct SizedPage {
    std::unique_ptr<PageSource> page;   // null when the file cannot be read
    double widthMM = 0;                 // the sheet the page lies on
    double heightMM = 0;
};
SizedPage imageAtOwnSize(const std::string& path, double widthMM, double heightMM);
// `label` is drawn large near the top ("PAGE 3 FRONT"); digits and the
// letters of the labels the device uses.
std::unique_ptr<PageSource> generated(GeneratedKind kind, double widthMM, double heightMM, const std::string& label);

// The PNG and JPEG files of a folder, in name order; empty when none.
std::vector<std::string> stack(const std::string& folder);

} // namespace PageSources
