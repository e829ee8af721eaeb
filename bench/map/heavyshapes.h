#pragma once

#include <QRectF>
#include <QString>

// Copies an installation's map layers and cursors into `into` and adds two shapes as traced
// outlines have them: to "Forest" a polygon of a million vertices (a ring whose west point is
// the middle of the map), to "Railways" a line of a million vertices across the map, 5 m south
// of its middle. Their vertices step from one side of the true outline to the other by `tooth`
// metres each way: 0.02 is the fine saw-tooth of a traced edge, 0.5 a comb whose every tooth
// shows from zoom level 8 on. `extent` is the map's. Throws std::runtime_error.
void writeHeavyCity(const QString& installation, const QString& into, const QRectF& extent, double tooth);
