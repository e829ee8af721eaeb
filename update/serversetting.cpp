/*
 * Turns the server text from the ini file into a checked base address and builds the two update
 * addresses from it. fromIni reads the text and hands it to fromText; anything refused there comes
 * back as an invalid setting, for which both addresses are empty.
 */
#include "serversetting.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcServerSetting, "vestgrad.update.server")

namespace vg::update {

ServerSetting ServerSetting::fromIni(const QString& iniPath) {
    QSettings s(iniPath, QSettings::IniFormat);
    ServerSetting setting = fromText(s.value(QStringLiteral("Update/Server")).toString());
    if (!setting.isValid())
        qCInfo(lcServerSetting) << "no usable update server in" << iniPath << "[Update] Server";
    return setting;
}

ServerSetting ServerSetting::fromText(const QString& text) {
    ServerSetting setting;
    QString t = text.trimmed();
    if (t.isEmpty())
        return setting;
    // Done before parsing, since in "host:8080" the part before the colon would be read as a
    // scheme.
    if (!t.contains(QLatin1String("://")))
        t.prepend(QLatin1String("http://"));
    QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https") ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return setting;
    url.setScheme(scheme);
    // A path in the setting is a folder the update paths go under.
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    setting.base_ = url;
    return setting;
}

bool ServerSetting::isLoopback() const {
    const QString h = base_.host();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(h);
    return !a.isNull() && a.isLoopback();
}

QUrl ServerSetting::under(const QString& pathAndQuery) const {
    if (!isValid())
        return {};
    QUrl url = base_;
    // setPath would encode a '?', so the query is set separately. With none, left(-1) returns the
    // whole text.
    const qsizetype q = pathAndQuery.indexOf(u'?');
    url.setPath(base_.path() + pathAndQuery.left(q));
    if (q >= 0)
        url.setQuery(pathAndQuery.mid(q + 1));
    return url;
}

QUrl ServerSetting::databaseUrl() const {
    return under(QStringLiteral("/download/base/vst/Data_Update.dat"));
}

QUrl ServerSetting::programPageUrl() const { return under(QStringLiteral("/index.cfm?Part=7")); }

} // namespace vg::update
