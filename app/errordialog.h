#pragma once

#include <QString>

class QWidget;

namespace vg::app {

// The start-up error dialog: an installation that cannot run. Modal; however it is closed,
// the program ends afterwards (the caller sees the return and stops).
void showStartupErrorDialog(QWidget* parent, const QString& details);

// Texts of the dialog, for tests.
QString startupErrorTitle();
QString startupErrorText();
QString startupBusyText(); // in place of the text when another program holds a database

} // namespace vg::app
