/*
 * Decides in stages, cheapest first, whether a file can serve as the directory database. The raw
 * header is read without the engine, so a short or foreign file gets a clear reason before SQLite
 * opens it. One read-only connection then carries the comparison with directoryTables(), the
 * banner rules and the page check, and the first failure ends the run with its text. Engine
 * exceptions are turned into a returned text too, and only that path can raise the busy flag.
 */
#include "databasecheck.h"

#include "banners/bannerfiles.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace vg::update {
namespace {

// The 100-byte header: the magic text, the page size (1 means 65536) and, for files written
// by SQLite 3.7.0 or later, the number of pages.
QString checkHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("файл обновления не открывается");
    const QByteArray h = f.read(100);
    // A shorter or empty file fails on the size, so the fixed offsets read below stay inside the
    // buffer. The literal's explicit zero belongs to the 16-byte magic and is compared too.
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("загруженный файл не является базой данных");
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    qint64 pageSize = qFromBigEndian<quint16>(p + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 pages = qFromBigEndian<quint32>(p + 28);
    const quint32 changeCounter = qFromBigEndian<quint32>(p + 24);
    const quint32 validFor = qFromBigEndian<quint32>(p + 92);
    // A power of two has a single bit set: 4096 & 4095 is 0, while 5000 & 4999 is not. The lower
    // bound also keeps a zero away from the remainder taken below.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("загруженный файл не является базой данных");
    // The page count holds only while the change counter equals the version-valid-for number; an
    // older writer leaves it stale. With 1000 pages of 4096 bytes, anything under 4,096,000 bytes
    // is cut, while a longer file passes this test.
    if (pages > 0 && changeCounter == validFor && f.size() < pages * pageSize)
        return QStringLiteral("файл обновления загружен не полностью");
    // Catches a cut inside a page even when the page count could not be used. A cut exactly
    // between two pages gets past this line and is left to the engine.
    if (f.size() % pageSize != 0)
        return QStringLiteral("файл обновления загружен не полностью");
    return {};
}

} // namespace

// Holds only what must be present: further tables or columns in a file are accepted. It is kept
// apart from directorySchema(), which also lists FIRM.NOTE, so a schema change has to be weighed
// in both lists.
const QList<DirectoryTable>& directoryTables() {
    static const QList<DirectoryTable> tables = {
        {QStringLiteral("FIRM"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("HTML_BOOL"),
                                  QStringLiteral("HTML_PATH"), QStringLiteral("PRIVATE_ID"), QStringLiteral("NOTE_ID")}},
        {QStringLiteral("FIRM_FULL_NAME"), {QStringLiteral("FIRM_ID"), QStringLiteral("FULL_NAME")}},
        {QStringLiteral("ADDRESS"),
         {QStringLiteral("ID"), QStringLiteral("FIRM_ID"), QStringLiteral("STREET_ID"), QStringLiteral("BUILDING_NUMBER"),
          QStringLiteral("BUILDING_CHAR"), QStringLiteral("OFFICE"), QStringLiteral("NOTE"), QStringLiteral("CITY_ID")}},
        {QStringLiteral("CITY"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("STREET"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("Phone"), {QStringLiteral("ADDRESS_ID"), QStringLiteral("NAME"), QStringLiteral("NOTE_ID")}},
        {QStringLiteral("Phone_Note"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("EMAIL"), {QStringLiteral("FIRM_ID"), QStringLiteral("NAME")}},
        {QStringLiteral("WWW"), {QStringLiteral("FIRM_ID"), QStringLiteral("NAME")}},
        {QStringLiteral("NOTE"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("PRIVATE"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("ACTIVITY"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PARENT_ID")}},
        {QStringLiteral("ADDRESS_ACTIVITY"),
         {QStringLiteral("ADDRESS_ID"), QStringLiteral("ACTIVITY_ID"), QStringLiteral("BANNER_BOOL")}},
        {QStringLiteral("Banners_Tab"),
         {QStringLiteral("BANNER_NAME"), QStringLiteral("ADDRESS_ID"), QStringLiteral("ACTIVITY_ID"),
          QStringLiteral("BANNER_PRIORITY"), QStringLiteral("COUNTER"), QStringLiteral("COUNTER1"),
          QStringLiteral("COUNTER2")}},
        {QStringLiteral("Banners_Main_Tab"), {QStringLiteral("ID"), QStringLiteral("Image"), QStringLiteral("Last")}},
        {QStringLiteral("SETTINGS"), {QStringLiteral("NAME"), QStringLiteral("Set"), QStringLiteral("Remember")}},
        {QStringLiteral("MAP_LINK_TAB"),
         {QStringLiteral("ID"), QStringLiteral("STREET_ID"), QStringLiteral("NUMBER"), QStringLiteral("X"),
          QStringLiteral("Y")}},
        {QStringLiteral("MAP_STREET_LINKS"), {QStringLiteral("ID"), QStringLiteral("NAME")}},
        {QStringLiteral("MAP_STREET_NAMES"),
         {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("X"), QStringLiteral("Y")}}};
    return tables;
}

QString checkDirectoryDatabase(const QString& path, const QString& enginePath, const QString& appDir, bool* busy) {
    if (busy)
        *busy = false;
    if (QString why = checkHeader(path); !why.isEmpty())
        return why;
    try {
        data::Connection c(QStringLiteral("DirectoryCheck"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(path);
        c.setReadOnly(true);
        data::Query q(c);
        q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        q.run();
        // Both sides are upper-cased because SQLite matches table and column names without regard
        // to case, so a file with PHONE satisfies the entry Phone.
        QSet<QString> present;
        for (q.first(); !q.eof(); q.next())
            present.insert(q.text(u"name", 0).toUpper());
        for (const DirectoryTable& t : directoryTables()) {
            if (!present.contains(t.name.toUpper()))
                return QStringLiteral("в файле обновления нет таблицы %1").arg(t.name);
            q.setSql(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name));
            q.run();
            QSet<QString> columns;
            for (q.first(); !q.eof(); q.next())
                columns.insert(q.text(u"name", 0).toUpper());
            for (const QString& column : t.columns) {
                if (!columns.contains(column.toUpper()))
                    return QStringLiteral("в файле обновления нет поля %1.%2").arg(t.name, column);
            }
        }
        if (QString why = banners::bannerDataFailure(c, appDir); !why.isEmpty())
            return why;
        // Last because it walks the whole file. A sound database yields a single row reading ok;
        // otherwise the first row's text goes into the reason.
        q.setSql(QStringLiteral("PRAGMA quick_check"));
        q.run();
        if (q.text(u"quick_check", 0) != QLatin1String("ok"))
            return QStringLiteral("quick_check: %1").arg(q.text(u"quick_check", 200));
    } catch (const data::DbError& e) {
        if (busy)
            *busy = e.busy();
        return e.message();
    }
    return {};
}

} // namespace vg::update
