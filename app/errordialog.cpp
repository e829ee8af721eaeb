#include "errordialog.h"

#include "programlog.h"

#include "data/dberror.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStartup, "vestgrad.startup")

namespace vg::app {
namespace {

// Centred on its owner (or the screen) whenever its size changes: a message box takes its
// final size only once it is shown and its labels have wrapped. The box cannot be resized by
// the user, so a later change of size is always its own.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centre();
        QTimer::singleShot(0, this, [this] { centre(); });
    }
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible())
            centre();
    }

private:
    void centre() {
        const QWidget* owner = parentWidget() && parentWidget()->isVisible() ? parentWidget()->window() : nullptr;
        const QScreen* s = owner ? owner->screen() : screen();
        if (!s)
            return;
        const QRect area = owner ? owner->frameGeometry() : s->availableGeometry();
        const QRect frame = frameGeometry();
        const QPoint offset = pos() - frame.topLeft(); // the window manager's frame
        move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) + offset);
    }
};

} // namespace

QString startupErrorTitle() { return QStringLiteral("Ортис 2008"); }

QString startupErrorText() {
    return QStringLiteral("Программа установлена неверно!\nПожалуйста переустановите программу заново!");
}

QString startupBusyText() {
    return QStringLiteral("Файл базы данных занят другой программой.\n"
                          "Закройте эту программу и запустите справочник снова.");
}

void showStartupErrorDialog(QWidget* parent, const QString& details) {
    // The main window of a failed start is never shown: a box placed over it would sit at the
    // corner of nothing. Without a visible owner it opens centred on the screen.
    if (parent && !parent->isVisible())
        parent = nullptr;
    // A file another program holds is no fault of the installation: reinstalling would not help.
    const bool busy = !details.isEmpty() && data::dbErrorReason(details) == data::dbErrorReason(5);
    CentredBox box(QMessageBox::Critical, startupErrorTitle(), busy ? startupBusyText() : startupErrorText(),
                   QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("Error_Dialog"));
    QString footer = QStringLiteral(
        "<small>ООО «Ортис», справочные системы<br>"
        "680000, г. Вестград, ул. Ленина, 10, офис 5<br>"
        "Телефон: (4212) 30-40-50, факс: (4212) 30-40-51<br>"
        "E-mail: support@ortis-vestgrad.ru, www.ortis-vestgrad.ru</small>");
    const QString log = programLogFile();
    if (!details.isEmpty() && !log.isEmpty())
        footer += QStringLiteral("<p><small>Подробности записаны в журнал программы:<br>%1</small></p>")
                      .arg(QDir::toNativeSeparators(log).toHtmlEscaped());
    box.setInformativeText(footer);
    // The dialog keeps its one OK button; what went wrong goes to the log for support.
    if (!details.isEmpty())
        qCWarning(lcStartup).noquote() << details;
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace vg::app
