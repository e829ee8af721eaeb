/*
 * Reads the whole file as bytes, picks a decoding for them and fills the browser; a file that
 * can't be opened leaves an empty page.
 */
#include "browse/htmlpage.h"

#include "data/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

namespace vg::browse {

void loadHtmlPage(QTextBrowser& browser, const QString& file) {
    QFile in(file);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    QString text;
    // Asked first because decoderForHtml falls back to UTF-8 when it finds no charset.
    if (bytes.contains("charset=") || bytes.contains("CHARSET=")) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        text = decoder.isValid() ? decoder.decode(bytes) : vg::data::fromCp1251(bytes);
    } else {
        text = vg::data::fromCp1251(bytes);
    }
    const QString dir = QFileInfo(file).absolutePath();
    browser.setSearchPaths({dir});
    // The closing slash keeps the last folder when relative links are resolved.
    browser.document()->setBaseUrl(QUrl::fromLocalFile(dir + u'/'));
    browser.setHtml(text);
}

} // namespace vg::browse
