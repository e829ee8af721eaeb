/*
 * Shows the message left in an environment variable, trimmed and cut to 1000 characters, in a
 * modal box, and reports whether there was one.
 */
#include "launchererror.h"

#include <QApplication>
#include <QMessageBox>

namespace vg::app {

bool showLauncherError() {
    const QString text = qEnvironmentVariable("VESTGRAD_LAUNCHER_ERROR").trimmed().left(1000);
    if (text.isEmpty())
        return false;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
    // Plain text keeps characters such as < in the message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return true;
}

} // namespace vg::app
