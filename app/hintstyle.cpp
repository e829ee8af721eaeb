/*
 * Answers a few style queries with fixed numbers and passes the others to the Fusion style it
 * wraps, so the look does not follow the platform's own style.
 */
#include "hintstyle.h"

#include <QStyleFactory>

namespace vg::app {

// QProxyStyle takes ownership of the style it is given.
HintStyle::HintStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay)
        return 750;
    if (hint == SH_ToolTip_FallAsleepDelay)
        return 300;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int HintStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_TabBarTabHSpace)
        return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace vg::app
