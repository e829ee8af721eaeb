#include "vgapplication.h"

#include "data/dberror.h"
#include "programlog.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcHandlers, "vestgrad.handlers")

namespace vg::app {
namespace {

// Built on first use, so a sink can be set before the application object exists.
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

// An empty function brings the message box back.
void VgApplication::setErrorSink(ErrorSink s) { sink() = std::move(s); }

QString VgApplication::errorBoxText(const QString& reason) {
    QString text = QStringLiteral("Не удалось выполнить действие: ошибка при работе с базой данных");
    text += reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + reason + QStringLiteral(").");
    const QString log = programLogFile();
    text += log.isEmpty() ? QStringLiteral("\nПодробности записаны в журнал программы.")
                          : QStringLiteral("\nПодробности записаны в журнал программы:\n") +
                                QDir::toNativeSeparators(log);
    return text;
}

QString VgApplication::readOnlyBoxText() {
    return QStringLiteral("Избранное нельзя изменить: файл закладок User.dat доступен только для чтения.");
}

QString VgApplication::lastBoxText() { return lastText(); }

void VgApplication::showError(const QString& message, int code, const QString& boxText) {
    // The engine's own words are English: they go to the log, the box speaks Russian.
    qCWarning(lcHandlers).noquote() << message;
    // One box at a time. The box's own event loop runs other handlers, which often meet the
    // same failure (a table gone is read by every card): theirs go to the log only, instead
    // of boxes with the same text stacking over it.
    static bool boxOpen = false;
    if (boxOpen)
        return;
    boxOpen = true;
    const auto closed = qScopeGuard([] { boxOpen = false; });
    const data::DbError error(message, code);
    lastText() = boxText.isEmpty() ? errorBoxText(error.reason()) : boxText;
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), lastText());
}

void VgApplication::showHandlerError(const QString& message, int code) {
    // After the start only the bookmarks are written by a handler.
    showError(message, code, data::DbError(message, code).readOnly() ? readOnlyBoxText() : QString());
}

bool VgApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::DbError& e) {
        showHandlerError(e.message(), e.code());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace vg::app
