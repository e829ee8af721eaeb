#pragma once

#include <QPoint>

class QWidget;

namespace vg::banners {

// Half of a pixel size, rounded to the nearest whole number, ties to even.
int halfToEven(int value);

// The player's top-left in the coordinates of its parent window: centred horizontally on the
// banner panel's client area, its bottom on the bottom of the reference panel's client area.
// Both panels are mapped into the window first, so any layout works.
QPoint bannerPosition(const QWidget* window, const QWidget* bannerPanel,
                      const QWidget* referencePanel);

// The player's left after a resize of a banner panel: centred on the panel's full width.
int bannerLeftOnPanel(const QWidget* window, const QWidget* panel);

// The main banner's left edge on its tool-bar panel, centring its 450 pixels.
int mainBannerLeft(int panelWidth);

} // namespace vg::banners
