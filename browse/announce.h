#pragma once

class QString;
class QWidget;

namespace vg::browse {

// Tells a screen reader about a change that takes no focus (a status panel, a warning, a copy
// to the clipboard): an alert from the label that shows the text. Where the change shows in no
// label, the window's one-pixel announcement label carries it, as a status line would.
void announce(QWidget* where, const QString& text);

} // namespace vg::browse
