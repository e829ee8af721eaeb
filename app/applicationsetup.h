#pragma once

#include <QString>

class QApplication;

namespace vg::app {

// The program's name, style and font, set once before any window is made. No display name
// is set: Qt would append it to every window title ("Ортис 2008 — Вестград 2008").
void setUpApplication(QApplication& app);

// What the program says on its error output when it cannot open a window at all.
QString noGraphicalSessionText();

} // namespace vg::app
