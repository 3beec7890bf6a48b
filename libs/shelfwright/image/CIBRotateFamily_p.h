#pragma once

#include "CIBCopyFamily_p.h"
#include "CIBResizeChecks_p.h"
#include "IBMath.h"

#include <cmath>

// Rotation by an angle in degrees, clockwise as the picture is shown (row 0
// at the top). Quarter and half turns move pixels exactly; any other angle
// samples the source at the truncated inverse position into the bounding
// box of the turned picture (cut down, never rounded up) and paints the
// uncovered corners black. Only the colour elements of a pixel are written.
namespace CIBRotate {

template <class T>
inline void movePixel(const typename T::Element* from, typename T::Element* to)
{
    to[T::kRed] = from[T::kRed];
    to[T::kGreen] = from[T::kGreen];
    to[T::kBlue] = from[T::kBlue];
}

template <class T>
inline void blackPixel(typename T::Element* to)
{
    to[T::kRed] = 0;
    to[T::kGreen] = 0;
    to[T::kBlue] = 0;
}

} // namespace CIBRotate

template <class T>
void CIB_RotateImageMain(T* src, T* dst, double angle)
{
    using namespace CIBRotate;
    // A non-finite angle has no turn and no bounding box.
    if (!std::isfinite(angle))
        throw CIBException(CIBException::kArgument);
    CIBResizeChecks::checkDistinct(*src, *dst);
    const int width = src->GetWidth();
    const int height = src->GetHeight();

    double a = angle;
    if (a >= 360.0 || a <= -360.0)
        a = std::fmod(a, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a < -180.0)
        a += 360.0;

    if (a == 0.0) {
        CIB_CopyToSame<T>(src, dst);
        return;
    }
    if (IBfabs(a - 90.0) < 0.001) {
        dst->Create(height, width);
        for (int y = 0; y < height; ++y) {
            const auto* in = src->PictureRow(y);
            for (int x = 0; x < width; ++x, in += T::kChannels)
                movePixel<T>(in, dst->PictureRow(x) + static_cast<std::ptrdiff_t>(height - 1 - y) * T::kChannels);
        }
        return;
    }
    if (IBfabs(a + 90.0) < 0.001) {
        dst->Create(height, width);
        for (int y = 0; y < height; ++y) {
            const auto* in = src->PictureRow(y);
            for (int x = 0; x < width; ++x, in += T::kChannels)
                movePixel<T>(in, dst->PictureRow(width - 1 - x) + static_cast<std::ptrdiff_t>(y) * T::kChannels);
        }
        return;
    }
    if (IBfabs(a - 180.0) < 0.001 || IBfabs(a + 180.0) < 0.001) {
        dst->Create(width, height);
        for (int y = 0; y < height; ++y) {
            const auto* in = src->PictureRow(y);
            auto* out = dst->PictureRow(height - 1 - y) + static_cast<std::ptrdiff_t>(width - 1) * T::kChannels;
            for (int x = 0; x < width; ++x, in += T::kChannels, out -= T::kChannels)
                movePixel<T>(in, out);
        }
        return;
    }

    const double theta = 3.141592653589793 * a / 180.0;
    const double c = IBcos(theta);
    const double s = IBsin(theta);
    const double w = width;
    const double h = height;
    const int newWidth = static_cast<int>(IBfabs(h * s) + IBfabs(w * c));
    const int newHeight = static_cast<int>(IBfabs(h * c) + IBfabs(w * s));
    dst->Create(newWidth, newHeight);

    // The source position of destination pixel (0, 0), in the form in which
    // it is computed for each quadrant.
    double x0;
    double y0;
    if (a > 0.0 && a < 90.0) {
        x0 = -(s * (h * c));
        y0 = s * (h * s);
    } else if (a >= 90.0) {
        x0 = w * c * c;
        y0 = h - w * s * c;
    } else if (a > -90.0) {
        x0 = (w * s) * s;
        y0 = (w * c) * s;
    } else {
        x0 = w + s * (h * c);
        y0 = (h * c) * c;
    }

    for (int i = 0; i < newHeight; ++i) {
        const double t = i;
        double x = s * t + x0;
        double y = c * t + y0;
        auto* out = dst->PictureRow(i);
        for (int j = 0; j < newWidth; ++j, out += T::kChannels) {
            const int xi = static_cast<int>(x);
            const int yi = static_cast<int>(y);
            if (xi < 0 || yi < 0 || xi >= width || yi >= height)
                blackPixel<T>(out);
            else
                movePixel<T>(src->PictureRow(yi) + static_cast<std::ptrdiff_t>(xi) * T::kChannels, out);
            x += c;
            y -= s;
        }
        dst->SetCursor(out);
    }
}
