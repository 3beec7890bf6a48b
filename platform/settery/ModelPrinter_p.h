#pragma once

// A printer the model database offers or lists, with its model.

#include "ModelData_p.h"
#include "ModelDescription.h"
#include "PrinterList_p.h"

#include <memory>

struct ModelDescription::Printer {
    PrinterListEntry entry;
    std::shared_ptr<const ModelData> model;
};
