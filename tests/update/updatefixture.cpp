#include "updatefixture.h"

#include "data/connection.h"
#include "data/query.h"

#include <QFile>
#include <QSettings>

namespace vg::testsupport {

QString settingsDate(int daysFromToday) {
    return QDate::currentDate().addDays(daysFromToday).toString(QStringLiteral("dd.MM.yyyy"));
}

void setUpdateRow(const Fixture& f, const QString& name, const QString& date, bool remember) {
    f.exec(QStringLiteral("UPDATE SETTINGS SET \"Set\" = '%1', Remember = '%2' WHERE NAME = '%3'")
               .arg(date, remember ? QStringLiteral("True") : QStringLiteral("False"), name));
}

void setUpdateServer(const Fixture& f, const QString& address) {
    QSettings ini(f.file(QStringLiteral("vestgrad.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Update/Server"), address);
}

QByteArray newerDatabase(const Fixture& f, const QString& newName) {
    const QString copy = f.file(QStringLiteral("newer.tmp"));
    QFile::remove(copy);
    if (!QFile::copy(f.dataFile(), copy))
        return {};
    {
        data::Connection c(QStringLiteral("Newer"));
        c.setEngineFile(f.engineFile());
        c.setDatabaseFile(copy);
        data::Query q(c);
        q.setSql(QStringLiteral("UPDATE FIRM SET NAME = '%1' WHERE ID = 1").arg(newName));
        q.run();
    }
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    file.close();
    QFile::remove(copy);
    return bytes;
}

} // namespace vg::testsupport
