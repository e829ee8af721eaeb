#pragma once

#include <QString>

class QTextBrowser;

namespace vg::browse {

// Shows a local HTML file as a whole: its own charset declaration decides the decoding,
// else the directory's code page; pictures are found beside the file.
void loadHtmlPage(QTextBrowser& browser, const QString& file);

} // namespace vg::browse
