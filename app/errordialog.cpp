#include "errordialog.h"

#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcStartup, "vestgrad.startup")

namespace vg::app {

QString startupErrorTitle() { return QStringLiteral("Ортис 2008"); }

QString startupErrorText() {
    return QStringLiteral("Программа установлена неверно!\nПожалуйста переустановите программу заново!");
}

void showStartupErrorDialog(QWidget* parent, const QString& details) {
    // The main window of a failed start is never shown: a box placed over it would sit at the
    // corner of nothing. Without a visible owner it opens centred on the screen.
    if (parent && !parent->isVisible())
        parent = nullptr;
    QMessageBox box(QMessageBox::Critical, startupErrorTitle(), startupErrorText(), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("Error_Dialog"));
    box.setInformativeText(QStringLiteral(
        "<small>ООО «Ортис», справочные системы<br>"
        "680000, г. Вестград, ул. Ленина, 10, офис 5<br>"
        "Телефон: (4212) 30-40-50, факс: (4212) 30-40-51<br>"
        "E-mail: support@ortis-vestgrad.ru, www.ortis-vestgrad.ru</small>"));
    // The dialog keeps its one OK button; what went wrong goes to the log for support.
    if (!details.isEmpty())
        qCWarning(lcStartup).noquote() << details;
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace vg::app
