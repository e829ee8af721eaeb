#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vg::app {

class MainWindow;

// Creates the main window and runs its start-up. When the start fails on a database update
// that is still on trial, the window is dropped, the previous database is put back and the
// program starts again on it, telling the user in one sentence that the update was not
// applied. prepare runs on every window before its start (tests set their dialog hooks).
// Returns null when the start failed (the error dialog has been shown).
std::unique_ptr<MainWindow> startMainWindow(const QString& appDir,
                                            const std::function<void(MainWindow&)>& prepare = {});

} // namespace vg::app
