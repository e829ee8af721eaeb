#pragma once

#include <QString>
#include <QStringList>

namespace vg::app {

// What the program answers to its command line before it opens any window: the program takes
// no arguments; "--help" and "--version" are answered in Russian and end the program, anything
// else is refused.
struct CommandLineAnswer {
    bool run = true;  // no arguments: start the program
    int exitCode = 0; // otherwise: end with this code
    QString out;      // for the standard output
    QString err;      // for the error output
};

// arguments without the program's own name.
CommandLineAnswer answerCommandLine(const QStringList& arguments);

QString versionText();

} // namespace vg::app
