/*
 * Opens the help, or brings it forward if its window is already open. On Windows the shell is
 * first asked to open Ort.chm; where that is not possible, an HTML page is shown in a browser
 * dialog. Two guarded pointers carry the state between calls. Each turns null when its dialog or
 * process watcher is deleted, and that is what lets the next request open the help again.
 */
#include "helpwindow.h"

#include "data/filenames.h"

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <qt_windows.h>
#include <shellapi.h>
#include <string>
#endif

namespace vg::app {

HelpLauncher::HelpLauncher(QString appDir) : appDir_(std::move(appDir)) {}

// Deleting the watcher closes its process handle through the destroyed signal; the viewer itself
// goes on running. With no watcher the pointer is null and nothing happens.
HelpLauncher::~HelpLauncher() { delete viewerWatch_.data(); }

#ifdef Q_OS_WIN
// The shell's "open" on the help file, keeping the started viewer's process to watch it.
bool HelpLauncher::startViewer(const QString& file) {
    // Kept in a local because lpFile points into its buffer, which must live through the shell
    // call.
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Without this flag the shell returns no process handle and there would be nothing to watch.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return false;
    if (info.hProcess) { // none when the request went to a viewer that was running already
        HANDLE process = info.hProcess;
        auto* watch = new QWinEventNotifier(process);
        // The process handle is signalled when the viewer ends. The deletion is deferred because
        // the notifier is still emitting its own signal here.
        QObject::connect(watch, &QWinEventNotifier::activated, watch, [watch] { watch->deleteLater(); });
        // destroyed comes after the notifier has stopped waiting on the handle, so it is closed
        // neither too early nor twice, whether the viewer ended or the launcher went first.
        QObject::connect(watch, &QObject::destroyed, [process] { CloseHandle(process); });
        viewerWatch_ = watch;
    }
    return true;
}
#else
bool HelpLauncher::startViewer(const QString&) { return false; }
#endif

void HelpLauncher::open(QWidget* parent) {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
#ifdef Q_OS_WIN
    if (viewerRunning())
        return;
    const QString chm = data::findFileNoCase(appDir_, QStringLiteral("Ort.chm"));
    if (!chm.isEmpty() && startViewer(chm))
        return;
#endif
    const QString page = data::findFileNoCase(appDir_, QStringLiteral("Help/index.html"));
    if (page.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("Справка"),
                             QStringLiteral("Файл справки не найден в папке программы."));
        return;
    }
    auto* dialog = new QDialog(parent, Qt::Window);
    dialog->setObjectName(QStringLiteral("Help_Window"));
    // Closing the window deletes it, which clears window_; a window merely hidden would be shown
    // again instead.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Вестград 2008 — справка"));
    dialog->resize(760, 600);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("Help_Browser"));
    browser->setOpenExternalLinks(false);
    browser->document()->setDefaultFont(QFont(QStringLiteral("Arial")));
    layout->addWidget(browser);
    browser->setSource(QUrl::fromLocalFile(page));
    window_ = dialog;
    dialog->show();
}

} // namespace vg::app
