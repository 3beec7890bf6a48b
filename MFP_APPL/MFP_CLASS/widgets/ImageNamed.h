#pragma once

// Images of the application's resources by the names the interface uses
// ("CheckBox_None.tif", "picFrame_8"): a ".tif" or ".tiff" ending is
// dropped and the PNG of that name is read from ":/images/". A missing
// image is logged once and gives a null image. Any thread.

#include <QImage>
#include <QString>

QImage imageNamed(const QString& name);
// The same for an image that may be missing by design (a state variant, a
// hover strip): a missing one is not logged.
QImage optionalImageNamed(const QString& name);
// The size of the named image, read from its header without decoding it;
// invalid when there is no such image.
QSize imageSizeNamed(const QString& name);

// Tests: the image `name` stands for from now on; a null image takes the
// stand-in away again.
void setImageNamedForTest(const QString& name, const QImage& image);
