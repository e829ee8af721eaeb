#include "startupchecks.h"

#include "data/filenames.h"
#include "data/query.h"

namespace vg::app {

QString firstMissingRequiredFile(const QString& appDir) {
    for (const char* name : {"Data.dat", "User.Dat", "Data.dll"}) {
        const QString n = QString::fromLatin1(name);
        if (data::findFileNoCase(appDir, n).isEmpty())
            return n;
    }
    return {};
}

QString checkBanners(data::Connection& base, const QString& appDir) {
    data::Query q(base, QStringLiteral("Query_LoadBanner"));
    q.setSql(QStringLiteral("SELECT ADDRESS_ID, BANNER_NAME FROM Banners_Tab ORDER BY BANNER_NAME ASC"));
    q.run();
    for (q.first(); !q.eof(); q.next()) {
        const QString file = QStringLiteral("Banners/%1.jpg").arg(q.integer(u"BANNER_NAME"));
        if (data::findFileNoCase(appDir, file).isEmpty())
            return QStringLiteral("Нет файла баннера %1").arg(file);
    }
    if (q.rowCount() <= 45)
        return QStringLiteral("В таблице баннеров %1 строк, нужно больше 45").arg(q.rowCount());
    return {};
}

QString checkMainBanners(data::Connection& base) {
    data::Query q(base, QStringLiteral("Query_LoadMainBanner"));
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM Banners_Main_Tab"));
    q.run();
    const qint64 n = q.integer(u"N");
    if (n <= 9)
        return QStringLiteral("В таблице главных баннеров %1 строк, нужно больше 9").arg(n);
    return {};
}

} // namespace vg::app
