/*
 * Defines the lcMap logging category, whose messages are filtered as "vg.map".
 */
#include "map/maplog.h"

Q_LOGGING_CATEGORY(lcMap, "vg.map")
