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

} // namespace

VgApplication::VgApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void VgApplication::setErrorSink(ErrorSink s) { sink() = std::move(s); }

void VgApplication::showError(const QString& message) {
    qCWarning(lcHandlers) << message;
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          message);
}

bool VgApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace vg::app
