#pragma once

// What the search engine's parts share: the folder and name rules, the wait
// before an end without conditions and the log category.

#include <QLoggingCategory>

#include <cstdint>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcSeekloom)

namespace SearchEngineParts {

inline constexpr std::int64_t kNoConditionEndMs = 100;

bool hasText(const char* text);
// The folder holding path ("." for a bare name, "/" at the root).
std::string parentFolder(const std::string& path);
// Whether the name's three-letter extension is one of the walk type's.
bool extensionIn(const std::string& name, std::int32_t type);

} // namespace SearchEngineParts
