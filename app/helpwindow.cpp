#include "helpwindow.h"

#include "data/filenames.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vg::app {

HelpLauncher::HelpLauncher(QString appDir) : appDir_(std::move(appDir)) {}

void HelpLauncher::open(QWidget* parent) {
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
#ifdef Q_OS_WIN
    const QString chm = data::findFileNoCase(appDir_, QStringLiteral("Ort.chm"));
    if (!chm.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(chm)))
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
