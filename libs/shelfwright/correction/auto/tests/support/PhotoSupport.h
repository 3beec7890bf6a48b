#pragma once

#include "CIBCorrectionAuto.h"
#include "CIBImageRAW8_8.h"
#include "CIBImageY8.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// The packaged test photos as working images, what the sensing stage would
// measure of them, and the before|after strips written for a person to see.
std::unique_ptr<CIBImageRAW8_8> photoLoad(const QString& name);
QImage photoToQImage(CIBImageRAW8_8& image);
// Side by side, left to right; written to build/test-output/<file>.
bool photoWriteStrip(const QString& file, const std::vector<QImage>& panels);

// 8-bit luminance (0.299, 0.587, 0.114) of a pixel.
double photoLuma(const std::uint16_t* pixel);
// The p-th percentile (0..100) of the luminance, on the 8-bit scale.
double photoLumaPercentile(CIBImageRAW8_8& image, double p);
// Mean 8-bit luminance over a rectangle.
double photoMeanLuma(CIBImageRAW8_8& image, int left, int top, int right, int bottom);

// Grey image of the working image at a smaller size (box means).
void photoGrey(CIBImageRAW8_8& image, CIBImageY8& grey, int width, int height);
// The engine's grey sensing image: short side 768, by nearest neighbour
// for a smaller photo, by box means for a larger one.
void photoSensingGrey(CIBImageRAW8_8& image, CIBImageY8& grey);
// The DRC mask of the block (third grey work image) from a grey image.
void photoDrcMask(CIBImageY8& grey, CIBImageY8& mask);

// What the sensing analyses would hand the photo fix: levels, 6 x 6 blocks,
// histogram; the faces' colours go into the run.
CIBPhotoFixRun photoFixRun(CIBImageRAW8_8& image, int sceneType);
void photoAddFace(CIBPhotoFixRun& run, CIBImageRAW8_8& image, int left, int top, int right, int bottom);
