#pragma once

namespace vg::app {

// The package's launcher could not make the user's installation: it starts the program of
// the package with its Russian sentence in VESTGRAD_LAUNCHER_ERROR, and the program shows it
// in a dialog (a user who started from the menu reads no terminal). True when there was one.
bool showLauncherError();

} // namespace vg::app
