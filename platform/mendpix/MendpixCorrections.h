#pragma once

// The corrections the image-fix window offers besides turning: automatic
// correction and brightness/contrast. They come from the image library's
// engine, which registers an implementation here; until one is registered
// the window keeps those controls disabled.

#include <QImage>

class __attribute__((visibility("default"))) MendpixCorrections {
public:
    virtual ~MendpixCorrections();

    // False when the correction failed; `image` is then unchanged.
    virtual bool autoCorrect(QImage& image) = 0;
    // Brightness and contrast from -100 to 100.
    virtual bool brightnessContrast(QImage& image, int brightness, int contrast) = 0;

    // The registered implementation (not owned), or null.
    static MendpixCorrections* registered();
    static void registerCorrections(MendpixCorrections* corrections);
};
