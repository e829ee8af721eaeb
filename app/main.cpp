#include "hintstyle.h"
#include "mainwindow.h"
#include "pendingupdatetrial.h"
#include "vgapplication.h"

#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Вестград 2008"));
    QApplication::setApplicationName(QStringLiteral("Вестград 2008"));
    app.setStyle(new vg::app::HintStyle);
    // The kit's own dialogs (print, page setup, file) speak Russian like the program.
    QTranslator kitTexts;
    if (kitTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&kitTexts);
    // The directory's lists and cards were laid out for Arial; fontconfig gives its metric twin.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));

    const std::unique_ptr<vg::app::MainWindow> window =
        vg::app::startMainWindow(QCoreApplication::applicationDirPath());
    if (!window)
        return 1; // the error dialog has been closed: the program ends
    window->show();
    return app.exec();
}
