#include "pendingupdate.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/filenames.h"
#include "data/query.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <filesystem>
#include <system_error>

namespace vg::app {
namespace {

QString validateDatabase(const QString& path, const QString& enginePath) {
    try {
        data::Connection c(QStringLiteral("UpdateCheck"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(path);
        data::Query q(c);
        q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        q.run();
        QSet<QString> present;
        for (q.first(); !q.eof(); q.next())
            present.insert(q.text(u"name", 0).toUpper());
        for (const QString& t : directoryTables()) {
            if (!present.contains(t.toUpper()))
                return QStringLiteral("в файле обновления нет таблицы %1").arg(t);
        }
        q.setSql(QStringLiteral("PRAGMA quick_check"));
        q.run();
        if (q.text(u"quick_check", 0) != QLatin1String("ok"))
            return QStringLiteral("файл обновления повреждён");
    } catch (const data::DbError& e) {
        return e.message();
    }
    return {};
}

bool renameReplacing(const QString& from, const QString& to, QString* error) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

} // namespace

const QStringList& directoryTables() {
    static const QStringList tables = {
        QStringLiteral("FIRM"),          QStringLiteral("FIRM_FULL_NAME"),
        QStringLiteral("ADDRESS"),       QStringLiteral("CITY"),
        QStringLiteral("STREET"),        QStringLiteral("Phone"),
        QStringLiteral("Phone_Note"),    QStringLiteral("EMAIL"),
        QStringLiteral("WWW"),           QStringLiteral("NOTE"),
        QStringLiteral("PRIVATE"),       QStringLiteral("ACTIVITY"),
        QStringLiteral("ADDRESS_ACTIVITY"), QStringLiteral("Banners_Tab"),
        QStringLiteral("Banners_Main_Tab"), QStringLiteral("SETTINGS"),
        QStringLiteral("MAP_LINK_TAB"),  QStringLiteral("MAP_STREET_LINKS"),
        QStringLiteral("MAP_STREET_NAMES")};
    return tables;
}

PendingUpdateResult applyPendingUpdate(const QString& appDir, const QString& enginePath) {
    PendingUpdateResult result;
    const QString update = data::findFileNoCase(appDir, QStringLiteral("Data_Update.dat"));
    if (update.isEmpty())
        return result;
    QString target = data::findFileNoCase(appDir, QStringLiteral("Data.dat"));
    if (target.isEmpty())
        target = QDir(appDir).filePath(QStringLiteral("Data.dat"));

    QString why = validateDatabase(update, enginePath);
    if (why.isEmpty() && renameReplacing(update, target, &why)) {
        result.applied = true;
        return result;
    }
    const QString aside = QDir(appDir).filePath(QStringLiteral("Data_Update.bad"));
    QFile::remove(aside);
    if (!renameReplacing(update, aside, nullptr))
        QFile::remove(update);
    result.error = QStringLiteral("Не удалось установить обновление базы данных: %1.\n"
                                  "Программа работает с прежней базой данных.")
                       .arg(why);
    return result;
}

} // namespace vg::app
