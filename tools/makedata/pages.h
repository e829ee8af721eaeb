#pragma once

#include "directory.h"

#include <QByteArray>

namespace vg::makedata {

// HTML 4 pages in UTF-8 with their charset named in a meta tag, as QTextBrowser reads them.
QByteArray firmPage(const Directory& d, const Firm& f, int founded);
// The reference pages list the directory's own bodies with their addresses and phones.
QByteArray servicesPage(const Directory& d);    // Html/Slujbi/Spravka.html
QByteArray stateBodiesPage(const Directory& d); // Html/Slujbi/Gosorgany.html
QByteArray helpPage();        // Help/index.html

} // namespace vg::makedata
