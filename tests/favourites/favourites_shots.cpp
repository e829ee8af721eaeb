// Grabs the main window at three moments of the bookmarks (the favourites tab with a firm's
// card, a status panel, a progress panel), as PNG files for a look by eye.
// Usage: favourites_shots <output folder>
#include "app/mainwindow.h"

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchbar.h"
#include "favourites/bookmarkdialog.h"
#include "favourites/bookmarkmenus.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "favourites/firmadder.h"
#include "favourites/statusdisplay.h"
#include "tools/makedata/generator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: favourites_shots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    vg::makedata::Options o;
    o.firms = 3000;
    vg::makedata::generate(dir.path(), o);
    QFile::link(QStringLiteral(VG_ENGINE_PATH), dir.filePath(QStringLiteral("Data.dll")));

    vg::app::MainWindow w(dir.path());
    if (!w.create())
        return 1;
    w.show();
    wait(500);
    auto& fav = *w.favourites();
    auto* firms = w.firmsTab();
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));

    // A search result added in one go: the progress panel half-way.
    firms->searchBar()->edit()->setText(QStringLiteral("а"));
    firms->searchButtonClick();
    while (firms->searchRunning())
        wait(50);
    wait(300);
    bool grabbed = false;
    QObject::connect(fav.adder().firmsProgress(), &vg::favourites::ProgressPanel::counted, [&](const QString&) {
        if (!grabbed && fav.adder().firmsProgress()->countLabel()->text().contains(QStringLiteral(": 40 ")))  {
            grabbed = true;
            w.grab().save(out.filePath(QStringLiteral("favourites-progress.png")));
        }
    });
    fav.menus().subMenu(vg::favourites::AddOperation::AllListed)->findChild<QAction*>(QStringLiteral("N0"))->trigger();
    firms->cancelSearch();
    wait(2500);

    // One firm added: its status panel over the row.
    firms->grid()->setCurrentRow(12);
    fav.menus().subMenu(vg::favourites::AddOperation::SelectedFirm)->findChild<QAction*>(QStringLiteral("N0"))->trigger();
    wait(300);
    w.grab().save(out.filePath(QStringLiteral("favourites-status.png")));

    pages->setCurrentIndex(4);
    wait(600);
    fav.tab()->grid()->setCurrentRow(3);
    wait(600);
    w.grab().save(out.filePath(QStringLiteral("favourites-tab.png")));
    fav.tab()->removeCurrentFirm();
    wait(300);
    w.grab().save(out.filePath(QStringLiteral("favourites-removed.png")));

    // The add dialog refusing a name that exists.
    fav.askNewBookmark();
    wait(300);
    fav.addDialog()->nameEdit()->setText(QStringLiteral(" По умолчанию "));
    fav.addDialog()->addButton()->click();
    wait(300);
    fav.addDialog()->grab().save(out.filePath(QStringLiteral("favourites-add-dialog.png")));
    fav.addDialog()->reject();
    return 0;
}
