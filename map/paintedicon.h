#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <functional>

class QPainter;

namespace vg::map {

// A picture of the program's own, painted by a function into a design square (or rectangle)
// of its own units. As an icon it is painted afresh for every size and device pixel ratio it
// is asked for, so that it is sharp at scale 1.5 and 2 as at 1; the lists, cards, tabs, tool
// bars and the map all draw theirs this way.
using IconPainter = std::function<void(QPainter&)>;

// Antialiased; the painter is scaled from the design size to the pixels asked for.
QIcon paintedIcon(QSizeF design, IconPainter paint);
QIcon paintedIcon(double designSide, IconPainter paint);

// The same painting as a pixmap for a label or a list cell: `size` logical pixels drawn at
// the device pixel ratio given (the application's highest when 0).
QPixmap paintedPixmap(QSize size, const IconPainter& paint, qreal devicePixelRatio = 0);

} // namespace vg::map
