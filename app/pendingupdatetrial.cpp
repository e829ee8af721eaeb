/*
 * Runs the start at most twice. Only a rejected update leads to the second attempt, which uses a
 * fresh window after the rollback; its failure is final, whatever the cause.
 */
#include "pendingupdatetrial.h"

#include "mainwindow.h"
#include "pendingupdate.h"

namespace vg::app {

std::unique_ptr<MainWindow> startMainWindow(const QString& appDir,
                                            const std::function<void(MainWindow&)>& prepare) {
    auto window = std::make_unique<MainWindow>(appDir);
    if (prepare)
        prepare(*window);
    if (window->create())
        return window;
    if (!window->updateRejected())
        return nullptr;
    window.reset(); // closes every connection to the rejected file
    rollBackUpdate(appDir);
    window = std::make_unique<MainWindow>(appDir);
    // Hooks set on the first window went with it.
    if (prepare)
        prepare(*window);
    window->setUpdateError(updateFailedText());
    if (window->create())
        return window;
    return nullptr;
}

} // namespace vg::app
