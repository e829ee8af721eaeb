#include "bannerplacement.h"

#include <QWidget>

namespace vg::banners {
namespace {

constexpr int halfBannerWidth = 227;  // of the 454-pixel player
constexpr int bannerHeight = 208;
constexpr int bottomMargin = 2;
constexpr int halfMainBannerWidth = 225;

QPoint inWindow(const QWidget* window, const QWidget* widget, QPoint local) {
    return window ? widget->mapTo(window, local) : widget->mapToParent(local);
}

} // namespace

int halfToEven(int value) {
    int half = value / 2;
    if (value % 2 != 0 && half % 2 != 0)
        half += value > 0 ? 1 : -1;
    return half;
}

QPoint bannerPosition(const QWidget* window, const QWidget* bannerPanel,
                      const QWidget* referencePanel) {
    const QRect panel = bannerPanel->contentsRect();
    const QRect reference = referencePanel->contentsRect();
    const QPoint panelOrigin = inWindow(window, bannerPanel, panel.topLeft());
    const QPoint referenceOrigin = inWindow(window, referencePanel, reference.topLeft());
    // Its bottom rests on the bottom of the reference panel (the list's pane), whatever lies
    // above the pane in the window.
    return {panelOrigin.x() + halfToEven(panel.width()) - halfBannerWidth,
            referenceOrigin.y() + reference.height() - bannerHeight - bottomMargin};
}

int bannerLeftOnPanel(const QWidget* window, const QWidget* panel) {
    return inWindow(window, panel, QPoint(0, 0)).x() + halfToEven(panel->width()) -
           halfBannerWidth;
}

int mainBannerLeft(int panelWidth) { return halfToEven(panelWidth) - halfMainBannerWidth; }

} // namespace vg::banners
