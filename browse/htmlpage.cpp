#include "browse/htmlpage.h"

#include "browse/pagebrowser.h"
#include "data/boundedfile.h"
#include "data/cp1251.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

namespace vg::browse {

void loadHtmlPage(QTextBrowser& browser, const QString& file) {
    // A page that is not a regular file of a sane size shows as an empty page.
    const QByteArray bytes = vg::data::readBoundedFile(file, PageBrowser::maxPageBytes).value_or(QByteArray());
    QString text;
    if (bytes.contains("charset=") || bytes.contains("CHARSET=")) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        text = decoder.isValid() ? decoder.decode(bytes) : vg::data::fromCp1251(bytes);
    } else {
        text = vg::data::fromCp1251(bytes);
    }
    const QString dir = QFileInfo(file).absolutePath();
    browser.setSearchPaths({dir});
    browser.document()->setBaseUrl(QUrl::fromLocalFile(dir + u'/'));
    browser.setHtml(text);
}

} // namespace vg::browse
