#include "vgapplication.h"

#include "data/dberror.h"

#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcHandlers, "vestgrad.handlers")

namespace vg::app {
namespace {

VgApplication::ErrorSink& sink() {
    static VgApplication::ErrorSink s;
    return s;
}

QString& lastText() {
    static QString text;
    return text;
}

} // namespace

VgApplication::VgApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void VgApplication::setErrorSink(ErrorSink s) { sink() = std::move(s); }

QString VgApplication::errorBoxText() {
    return QStringLiteral("Не удалось выполнить действие: ошибка при работе с базой данных.\n"
                          "Подробности записаны в журнал программы.");
}

QString VgApplication::readOnlyBoxText() {
    return QStringLiteral("Избранное нельзя изменить: файл закладок User.dat доступен только для чтения.");
}

QString VgApplication::lastBoxText() { return lastText(); }

void VgApplication::showError(const QString& message, const QString& boxText) {
    // The engine's own words are English: they go to the log, the box speaks Russian.
    qCWarning(lcHandlers).noquote() << message;
    lastText() = boxText;
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), boxText);
}

bool VgApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::DbError& e) {
        showError(e.message(), e.readOnly() ? readOnlyBoxText() : errorBoxText());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace vg::app
