#pragma once

#include <QString>
#include <QtGlobal>

namespace vg::app {

// The program's log: every message of the program and of Qt, one dated line each, in a file
// of the user's data folder (beside the user's own installation, ~/.local/share/vestgrad, on
// Linux; %LOCALAPPDATA%\vestgrad on Windows). Kept small: once the file reaches the limit it
// becomes "vestgrad.log.1" (an older one goes) and a new file starts, so at most two remain.

inline constexpr qint64 kLogLimit = 1024 * 1024;

// "vestgrad/vestgrad.log" in the user's data folder.
QString defaultLogFile();

// Sends every message to the file from now on. False, and messages stay where they went,
// when the file cannot be written.
bool startProgramLog(const QString& file, qint64 limit = kLogLimit);
// Back to the handler that was in place before (tests).
void stopProgramLog();
// The file messages go to; empty while there is no log.
QString programLogFile();

} // namespace vg::app
