#pragma once

#include <QString>

// Writes dir/Map/*.dat: a grid city of blocks x blocks blocks of 16 buildings each (80 x 80 gives
// 102,400 buildings), street areas, street names, a river with bridges, forests and railways.
// Returns the number of buildings.
int writeBenchCity(const QString& dir, int blocks);
