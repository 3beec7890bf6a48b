#pragma once

// The button-information lists among the application's resources
// (":/buttons/<name>.plist"): a dictionary per button. Main thread or any.

#include <QString>
#include <QVariantMap>

#include <optional>

// The list of that name; none (logged) when it is missing or no dictionary.
std::optional<QVariantMap> buttonInformation(const QString& name);
