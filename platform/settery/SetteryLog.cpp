/*
 * Defines the log category that the configuration layer's messages go to.
 */
#include "SetteryLog_p.h"

Q_LOGGING_CATEGORY(lcSettery, "tessaro.settery")
