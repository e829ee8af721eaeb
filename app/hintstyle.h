#pragma once

#include <QProxyStyle>

namespace vg::app {

// Hints appear after 750 ms, as balloons would.
class HintStyle : public QProxyStyle {
public:
    HintStyle();
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace vg::app
