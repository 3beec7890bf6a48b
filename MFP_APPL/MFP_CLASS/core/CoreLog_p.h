#pragma once

// The core controller's log category.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)
