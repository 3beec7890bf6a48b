/*
 * Defines the logging category under which the Exif reader reports refused data.
 */
#include "IntakeryLog_p.h"

Q_LOGGING_CATEGORY(lcIntakery, "tessaro.intakery")
