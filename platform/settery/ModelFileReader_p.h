#pragma once

// Reads one model file (an XML property list; the schema is described in
// resources/models/README.md) into a ModelData.
//
// Damaged input: nothing is salvaged. A file that breaks any rule (an unknown
// key, a wrong type, a list longer than the callers' buffers, a code outside
// its range, a default that is not among its codes, an application list that
// does not have exactly nine entries, a four-character code that is not four
// bytes, a drive URL carrying credentials) is refused whole; the error text
// names the file, the place and the rule.

#include "ModelData_p.h"

#include <QString>
#include <QVariant>

#include <optional>

class ModelFileReader {
public:
    static std::optional<ModelData> read(const QString& path, const QString& dbFileName, QString* error);
    static std::optional<ModelData> fromValue(const QVariant& value, const QString& dbFileName, QString* error);
};
