#pragma once

#include <QIcon>

namespace vg::app::icons {

// The program's own tool-bar and tab pictures, drawn rather than shipped.
QIcon search();
QIcon print();
QIcon save();
QIcon baseUpdate();
QIcon programUpdate();
QIcon help();
QIcon about();
QIcon tab(int index); // 0..4: by name, by rubric, services, state bodies, favourites

} // namespace vg::app::icons
