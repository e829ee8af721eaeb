#pragma once

#include <QProxyStyle>

namespace vg::app {

// The program's style: hints appear after 750 ms, as balloons would, and tabs take little
// room around their captions so that all five main tabs fit the smallest window (800 px).
class HintStyle : public QProxyStyle {
public:
    HintStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace vg::app
