/*
 * Defines the logging category that the banner code writes to.
 */
#include "bannerlog.h"

Q_LOGGING_CATEGORY(lcBanners, "vg.banners")
