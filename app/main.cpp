#include "hintstyle.h"
#include "mainwindow.h"
#include "vgapplication.h"

#include <QDir>

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Вестград 2008"));
    QApplication::setApplicationName(QStringLiteral("Вестград 2008"));
    app.setStyle(new vg::app::HintStyle);

    vg::app::MainWindow window(QCoreApplication::applicationDirPath());
    if (!window.create())
        return 1; // the error dialog has been closed: the program ends
    window.show();
    return app.exec();
}
