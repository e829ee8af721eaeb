// Shows the main window over an installation with the search dialog open on it and saves a
// picture of the screen, to look at the dialog by eye (run under xvfb-run -a).
// Usage: search_shot INSTALLATION OUT.png
#include "app/mainwindow.h"
#include "app/vgapplication.h"
#include "browse/searchbar.h"
#include "browse/searchform.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: search_shot INSTALLATION OUT.png\n");
        return 2;
    }
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
    const QString out = QString::fromLocal8Bit(argv[2]);
    vg::app::MainWindow window(QString::fromLocal8Bit(argv[1]));
    if (!window.create())
        return 1;
    window.show();
    QTimer::singleShot(1500, &window, [&] {
        vg::browse::SearchForm* form = window.searchForm();
        QTimer::singleShot(1500, form, [form, out] {
            form->nameEdit()->setText(QStringLiteral("АВТО"));
            form->streetsCombo()->setCurrentIndex(3);
            form->homeEdit()->setText(QStringLiteral("12А"));
            QTimer::singleShot(500, form, [form, out] {
                const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
                std::printf("%s\n", saved ? "saved" : "not saved");
                form->reject();
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            });
        });
        window.openSearch();
    });
    return app.exec();
}
