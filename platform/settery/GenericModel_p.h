#pragma once

// The model "generic": what a SANE device without a model file offers, taken
// from its option constraints ("source", "mode", "resolution", "br-x"/"br-y",
// "preview") and clipped to the callers' caps. Such a model has no scanner
// buttons, no push scans and no applications of its own.

#include "ModelData_p.h"
#include "SaneDeviceDescription.h"

#include <QMap>
#include <QSizeF>

class GenericModel {
public:
    // `sizes`: the physical size of each scan-size code (may be empty).
    static ModelData build(const SaneDeviceDescription& device, const QMap<int, QSizeF>& sizes);
};
