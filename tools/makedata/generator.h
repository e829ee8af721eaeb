#pragma once

#include "options.h"

#include <QString>

namespace vg::makedata {

// Writes a complete sample installation into `dir` (created if missing): both databases,
// "Data.dll" (a link to the system SQLite, unless the folder has one), banner pictures,
// map layers, HTML pages, cursors and help. Throws GenerateError. Drawing the pictures
// needs a QGuiApplication unless `options.pictures` is false.
Summary generate(const QString& dir, const Options& options = {});

} // namespace vg::makedata
