#include "applicationsetup.h"

#include "hintstyle.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace vg::app {

void setUpApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Вестград 2008"));
    // The window belongs to its menu entry (Wayland's app id, the task bar's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vestgrad.Vestgrad"));
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("vestgrad")); !icon.isNull())
        QApplication::setWindowIcon(icon);
    app.setStyle(new HintStyle);
    // The kit's own dialogs (print, page setup, file) speak Russian like the program.
    auto* kitTexts = new QTranslator(&app);
    if (kitTexts->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(kitTexts);
    // The directory's lists and cards were laid out for Arial; fontconfig gives its metric twin.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
}

QString noGraphicalSessionText() {
    return QStringLiteral("Вестград 2008: программе нужен графический сеанс, а его нет (не удалось "
                          "открыть дисплей). Запустите программу в сеансе рабочего стола.");
}

} // namespace vg::app
